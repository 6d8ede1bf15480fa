// SPDX-License-Identifier: GPL-3.0-or-later

#include "fit.h"

#include "position.h"
#include "readprogress.h"
#include "report.h"

#include <QtEndian>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Walks through one or more FIT files laid end to end and turns their record messages into fixes
// on a Track, with counts and damage noted in a FitReadResult. Definition messages fill a table of
// layouts, and later data messages are decoded by the layout of their local type, so messages must
// be read in file order. FitParser fetches message bytes through piece(), which also carries the
// running checksum forward. Damage ends the reading, but fixes already added stay. readFitFormat()
// then passes the counts and the damage on to the GPS log's report.
constexpr std::size_t minHeaderSize = 12;
constexpr std::size_t headerWithChecksumSize = 14;
constexpr std::size_t checksumSize = 2;
// A message header names its local type in at most four bits, so a masked value always indexes the
// layout table within bounds.
constexpr int localTypes = 16;
constexpr quint16 recordMessage = 20;
constexpr quint16 timestampCorrelationMessage = 162;
// FIT times count seconds from 1989-12-31T00:00:00Z; values below this count from the
// device's power-on instead and date nothing.
constexpr qint64 fitEpochSeconds = 631065600;
constexpr quint32 firstAbsoluteTime = 0x10000000;
constexpr quint32 invalidUint32 = 0xFFFFFFFF;
constexpr quint16 invalidUint16 = 0xFFFF;
constexpr qint32 invalidSint32 = 0x7FFFFFFF;

enum FieldNumber : quint8 {
    positionLatField = 0,
    positionLongField = 1,
    altitudeField = 2,
    enhancedAltitudeField = 78,
    timestampField = 253,
};

// The fields of a timestamp_correlation besides its timestamp.
enum CorrelationField : quint8 {
    correlationFractionalTimestamp = 0,
    correlationSystemTimestamp = 1,
    correlationFractionalSystemTimestamp = 2,
    correlationTimestampMs = 4,
    correlationSystemTimestampMs = 5,
};

// CRC-16 with the reflected polynomial 0xA001, as FIT files carry it.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    // Each entry is the CRC of one byte on its own: eight shifts, with the polynomial folded in
    // whenever a set bit falls out. For i = 1 the first shift gives 0xA001 and the eighth 0xC0C1.
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        table[i] = quint16(crc);
    }
    return table;
}
constexpr std::array<quint16, 256> crcTable = makeCrcTable();

// For eight bytes at a time: table k gives a byte's effect followed by k zero bytes, so that
// the gigabytes of a large file take a fraction of the time a byte at a time does.
constexpr std::array<std::array<quint16, 256>, 8> makeSlicedTables()
{
    std::array<std::array<quint16, 256>, 8> tables{};
    tables[0] = crcTable;
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            const quint16 previous = tables[k - 1][i];
            // Extends the entry of the previous table by one more zero byte; this is the ordinary
            // bytewise step with a data byte of 0.
            tables[k][i] = quint16((previous >> 8) ^ crcTable[previous & 0xFF]);
        }
    }
    return tables;
}
constexpr std::array<std::array<quint16, 256>, 8> slicedTables = makeSlicedTables();

// Takes the CRC so far and returns it with `size` more bytes included, so a file can be fed in
// pieces of any length and gives the same result as in one run.
quint16 crc16Continued(quint16 crc, const uchar *data, std::size_t size)
{
    const auto &t = slicedTables;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uchar *p = data + i;
        // Only the first two of the eight bytes meet the 16-bit running value; the other six are
        // looked up as they are.
        crc = quint16(crc ^ (p[0] | (p[1] << 8)));
        // The table number is the count of bytes that still follow within the block: p[0] has
        // seven after it and uses t[7], p[7] has none and uses t[0].
        crc = quint16(t[7][crc & 0xFF] ^ t[6][crc >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                      t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    // The last zero to seven bytes, which do not fill a block, go one at a time.
    for (; i < size; ++i) {
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF]);
    }
    return crc;
}

quint16 crc16(const uchar *data, std::size_t size)
{
    quint16 crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF]);
    }
    return crc;
}

// The Qt readers take a plain byte pointer with no need for alignment, which matters because
// fields start at any offset in a message.
quint16 uint16In(const uchar *p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 uint32In(const uchar *p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

// Where a field of a data message lies; offset -1 when the message has no such field.
struct FieldPlace {
    int offset = -1;
    int size = 0;
};

// Where a data message of one local type keeps the fields the track needs.
struct MessageLayout {
    // Stays false until a definition for this local type has been read; a data message that comes
    // before it is Malformed.
    bool defined = false;
    bool bigEndian = false;
    quint16 globalNumber = 0;
    // The full length of the message body, with fields nobody reads and developer fields included,
    // since it is the distance to the next message.
    std::size_t size = 0;
    FieldPlace timestamp;
    // Fields 0 to 5, whose meaning depends on the message: positions and altitude in a
    // record, the two clocks in a timestamp_correlation.
    std::array<FieldPlace, 6> numbered{};
    FieldPlace enhancedAltitude;
    // The bytes from the message's start that hold every field read from it.
    std::size_t needed = 0;
};

// A field's value when it has the size of its type; FIT marks an unknown value with all bits set
// (0x7FFFFFFF for signed ones), which the caller tells apart.
std::optional<quint32> uint32Field(const FieldPlace &place, const uchar *message, bool bigEndian)
{
    // A field of another size counts as absent, so no more bytes are read than the definition gave
    // it.
    if (place.offset < 0 || place.size != 4) {
        return std::nullopt;
    }
    return uint32In(message + place.offset, bigEndian);
}

std::optional<quint16> uint16Field(const FieldPlace &place, const uchar *message, bool bigEndian)
{
    if (place.offset < 0 || place.size != 2) {
        return std::nullopt;
    }
    return uint16In(message + place.offset, bigEndian);
}

// One parser serves a whole chain: `result` and `track` gather across files, while layouts, clocks
// and checksum are reset by startFile(). It holds references to the window, track, result and
// progress function, which must all outlive it.
class FitParser {
public:
    FitParser(ByteWindow &bytes, Track &track, FitReadResult &result,
              const std::function<void(qint64)> &progress)
        : bytes(bytes), size(bytes.size()), track(track), result(result), progress(progress)
    {}

    // Reads the FIT file at `start`; false when reading must stop (damage or no file there).
    bool readFile(qint64 start, qint64 &next);

private:
    // Returns false so that a caller can note the damage and leave in one statement. It also runs
    // endFile(), so fixes still waiting for a clock are counted on this path too.
    bool damaged(FitReadResult::Damage damage, qint64 at)
    {
        result.damage = damage;
        result.damageOffset = at;
        endFile();
        return false;
    }
    // `count` bytes from `at`, or null when the log ends before them. The bytes before `at` go
    // into the checksum first, while the window still holds them.
    const uchar *piece(qint64 at, std::size_t count)
    {
        checksumTo(at);
        // A request for zero bytes must not look like the end of the log, which null stands for.
        // It happens for a definition without fields and for a message with no field of interest.
        static const uchar none = 0;
        if (count == 0) {
            return &none;
        }
        std::size_t available = 0;
        const uchar *data = bytes.bytes(at, count, available);
        return available >= count ? data : nullptr;
    }
    // Takes the bytes up to `end` into the file's checksum.
    void checksumTo(qint64 end);
    bool readHeader(qint64 start, std::size_t &headerSize, qint64 &dataSize);
    void startFile(qint64 start);
    // The messages from `at` to `end`; each reader below moves `at` past its message.
    bool readMessages(qint64 at, qint64 end);
    bool readDefinition(quint8 header, qint64 &at, qint64 end);
    bool readDataMessage(quint8 header, qint64 &at, qint64 end);
    quint32 compressedTimestamp(quint32 offset);
    bool checkFileChecksum(qint64 dataEnd);
    void readCorrelation(const MessageLayout &layout, const uchar *message);
    void readRecord(const MessageLayout &layout, const uchar *message,
                    std::optional<quint32> compressedTime);
    void addDeviceTimeFix(Fix fix);
    void endFile();

    ByteWindow &bytes;
    qint64 size;
    Track &track;
    FitReadResult &result;
    const std::function<void(qint64)> &progress;
    std::array<MessageLayout, localTypes> layouts{};
    // The base for compressed timestamps. Any data message with a valid timestamp field sets it,
    // not only records.
    quint32 lastTimestamp = 0;
    quint16 crc = 0;
    // `crc` covers the bytes from the file's start up to this offset.
    qint64 crcAt = 0;
    // UTC minus the device's clock, in milliseconds, from the last timestamp_correlation.
    std::optional<qint64> deviceClockOffsetMs;
    // Fixes in the device's time that came before the file's first correlation.
    std::vector<Fix> awaitingCorrelation;
};

// Does nothing when `end` is already covered, so no byte counts twice. If the window yields
// nothing, crcAt stays short of `end`, which checkFileChecksum() notices.
void FitParser::checksumTo(qint64 end)
{
    constexpr std::size_t step = 65536;
    while (crcAt < end) {
        std::size_t available = 0;
        const uchar *data =
            bytes.bytes(crcAt, std::size_t(qMin<qint64>(end - crcAt, step)), available);
        if (available == 0) {
            return;
        }
        crc = crc16Continued(crc, data, available);
        crcAt += qint64(available);
    }
}

bool FitParser::readFile(qint64 start, qint64 &next)
{
    std::size_t headerSize = 0;
    qint64 dataSize = 0;
    // startFile() comes after the header check, so a file whose header fails is not counted in
    // result.files. It sets the checksum back to `start`, which brings the header bytes into it.
    if (!readHeader(start, headerSize, dataSize)) {
        return false;
    }
    startFile(start);
    const qint64 dataStart = start + qint64(headerSize);
    // When the header promises more than the log holds, the messages that are there are still read
    // before the damage is noted. With a 14-byte header, 990 bytes of data and a log of 1000
    // bytes, 992 exceeds 986, so reading runs to byte 1000 and ends as Truncated.
    const bool complete = dataSize + qint64(checksumSize) <= size - dataStart;
    const qint64 dataEnd = complete ? dataStart + dataSize : size;
    if (!readMessages(dataStart, dataEnd)) {
        return false;
    }
    if (!complete) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    if (!checkFileChecksum(dataEnd)) {
        return false;
    }
    endFile();
    // Set only on success; the next file of a chain starts right after the two checksum bytes.
    next = dataEnd + qint64(checksumSize);
    return true;
}

// The file header at `start`: its own size and the size of the messages after it.
bool FitParser::readHeader(qint64 start, std::size_t &headerSize, qint64 &dataSize)
{
    const qint64 available = size - start;
    const uchar *header = piece(start, minHeaderSize);
    if (header == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    headerSize = header[0];
    // The first byte gives the header's own length. A value below 12 could not hold the fields
    // read here, and is reported as Truncated as well.
    if (headerSize < minHeaderSize || available < qint64(headerSize)) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    // Asked for again at its full length, since the first request covered only 12 bytes and the
    // checksum lies beyond them.
    header = piece(start, headerSize);
    if (header == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    if (headerSize >= headerWithChecksumSize) {
        const auto stored = qFromLittleEndian<quint16>(header + 12);
        // A stored value of 0 means the writer left the header checksum out, so it is not
        // compared. The checksum covers the 12 bytes before it.
        if (stored != 0 && stored != crc16(header, 12)) {
            return damaged(FitReadResult::Damage::HeaderChecksum, start);
        }
    }
    // Little-endian whatever byte order the messages use; widened to 64 bits so that adding
    // offsets to it cannot overflow.
    dataSize = qFromLittleEndian<quint32>(header + 4);
    return true;
}

// Each FIT file of a chain starts afresh: its own definitions, clocks and checksum.
void FitParser::startFile(qint64 start)
{
    ++result.files;
    layouts = {};
    lastTimestamp = 0;
    crc = 0;
    crcAt = start;
    deviceClockOffsetMs.reset();
    awaitingCorrelation.clear();
}

bool FitParser::readMessages(qint64 at, qint64 end)
{
    qint64 messages = 0;
    while (at < end) {
        // `progress` may be empty, and calling an empty std::function would throw.
        if (++messages % progressEvery == 0 && progress) {
            progress(at);
        }
        const uchar *headerByte = piece(at, 1);
        if (headerByte == nullptr) {
            return damaged(FitReadResult::Damage::Truncated, at);
        }
        const quint8 recordHeader = *headerByte;
        ++at;
        // Bit 7 has to be tested first: in a compressed header bit 6 is part of the local type.
        // 0xC3 is thus a data message of local type 2 with time offset 3, not a definition.
        const bool definition = (recordHeader & 0x80) == 0 && (recordHeader & 0x40) != 0;
        if (!(definition ? readDefinition(recordHeader, at, end)
                         : readDataMessage(recordHeader, at, end))) {
            return false;
        }
    }
    return true;
}

bool FitParser::readDataMessage(quint8 header, qint64 &at, qint64 end)
{
    const qint64 start = at - 1;
    const bool compressed = (header & 0x80) != 0;
    // A compressed header has room for two bits of local type, so it reaches only layouts 0 to 3.
    const int local = compressed ? (header >> 5) & 0x03 : header & 0x0F;
    const MessageLayout &layout = layouts[std::size_t(local)];
    if (!layout.defined) {
        return damaged(FitReadResult::Damage::Malformed, start);
    }
    // Checks the whole message against the end of the data, although only `needed` bytes are
    // fetched below.
    if (end - at < qint64(layout.size)) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    const uchar *message = piece(at, layout.needed);
    if (message == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, at);
    }
    std::optional<quint32> compressedTime;
    // A compressed header's time takes the place of any timestamp field. Otherwise a valid field
    // becomes the new base, and the invalid marker leaves the old base alone.
    if (compressed) {
        compressedTime = compressedTimestamp(header & 0x1F);
    } else if (const std::optional<quint32> time =
                   uint32Field(layout.timestamp, message, layout.bigEndian);
               time && *time != invalidUint32) {
        lastTimestamp = *time;
    }
    if (layout.globalNumber == recordMessage) {
        readRecord(layout, message, compressedTime);
    } else if (layout.globalNumber == timestampCorrelationMessage) {
        readCorrelation(layout, message);
    }
    // Steps over the unread fields too; the next piece() call brings them into the checksum.
    at += qint64(layout.size);
    return true;
}

// Five bits of seconds that roll over relative to the last full timestamp.
quint32 FitParser::compressedTimestamp(quint32 offset)
{
    // Replaces the low five bits of the last time. After 1000 (992 + 8), offset 10 gives 1002,
    // while offset 3 is below 8 and so has rolled over: 995 + 32 = 1027. The result lies 0 to 31
    // seconds after the last time.
    quint32 time = (lastTimestamp & ~quint32(0x1F)) + offset;
    if (offset < (lastTimestamp & 0x1F)) {
        time += 0x20;
    }
    // Kept as the new base, so that a run of compressed messages can roll over many times without
    // a full timestamp between them.
    lastTimestamp = time;
    return time;
}

bool FitParser::checkFileChecksum(qint64 dataEnd)
{
    // Must end exactly at dataEnd, because the stored checksum does not cover itself.
    checksumTo(dataEnd);
    const uchar *stored = piece(dataEnd, checksumSize);
    if (crcAt != dataEnd || stored == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    // The fixes are in the track by now, so a mismatch is reported but takes none of them back.
    if (qFromLittleEndian<quint16>(stored) != crc) {
        return damaged(FitReadResult::Damage::FileChecksum, dataEnd);
    }
    return true;
}

bool FitParser::readDefinition(quint8 header, qint64 &at, qint64 end)
{
    const qint64 start = at - 1;
    constexpr std::size_t fixedPart = 5;
    if (end - at < qint64(fixedPart)) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    const uchar *fixed = piece(at, fixedPart);
    if (fixed == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    const quint8 architecture = fixed[1];
    if (architecture > 1) {
        return damaged(FitReadResult::Damage::Malformed, start);
    }
    // Built aside and stored only at the end, so a definition cut short never replaces a usable
    // layout.
    MessageLayout layout;
    layout.defined = true;
    layout.bigEndian = architecture == 1;
    // The message number is itself written in the definition's byte order, so bigEndian has to be
    // set before it is read.
    layout.globalNumber = uint16In(fixed + 2, layout.bigEndian);
    const std::size_t fields = fixed[4];
    at += qint64(fixedPart);
    // Three bytes describe each field; the number and the size are used here.
    const uchar *definitions = piece(at, fields * 3);
    if (end - at < qint64(fields) * 3 || definitions == nullptr) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    // Field numbers have a meaning only within their message, so the low ones are kept just for
    // these two kinds. The timestamp number is the same in all messages.
    const bool correlation = layout.globalNumber == timestampCorrelationMessage;
    const bool record = layout.globalNumber == recordMessage;
    for (std::size_t i = 0; i < fields; ++i) {
        const quint8 number = definitions[i * 3];
        const quint8 fieldSize = definitions[i * 3 + 1];
        // A field starts where the sizes of the fields before it add up to.
        const FieldPlace place{int(layout.size), fieldSize};
        FieldPlace *kept = nullptr;
        if (number == timestampField) {
            kept = &layout.timestamp;
        } else if ((record || correlation) && number < layout.numbered.size()) {
            kept = &layout.numbered[number];
        } else if (record && number == enhancedAltitudeField) {
            kept = &layout.enhancedAltitude;
        }
        if (kept != nullptr) {
            *kept = place;
            // With timestamp (4 bytes), latitude (4), longitude (4), altitude (2) and then field 7
            // (2 bytes) in a record, `needed` ends at 14 while `size` reaches 16.
            layout.needed = qMax(layout.needed, layout.size + fieldSize);
        }
        layout.size += fieldSize;
    }
    at += qint64(fields) * 3;
    // Developer fields follow the others in each data message; only their size matters here.
    if ((header & 0x20) != 0) {
        const uchar *count = piece(at, 1);
        if (end - at < 1 || count == nullptr) {
            return damaged(FitReadResult::Damage::Truncated, end);
        }
        const std::size_t developerFields = *count;
        ++at;
        const uchar *developer = piece(at, developerFields * 3);
        if (end - at < qint64(developerFields) * 3 || developer == nullptr) {
            return damaged(FitReadResult::Damage::Truncated, end);
        }
        for (std::size_t i = 0; i < developerFields; ++i) {
            // Adds to `size` but not to `needed`, as no developer field is read.
            layout.size += developer[i * 3 + 1];
        }
        at += qint64(developerFields) * 3;
    }
    // A later definition for the same local type replaces the earlier one from here on.
    layouts[header & 0x0F] = layout;
    return true;
}

// timestamp_correlation: the same instant on both clocks, each in seconds with a fraction
// (1/32768 s), or in whole milliseconds by the _ms fields.
void FitParser::readCorrelation(const MessageLayout &layout, const uchar *message)
{
    const bool big = layout.bigEndian;
    const std::optional<quint32> utc = uint32Field(layout.timestamp, message, big);
    const std::optional<quint32> device =
        uint32Field(layout.numbered[correlationSystemTimestamp], message, big);
    // Both clocks must be known and the UTC side must be a real date. Otherwise an offset from an
    // earlier correlation stays in force.
    if (!utc || !device || *utc == invalidUint32 || *utc < firstAbsoluteTime ||
        *device == invalidUint32) {
        return;
    }
    // Prefers the 1/32768 s fraction, where 16384 is 500 ms, and falls back to the millisecond
    // field. The limit of 1000 also turns away that field's invalid marker; with neither, the part
    // is 0.
    const auto fractionMs = [&](int fractionField, int msField) -> double {
        const std::optional<quint16> fraction =
            uint16Field(layout.numbered[std::size_t(fractionField)], message, big);
        if (fraction && *fraction != invalidUint16) {
            return *fraction * 1000.0 / 32768.0;
        }
        const std::optional<quint16> ms =
            uint16Field(layout.numbered[std::size_t(msField)], message, big);
        return ms && *ms < 1000 ? double(*ms) : 0.0;
    };
    const double utcMs = (fitEpochSeconds + double(*utc)) * 1000.0 +
                         fractionMs(correlationFractionalTimestamp, correlationTimestampMs);
    const double deviceMs =
        double(*device) * 1000.0 +
        fractionMs(correlationFractionalSystemTimestamp, correlationSystemTimestampMs);
    // If UTC is 1631065600 s and the device shows 100.5 s, the offset is 1631065499500 ms, and a
    // record at device second 130 lands on 1631065629500 ms.
    deviceClockOffsetMs = std::llround(utcMs - deviceMs);
    // Fixes that waited are dated by the first usable correlation; a later one affects only the
    // fixes after it.
    for (Fix fix : awaitingCorrelation) {
        fix.time += *deviceClockOffsetMs;
        track.add(fix);
        ++result.fixes;
    }
    awaitingCorrelation.clear();
    awaitingCorrelation.shrink_to_fit();
}

void FitParser::readRecord(const MessageLayout &layout, const uchar *message,
                           std::optional<quint32> compressedTime)
{
    ++result.records;
    const bool big = layout.bigEndian;
    quint32 time = invalidUint32;
    if (compressedTime) {
        time = *compressedTime;
    } else {
        // A missing field and one marked unknown become the same value, so one test covers both. A
        // record lacking both time and position counts only as one without time.
        time = uint32Field(layout.timestamp, message, big).value_or(invalidUint32);
    }
    if (time == invalidUint32) {
        ++result.recordsWithoutTime;
        return;
    }
    const std::optional<quint32> rawLatitude =
        uint32Field(layout.numbered[positionLatField], message, big);
    const std::optional<quint32> rawLongitude =
        uint32Field(layout.numbered[positionLongField], message, big);
    if (!rawLatitude || !rawLongitude) {
        ++result.recordsWithoutPosition;
        return;
    }
    // Positions are signed, so the same 32 bits are taken as two's complement. 2^31 semicircles
    // make 180 degrees, so 536870912 is 45 degrees.
    const auto latitude = qint32(*rawLatitude);
    const auto longitude = qint32(*rawLongitude);
    constexpr double degreesPerSemicircle = 180.0 / 2147483648.0;
    const double latitudeDegrees = latitude * degreesPerSemicircle;
    const double longitudeDegrees = longitude * degreesPerSemicircle;
    // The marker needs its own test, since as a longitude it would come out just under 180
    // degrees, which is within range.
    if (latitude == invalidSint32 || longitude == invalidSint32 ||
        !isValidPosition(latitudeDegrees, longitudeDegrees)) {
        ++result.recordsWithoutPosition;
        return;
    }
    // Both altitudes are metres * 5 + 500.
    double altitude = std::nan("");
    // The enhanced value comes first and the plain one only fills in while the altitude is still
    // NaN. A raw 3000 is 100 m; with neither field the altitude stays NaN.
    if (const std::optional<quint32> raw = uint32Field(layout.enhancedAltitude, message, big);
        raw && *raw != invalidUint32) {
        altitude = *raw / 5.0 - 500;
    }
    if (const std::optional<quint16> raw =
            uint16Field(layout.numbered[altitudeField], message, big);
        std::isnan(altitude) && raw && *raw != invalidUint16) {
        altitude = *raw / 5.0 - 500;
    }
    // Here the time is milliseconds since the device started, not a date, so the fix cannot go
    // straight into the track.
    if (time < firstAbsoluteTime) {
        addDeviceTimeFix(Fix::at(qint64(time) * 1000, latitudeDegrees, longitudeDegrees, altitude));
        return;
    }
    // fitEpochSeconds is 64 bits wide, which makes the sum and the product 64-bit as well; in 32
    // bits the milliseconds would overflow.
    track.add(
        Fix::at((fitEpochSeconds + time) * 1000, latitudeDegrees, longitudeDegrees, altitude));
    ++result.fixes;
}

// A fix counts in result.fixes only once it is dated, here or in readCorrelation(), so those still
// waiting are not included.
void FitParser::addDeviceTimeFix(Fix fix)
{
    if (deviceClockOffsetMs) {
        fix.time += *deviceClockOffsetMs;
        track.add(fix);
        ++result.fixes;
        return;
    }
    // A camera writes its first correlation once it has a fix, after records it made before.
    awaitingCorrelation.push_back(fix);
}

// Whatever still waits has no correlation in its own file and is counted as undated. The list is
// emptied, so a second call adds nothing.
void FitParser::endFile()
{
    result.recordsInDeviceTime += qint64(awaitingCorrelation.size());
    awaitingCorrelation.clear();
    awaitingCorrelation.shrink_to_fit();
}

} // namespace

bool looksLikeFit(const uchar *data, std::size_t size)
{
    // The length test must come first, as the bytes up to index 11 are read after it. Only header
    // sizes 12 and 14 pass, which is stricter than readHeader().
    return size >= minHeaderSize &&
           (data[0] == minHeaderSize || data[0] == headerWithChecksumSize) && data[8] == '.' &&
           data[9] == 'F' && data[10] == 'I' && data[11] == 'T';
}

FitReadResult readFit(ByteWindow &bytes, Track &track, const std::function<void(qint64)> &progress)
{
    FitReadResult result;
    FitParser parser(bytes, track, result, progress);
    const qint64 size = bytes.size();
    qint64 at = 0;
    while (at < size) {
        std::size_t available = 0;
        const uchar *start = bytes.bytes(at, minHeaderSize, available);
        // The first file skips this test, so that a bad beginning is reported as damage. After a
        // complete file, bytes that start no other are only counted as trailing.
        if (result.files > 0 && (start == nullptr || !looksLikeFit(start, available))) {
            result.trailingBytes = size - at;
            break;
        }
        qint64 next = at;
        if (!parser.readFile(at, next)) {
            break;
        }
        // Each pass moves on by at least 14 bytes, a header and a checksum, so the loop ends. An
        // empty log never enters it and gives zero counts without damage.
        at = next;
    }
    return result;
}

namespace {

QString recognizeFit(const QByteArray &start)
{
    return looksLikeFit(reinterpret_cast<const uchar *>(start.constData()),
                        std::size_t(start.size()))
               ? QStringLiteral("FIT")
               : QString();
}

// Short phrases without a full stop, because the damage messages set them in parentheses inside a
// longer sentence.
QString damageWords(FitReadResult::Damage damage)
{
    switch (damage) {
    case FitReadResult::Damage::None:
        break;
    case FitReadResult::Damage::Truncated:
        return QStringLiteral("the file ends early");
    case FitReadResult::Damage::HeaderChecksum:
        return QStringLiteral("the checksum of its header does not match");
    case FitReadResult::Damage::FileChecksum:
        return QStringLiteral("the file's checksum does not match");
    case FitReadResult::Damage::Malformed:
        return QStringLiteral("a message that no definition describes");
    }
    return {};
}

GpsReadResult readFitFormat(GpsSource &source, Track &track)
{
    // A record with a time and a position takes at least 13 bytes.
    track.reserveFor(source.size(), 13);
    ByteWindow bytes(source.file(), source.size());
    const FitReadResult read =
        readFit(bytes, track, [&source](qint64 offset) { source.progressAt(offset); });
    SkipLog &skips = source.skipLog();
    skips.skipCounted(SkipReason::RecordWithoutTime, read.recordsWithoutTime);
    skips.skipCounted(SkipReason::RecordWithoutPosition, read.recordsWithoutPosition);
    skips.skipCounted(SkipReason::RecordInDeviceTime, read.recordsInDeviceTime);
    GpsReadResult result;
    // Damage takes precedence: whyNoFix is left empty then, even if records in device time were
    // counted.
    if (read.damage != FitReadResult::Damage::None) {
        result = GpsReadResult::damaged(damageWords(read.damage), read.damageOffset, true);
    } else if (read.recordsInDeviceTime > 0) {
        result.whyNoFix =
            QStringLiteral("The GPS log %1 holds no fix with a date: its %2 records are timed by "
                           "the device's own clock (seconds since it was switched on), and the "
                           "file has no timestamp_correlation message that ties that clock to "
                           "UTC. Devices write one once they have GPS time; use a log the device "
                           "recorded after it had a fix.")
                .arg(source.shownName(), groupedNumber(read.recordsInDeviceTime));
    }
    result.skippedBytes = read.trailingBytes;
    return result;
}

} // namespace

// The `false` makes the skip counts stand for records rather than lines of text. The extern
// declaration in fit.h gives this const object the external linkage other sources need.
const GpsFormat fitFormat{GpsFormat::Content::Binary, false, recognizeFit, readFitFormat};
