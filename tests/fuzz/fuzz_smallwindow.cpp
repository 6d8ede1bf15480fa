// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a FIT file and as a u-blox log, each read through the
// usual window and again through a window of 1 to 256 bytes, so that headers, definitions,
// messages, frames and sentences are cut across the window's ends. Both reads must find the
// same: the same counts, the same damage at the same offset, the same fixes and skips.
#include "fit.h"
#include "scannedasparsed.h"
#include "ubx.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

void checkSameTracks(const Track &wide, const Track &narrow, const char *format)
{
    if (wide.size() != narrow.size()) {
        qFatal("%s: %zu fixes through the usual window, %zu through a small one", format,
               wide.size(), narrow.size());
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (!sameFix(wide.points()[i], narrow.points()[i])) {
            qFatal("%s: fix %zu differs", format, i);
        }
    }
}

FitReadResult readFitThrough(const QByteArray &bytes, std::size_t window, Track &track)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteWindow pieces(buffer, bytes.size(), window);
    return readFit(pieces, track);
}

void checkFit(const QByteArray &bytes, std::size_t window)
{
    Track wideTrack;
    Track narrowTrack;
    const FitReadResult wide = readFitThrough(bytes, ByteWindow::defaultCapacity, wideTrack);
    const FitReadResult narrow = readFitThrough(bytes, window, narrowTrack);
    if (wide.files != narrow.files || wide.records != narrow.records ||
        wide.fixes != narrow.fixes || wide.recordsWithoutTime != narrow.recordsWithoutTime ||
        wide.recordsWithoutPosition != narrow.recordsWithoutPosition ||
        wide.recordsInDeviceTime != narrow.recordsInDeviceTime ||
        wide.trailingBytes != narrow.trailingBytes || wide.damage != narrow.damage ||
        wide.damageOffset != narrow.damageOffset) {
        qFatal("FIT: through a window of %zu bytes: %lld records, damage %d at %lld; through "
               "the usual one: %lld records, damage %d at %lld",
               window, narrow.records, int(narrow.damage), narrow.damageOffset, wide.records,
               int(wide.damage), wide.damageOffset);
    }
    checkSameTracks(wideTrack, narrowTrack, "FIT");
}

struct UbxRead {
    UbxLogResult result;
    Track track;
    QString skipSummary;
    QStringList skipExamples;
};

UbxRead readUbxThrough(const QByteArray &bytes, std::size_t window)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteWindow pieces(buffer, bytes.size(), window);
    SkipLog skips(QStringLiteral("fuzz.ubx"));
    UbxRead read;
    read.result = readUbxLog(pieces, daysFromCivil(2026, 6, 3), skips, read.track);
    read.skipSummary = skips.summary();
    read.skipExamples = skips.examples();
    return read;
}

void checkUbx(const QByteArray &bytes, std::size_t window)
{
    const UbxRead wide = readUbxThrough(bytes, ByteWindow::defaultCapacity);
    const UbxRead narrow = readUbxThrough(bytes, window);
    const UbxLogResult &a = wide.result;
    const UbxLogResult &b = narrow.result;
    if (a.navPvtFixes != b.navPvtFixes || a.navPvtWithoutFix != b.navPvtWithoutFix ||
        a.otherFrames != b.otherFrames || a.badChecksums != b.badChecksums ||
        a.nmeaSentences != b.nmeaSentences || a.nmeaFixesReplaced != b.nmeaFixesReplaced ||
        a.skippedBytes != b.skippedBytes || a.framesPastEnd != b.framesPastEnd ||
        a.nmeaWithoutDate != b.nmeaWithoutDate || wide.skipSummary != narrow.skipSummary ||
        wide.skipExamples != narrow.skipExamples) {
        qFatal("UBX: through a window of %zu bytes: %lld NAV-PVT, %lld other frames, %lld NMEA, "
               "%lld bytes skipped, \"%s\"; through the usual one: %lld, %lld, %lld, %lld, "
               "\"%s\"",
               window, b.navPvtFixes, b.otherFrames, b.nmeaSentences, b.skippedBytes,
               qPrintable(narrow.skipSummary), a.navPvtFixes, a.otherFrames, a.nmeaSentences,
               a.skippedBytes, qPrintable(wide.skipSummary));
    }
    checkSameTracks(wide.track, narrow.track, "UBX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // The window's size from the last byte, a checksum's in a FIT file or a UBX frame.
    const std::size_t window = 1 + std::size_t(data[size - 1]);
    checkFit(bytes, window);
    checkUbx(bytes, window);
    return 0;
}
