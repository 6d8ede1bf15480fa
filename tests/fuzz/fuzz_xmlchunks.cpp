// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as GPX and as TCX, read by the lean scanner in one read and
// again in reads of 1 to 16 bytes, so that the seams between reads fall inside names, prefixes,
// references, comments, the declaration and the byte order mark. Both must end alike: read to
// the end into the same fixes and skips, or both given up on.
#include "gpx.h"
#include "piecedevice.h"
#include "scannedasparsed.h"
#include "tcx.h"

namespace {

using Scanner = decltype(&scanGpx);

struct Scan {
    bool read = false;
    Track track;
    ScannedSkips skips;
};

Scan scan(Scanner scanner, QIODevice &device)
{
    Scan result;
    result.read = scanner(device, result.track, result.skips, [](qint64) {});
    return result;
}

bool sameSkips(const ScannedSkips &a, const ScannedSkips &b)
{
    if (a.firstOnes().size() != b.firstOnes().size() || a.others() != b.others()) {
        return false;
    }
    for (std::size_t i = 0; i < a.firstOnes().size(); ++i) {
        if (a.firstOnes()[i].lineNumber != b.firstOnes()[i].lineNumber ||
            a.firstOnes()[i].reason != b.firstOnes()[i].reason) {
            return false;
        }
    }
    return true;
}

void checkInPieces(const QByteArray &bytes, Scanner scanner, const char *format)
{
    QByteArray copy = bytes;
    QBuffer whole(&copy);
    whole.open(QIODevice::ReadOnly);
    const Scan inOneRead = scan(scanner, whole);

    // The size of each read from the byte where it starts and the input's length: a mutation
    // anywhere moves the seams.
    PieceDevice pieces(bytes, [&bytes](qint64 offset) {
        const auto byte = static_cast<unsigned char>(bytes[int(offset)]);
        return qint64(1 + ((byte ^ unsigned(bytes.size())) & 15U));
    });
    const Scan inPieces = scan(scanner, pieces);
    if (inPieces.read != inOneRead.read) {
        qFatal("%s: %s in one read, %s in %lld reads", format, inOneRead.read ? "read" : "given up",
               inPieces.read ? "read" : "given up", pieces.reads());
    }
    if (!inOneRead.read) {
        return;
    }
    if (inPieces.track.size() != inOneRead.track.size() ||
        !sameSkips(inPieces.skips, inOneRead.skips)) {
        qFatal("%s: %zu fixes and %lld skips in one read, %zu and %lld in pieces", format,
               inOneRead.track.size(), inOneRead.skips.total(), inPieces.track.size(),
               inPieces.skips.total());
    }
    for (std::size_t i = 0; i < inOneRead.track.size(); ++i) {
        if (!sameFix(inPieces.track.points()[i], inOneRead.track.points()[i])) {
            qFatal("%s: fix %zu differs", format, i);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    checkInPieces(bytes, scanGpx, "GPX");
    checkInPieces(bytes, scanTcx, "TCX");
    return 0;
}
