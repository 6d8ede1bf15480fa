// SPDX-License-Identifier: GPL-3.0-or-later

#include "ubx.h"

#include "nmea.h"
#include "position.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr uchar syncFirst = 0xB5;
constexpr uchar syncSecond = 0x62;
// Sync characters, class, id and length before the payload; the checksum after it.
constexpr std::size_t frameHead = 6;
constexpr std::size_t frameOverhead = frameHead + 2;
constexpr uchar navClass = 0x01;
constexpr uchar pvtId = 0x07;
constexpr std::size_t navPvtLength = 92;
// Longer than any sentence a receiver writes, short enough that a stray "$" in binary data
// never swallows much of what follows.
constexpr std::size_t maxSentenceLength = 255;
constexpr TimeMs sameEpochMs = 50;

// The 8-bit Fletcher checksum over class, id, length and payload.
bool checksumMatches(const uchar *frame, std::size_t payloadLength)
{
    uchar a = 0;
    uchar b = 0;
    const std::size_t end = frameHead + payloadLength;
    for (std::size_t i = 2; i < end; ++i) {
        a = uchar(a + frame[i]);
        b = uchar(b + a);
    }
    return frame[end] == a && frame[end + 1] == b;
}

// The fix of a NAV-PVT payload, when the receiver marks it as one: gnssFixOK, both date and
// time valid, and a fix type that gives a position: 2D, 3D, GNSS with dead reckoning (4), or
// time only (5), whose position is the timing receiver's surveyed one.
std::optional<Fix> navPvtFix(const uchar *payload)
{
    const uchar valid = payload[11];
    const uchar fixType = payload[20];
    const uchar flags = payload[21];
    constexpr uchar validDateAndTime = 0x03;
    constexpr uchar gnssFixOk = 0x01;
    if ((valid & validDateAndTime) != validDateAndTime || (flags & gnssFixOk) == 0 || fixType < 2 ||
        fixType > 5) {
        return std::nullopt;
    }
    const int year = qFromLittleEndian<quint16>(payload + 4);
    const int month = payload[6];
    const int day = payload[7];
    const int hour = payload[8];
    const int minute = payload[9];
    const int second = payload[10];
    const auto nano = qFromLittleEndian<qint32>(payload + 16);
    constexpr qint32 nanosPerSecond = 1000000000;
    if (!isValidDate(year, month, day) || hour > 23 || minute > 59 || second > 60 ||
        nano < -nanosPerSecond || nano > nanosPerSecond) {
        return std::nullopt;
    }
    const auto longitude = qFromLittleEndian<qint32>(payload + 24);
    const auto latitude = qFromLittleEndian<qint32>(payload + 28);
    if (!isValidPosition(latitude / 1e7, longitude / 1e7)) {
        return std::nullopt;
    }
    const qint64 seconds =
        daysFromCivil(year, month, day) * 86400 + qint64{hour * 3600 + minute * 60 + second};
    Fix fix;
    // Cut to the millisecond the instant falls in, as the PX log's fractions are: rounding
    // would move 45.9997 s into the next second, past a reading taken at 45.999 s.
    const qint32 ms = nano >= 0 ? nano / 1000000 : -((-nano + 999999) / 1000000);
    fix.time = seconds * 1000 + ms;
    fix.latitudeE7 = latitude;
    fix.longitudeE7 = longitude;
    fix.altitude = float(qFromLittleEndian<qint32>(payload + 36) / 1000.0);
    return fix;
}

qint64 dayOf(TimeMs time)
{
    return time >= 0 ? time / msPerDay : -((-time + msPerDay - 1) / msPerDay);
}

bool isSentenceByte(uchar byte)
{
    return byte >= 0x20 && byte <= 0x7E && byte != '$';
}

class UbxScanner {
public:
    UbxScanner(qint64 fileSize, SkipLog &nmeaSkips, Track &pvtTrack, Track &nmeaTrack,
               UbxLogResult &result)
        : pvtTrack(pvtTrack), nmea(nmeaSkips, nmeaTrack), result(result),
          // Checking the checksum of frames other than NAV-PVT costs their length each time;
          // bytes built to look like long frames at every offset must not make that quadratic.
          checkBudget(16 * std::size_t(fileSize) + 65536)
    {}

    void scan(ByteWindow &bytes, const std::function<void(qint64)> &progress);
    NmeaTrackBuilder &nmeaBuilder() { return nmea; }

private:
    // Scans the piece from its start until past `stop`; returns where it stopped.
    std::size_t scanPiece(std::size_t stop);
    // Reads the frame at `at` when it is one; false to pass over its first byte.
    bool readFrame(std::size_t &at);
    bool readSentence(std::size_t &at);

    // The piece of the log being scanned.
    const uchar *data = nullptr;
    std::size_t size = 0;
    Track &pvtTrack;
    NmeaTrackBuilder nmea;
    UbxLogResult &result;
    std::size_t checkBudget;
    qint64 line = 1;
};

void UbxScanner::scan(ByteWindow &bytes, const std::function<void(qint64)> &progress)
{
    // The longest frame: a frame or sentence that starts in a piece's first part ends in it.
    constexpr std::size_t lookahead = frameOverhead + 0xFFFF;
    const qint64 total = bytes.size();
    qint64 pieceStart = 0;
    while (pieceStart < total) {
        std::size_t available = 0;
        data = bytes.bytes(pieceStart, qMax(bytes.capacity(), lookahead + 1), available);
        if (data == nullptr) {
            return;
        }
        size = available;
        const bool last = pieceStart + qint64(available) >= total;
        const std::size_t at = scanPiece(last ? size : size - lookahead);
        pieceStart += qint64(at);
        if (progress) {
            progress(pieceStart);
        }
    }
}

std::size_t UbxScanner::scanPiece(std::size_t stop)
{
    std::size_t at = 0;
    while (at < stop) {
        const uchar byte = data[at];
        if (byte == syncFirst && readFrame(at)) {
            continue;
        }
        if (byte == '$' && readSentence(at)) {
            continue;
        }
        if (byte == '\n') {
            ++line;
        } else if (byte != '\r') {
            ++result.skippedBytes;
        }
        ++at;
    }
    return at;
}

bool UbxScanner::readFrame(std::size_t &at)
{
    const std::size_t left = size - at;
    if (left < 2 || data[at + 1] != syncSecond) {
        return false;
    }
    if (left < frameOverhead) {
        ++result.framesPastEnd;
        return false;
    }
    const uchar *frame = data + at;
    const std::size_t length = qFromLittleEndian<quint16>(frame + 4);
    if (length + frameOverhead > left) {
        ++result.framesPastEnd;
        return false;
    }
    const bool navPvt = frame[2] == navClass && frame[3] == pvtId && length == navPvtLength;
    if (!navPvt) {
        if (checkBudget < length) {
            return false;
        }
        checkBudget -= length;
    }
    if (!checksumMatches(frame, length)) {
        result.badChecksums += navPvt ? 1 : 0;
        return false;
    }
    if (!navPvt) {
        ++result.otherFrames;
    } else if (const std::optional<Fix> fix = navPvtFix(frame + frameHead)) {
        pvtTrack.add(*fix);
        ++result.navPvtFixes;
    } else {
        ++result.navPvtWithoutFix;
    }
    const std::size_t end = at + length + frameOverhead;
    line += std::count(frame, data + end, uchar('\n'));
    at = end;
    return true;
}

bool UbxScanner::readSentence(std::size_t &at)
{
    const std::size_t limit = std::min(size, at + maxSentenceLength);
    std::size_t end = at + 1;
    while (end < limit && isSentenceByte(data[end])) {
        ++end;
    }
    if (end == at + maxSentenceLength) {
        return false;
    }
    const char *sentence = reinterpret_cast<const char *>(data + at);
    const int length = int(end - at);
    if (!looksLikeNmea(sentence, length)) {
        return false;
    }
    nmea.addLine(sentence, length, line);
    ++result.nmeaSentences;
    at = end;
    return true;
}

} // namespace

UbxLogContent sniffUbxLog(const uchar *data, std::size_t size)
{
    UbxLogContent content;
    // As in the scanner: frame starts at every offset must not make the checks quadratic.
    std::size_t checkBudget = 16 * size + 65536;
    for (std::size_t at = 0; at + 1 < size; ++at) {
        if (data[at] == syncFirst && data[at + 1] == syncSecond && size - at >= frameOverhead) {
            const std::size_t length = qFromLittleEndian<quint16>(data + at + 4);
            if (!content.ubxFrames && length + frameOverhead <= size - at &&
                length <= checkBudget) {
                checkBudget -= length;
                content.ubxFrames = checksumMatches(data + at, length);
            }
        } else if (data[at] == '$') {
            content.nmeaSentences =
                content.nmeaSentences ||
                looksLikeNmea(reinterpret_cast<const char *>(data + at), int(size - at));
        }
        if (content.ubxFrames && content.nmeaSentences) {
            break;
        }
    }
    return content;
}

UbxLogResult readUbxLog(ByteWindow &bytes, std::optional<qint64> fallbackDay, SkipLog &nmeaSkips,
                        Track &track, const std::function<void(qint64)> &progress)
{
    UbxLogResult result;
    Track nmeaTrack;
    // A NAV-PVT frame takes 100 bytes, an NMEA fix more than 40.
    track.reserveFor(bytes.size(), qint64(navPvtLength) + qint64(frameOverhead));
    nmeaTrack.reserveFor(bytes.size(), 40);
    UbxScanner scanner(bytes.size(), nmeaSkips, track, nmeaTrack, result);
    scanner.scan(bytes, progress);

    track.finish();
    if (!fallbackDay && !track.isEmpty()) {
        fallbackDay = dayOf(track.points().front().time);
    }
    if (!scanner.nmeaBuilder().finish(fallbackDay)) {
        result.nmeaWithoutDate = true;
        return result;
    }
    nmeaTrack.finish();

    // Both are in time order: one pass finds, for each NMEA fix, the NAV-PVT fixes near it.
    const std::size_t pvtCount = track.size();
    std::size_t near = 0;
    for (const Fix &fix : nmeaTrack.points()) {
        while (near < pvtCount && track.points()[near].time < fix.time - sameEpochMs) {
            ++near;
        }
        if (near < pvtCount && track.points()[near].time <= fix.time + sameEpochMs) {
            ++result.nmeaFixesReplaced;
            continue;
        }
        track.add(fix);
    }
    return result;
}

namespace {

QString recognizeUbx(const QByteArray &start)
{
    const UbxLogContent content =
        sniffUbxLog(reinterpret_cast<const uchar *>(start.constData()), std::size_t(start.size()));
    if (content.ubxFrames) {
        return content.nmeaSentences ? QStringLiteral("u-blox UBX and NMEA 0183")
                                     : QStringLiteral("u-blox UBX");
    }
    // NMEA text alone is the NMEA reader's, line by line.
    if (content.nmeaSentences && start.contains('\0')) {
        return QStringLiteral("NMEA 0183 between binary data");
    }
    return {};
}

GpsReadResult readUbx(GpsSource &source, Track &track)
{
    ByteWindow bytes(source.file(), source.size());
    SkipLog &skips = source.skipLog();
    const UbxLogResult read = readUbxLog(bytes, source.options().fallbackDay, skips, track,
                                         [&source](qint64 offset) { source.progressAt(offset); });
    skips.skipCounted(SkipReason::NavPvtWithoutFix, read.navPvtWithoutFix);
    skips.skipCounted(SkipReason::OtherUbxFrame, read.otherFrames);
    skips.skipCounted(SkipReason::NavPvtChecksumMismatch, read.badChecksums);
    skips.skipCounted(SkipReason::UbxFramePastEnd, read.framesPastEnd);
    skips.skipCounted(SkipReason::NmeaFixOfNavPvtEpoch, read.nmeaFixesReplaced);
    GpsReadResult result = read.nmeaWithoutDate
                               ? GpsReadResult::failed(nmeaWithoutDateError(source.options()))
                               : GpsReadResult();
    result.skippedBytes = read.skippedBytes;
    return result;
}

} // namespace

const GpsFormat ubxFormat{GpsFormat::Content::Binary, false, recognizeUbx, readUbx};
