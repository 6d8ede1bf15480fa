/*
 * Reads FIT activity files into a track. readFitFormat hands the whole file to readFit, which lets
 * FitParser read one FIT file after another, as several may be joined end to end. Inside a file,
 * definition messages say how later data messages are laid out; the parser keeps one layout for
 * each local type and uses it to find time, position and altitude in record messages. Counts and
 * the first damage found collect in a FitReadResult, and fixes read before the damage stay in the
 * track.
 */
#include "fitlog.h"

#include <array>
#include <optional>

namespace {

constexpr std::size_t minHeaderSize = 12;
constexpr std::size_t headerWithChecksumSize = 14;
constexpr std::size_t checksumSize = 2;
// A normal record header has four bits for the local type, so a masked value always lies within
// the array of layouts.
constexpr int localTypes = 16;
constexpr quint16 recordMessage = 20;
// FIT times count seconds from 1989-12-31T00:00:00Z; values below this count from the
// device's power-on instead and date nothing.
constexpr qint64 fitEpochSeconds = 631065600;
constexpr quint32 firstAbsoluteTime = 0x10000000;
// These three values mark a field without a value. In readRecord invalidUint32 also stands for a
// record that has no time at all.
constexpr quint32 invalidUint32 = 0xFFFFFFFF;
constexpr quint16 invalidUint16 = 0xFFFF;
constexpr qint32 invalidSint32 = 0x7FFFFFFF;
// Half a year at 1 Hz; longer logs still work, their track then grows as it goes.
constexpr qint64 maxReservedFixes = 16'000'000;

enum FieldNumber : quint8 {
    positionLatField = 0,
    positionLongField = 1,
    altitudeField = 2,
    enhancedAltitudeField = 78,
    timestampField = 253,
};

// CRC-16 with the reflected polynomial 0xA001, as FIT files carry it.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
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

// Starts from 0 and takes the bytes in order, so the checksum of a file must run over its header
// and data in one go.
quint16 crc16(const uchar *data, std::size_t size)
{
    quint16 crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF]);
    }
    return crc;
}

quint16 littleUint16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 littleUint32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The byte order is chosen by each definition message and holds for its data messages; the file
// header and the checksums are little-endian regardless.
quint16 uint16In(const uchar *p, bool bigEndian)
{
    return bigEndian ? quint16((p[0] << 8) | p[1]) : littleUint16(p);
}

quint32 uint32In(const uchar *p, bool bigEndian)
{
    return bigEndian ? (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) |
                           quint32(p[3])
                     : littleUint32(p);
}

// Where a data message of one local type keeps the fields the track needs; -1 when it has none
// (or the field has a size that is not the one its value takes).
struct MessageLayout {
    bool defined = false;
    bool bigEndian = false;
    quint16 globalNumber = 0;
    // Bytes of a whole data message after its header byte, with the fields that are not used here,
    // so that any message can be stepped over.
    std::size_t size = 0;
    int timestamp = -1;
    int latitude = -1;
    int longitude = -1;
    int altitude = -1;
    int enhancedAltitude = -1;
};

// `result` and the track grow over all joined files, while `layouts` and `lastTimestamp` belong to
// a single file and are cleared when the next one starts.
class FitParser {
public:
    FitParser(const uchar *data, std::size_t size, Track &track, FitReadResult &result)
        : data(data), size(size), track(track), result(result)
    {}

    // Reads the FIT file at `start`; false when reading must stop (damage or no file there).
    bool readFile(std::size_t start, std::size_t &next);

private:
    // Gives false in every case, so a caller can note the damage and leave in one statement.
    bool damaged(FitReadResult::Damage damage, std::size_t at)
    {
        result.damage = damage;
        result.damageOffset = qint64(at);
        return false;
    }
    bool readDefinition(quint8 header, std::size_t &at, std::size_t end);
    void readRecord(const MessageLayout &layout, const uchar *message,
                    std::optional<quint32> compressedTime);

    const uchar *data;
    std::size_t size;
    Track &track;
    FitReadResult &result;
    std::array<MessageLayout, localTypes> layouts{};
    // The latest full or compressed time in this file, from any kind of message; compressed times
    // are counted from it.
    quint32 lastTimestamp = 0;
};

bool FitParser::readFile(std::size_t start, std::size_t &next)
{
    const uchar *header = data + start;
    const std::size_t available = size - start;
    if (available < minHeaderSize) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    const std::size_t headerSize = header[0];
    // The header states its own length. Data starts after that many bytes, so a header longer than
    // 14 bytes is stepped over correctly.
    if (headerSize < minHeaderSize || available < headerSize) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    if (headerSize >= headerWithChecksumSize) {
        const quint16 stored = littleUint16(header + 12);
        // A stored checksum of 0 means that the writer did not compute one.
        if (stored != 0 && stored != crc16(header, 12)) {
            return damaged(FitReadResult::Damage::HeaderChecksum, start);
        }
    }
    // Counted once the header is accepted, even if the data turns out damaged. readFit relies on
    // this to tell a bad first file from bytes left over after a good one.
    ++result.files;
    layouts = {};
    lastTimestamp = 0;

    const std::size_t dataSize = littleUint32(header + 4);
    const std::size_t dataStart = start + headerSize;
    // A file that was cut short is still read as far as it goes. With a 14-byte header, 100 bytes
    // of data and the checksum it needs 116 bytes; if only 80 are there, dataEnd is 80 and the
    // damage is reported after the loop.
    const bool complete = dataSize + checksumSize <= size - dataStart;
    const std::size_t dataEnd = complete ? dataStart + dataSize : size;
    std::size_t at = dataStart;
    while (at < dataEnd) {
        const quint8 recordHeader = data[at];
        const std::size_t messageStart = at++;
        // The top bit marks a compressed time header, where bit 6 belongs to the local type, so it
        // must be clear before bit 6 can mean a definition.
        if ((recordHeader & 0x80) == 0 && (recordHeader & 0x40) != 0) {
            if (!readDefinition(recordHeader, at, dataEnd)) {
                return false;
            }
            continue;
        }
        const bool compressed = (recordHeader & 0x80) != 0;
        // The header 0xA5 is compressed, with local type 1 in bits 5 and 6 and a time offset of 5
        // in the low five bits. Only two bits are left for the type, so it can be 0 to 3.
        const int local = compressed ? (recordHeader >> 5) & 0x03 : recordHeader & 0x0F;
        const MessageLayout &layout = layouts[std::size_t(local)];
        // Without a definition the length of the message is unknown, so nothing after it could be
        // found either.
        if (!layout.defined) {
            return damaged(FitReadResult::Damage::Malformed, messageStart);
        }
        // The one bounds check for the fields of a message: every offset in a layout plus its
        // field's size lies within layout.size, so the reads below need no check of their own.
        if (dataEnd - at < layout.size) {
            return damaged(FitReadResult::Damage::Truncated, dataEnd);
        }
        std::optional<quint32> compressedTime;
        if (compressed) {
            // Five bits of seconds that roll over relative to the last full timestamp.
            const quint32 offset = recordHeader & 0x1F;
            quint32 time = (lastTimestamp & ~quint32(0x1F)) + offset;
            // If the last time was 1022, its low five bits are 30 and the rest is 992. An offset
            // of 2 first gives 994, and as 2 is below 30 the counter has rolled over, so the time
            // is 1026, four seconds later.
            if (offset < (lastTimestamp & 0x1F)) {
                time += 0x20;
            }
            compressedTime = time;
            lastTimestamp = time;
        } else if (layout.timestamp >= 0) {
            // Done for every kind of message with a timestamp, since a compressed record may
            // follow one that is not a record.
            const quint32 time = uint32In(data + at + layout.timestamp, layout.bigEndian);
            if (time != invalidUint32) {
                lastTimestamp = time;
            }
        }
        // Other kinds of message only move the position forward.
        if (layout.globalNumber == recordMessage) {
            readRecord(layout, data + at, compressedTime);
        }
        at += layout.size;
    }
    if (!complete) {
        return damaged(FitReadResult::Damage::Truncated, size);
    }
    // The checksum covers the header and the data, from `start` up to the checksum itself. It can
    // only be compared at the end, when the fixes are already in the track, so a mismatch is noted
    // as damage and takes no fix back.
    if (littleUint16(data + dataEnd) != crc16(data + start, dataEnd - start)) {
        return damaged(FitReadResult::Damage::FileChecksum, dataEnd);
    }
    // Set on success only; it points at the place where a joined file may begin.
    next = dataEnd + checksumSize;
    return true;
}

// Starts just after the record header and, on success, leaves `at` on the next message. The layout
// is stored only when the whole definition has been read, so a damaged one changes nothing.
bool FitParser::readDefinition(quint8 header, std::size_t &at, std::size_t end)
{
    const std::size_t start = at - 1;
    // A reserved byte, the byte order, two bytes for the message number and the number of fields.
    constexpr std::size_t fixedPart = 5;
    if (end - at < fixedPart) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    const quint8 architecture = data[at + 1];
    if (architecture > 1) {
        return damaged(FitReadResult::Damage::Malformed, start);
    }
    MessageLayout layout;
    layout.defined = true;
    layout.bigEndian = architecture == 1;
    layout.globalNumber = uint16In(data + at + 2, layout.bigEndian);
    const std::size_t fields = data[at + 4];
    at += fixedPart;
    // Three bytes describe each field: number, size and base type. The type is not read, as number
    // and size are enough for the fields used here.
    if (end - at < fields * 3) {
        return damaged(FitReadResult::Damage::Truncated, end);
    }
    for (std::size_t i = 0; i < fields; ++i, at += 3) {
        const quint8 number = data[at];
        const quint8 fieldSize = data[at + 1];
        // The sum of the sizes so far. Time, latitude and longitude of 4 bytes and an altitude of
        // 2 give the offsets 0, 4, 8 and 12 and a size of 14.
        const int offset = int(layout.size);
        if (fieldSize == 4 && number == timestampField) {
            layout.timestamp = offset;
        } else if (fieldSize == 4 && number == positionLatField) {
            layout.latitude = offset;
        } else if (fieldSize == 4 && number == positionLongField) {
            layout.longitude = offset;
        } else if (fieldSize == 2 && number == altitudeField) {
            layout.altitude = offset;
        } else if (fieldSize == 4 && number == enhancedAltitudeField) {
            layout.enhancedAltitude = offset;
        }
        // Added for unused fields too, or every later offset would be wrong.
        layout.size += fieldSize;
    }
    // Developer fields follow the others in each data message; only their size matters here.
    if ((header & 0x20) != 0) {
        if (end - at < 1) {
            return damaged(FitReadResult::Damage::Truncated, end);
        }
        const std::size_t developerFields = data[at++];
        if (end - at < developerFields * 3) {
            return damaged(FitReadResult::Damage::Truncated, end);
        }
        for (std::size_t i = 0; i < developerFields; ++i, at += 3) {
            layout.size += data[at + 1];
        }
    }
    // Replaces the whole layout, since a local type may be defined anew in the middle of a file;
    // no offset of the old definition may remain.
    layouts[header & 0x0F] = layout;
    return true;
}

// Each record ends in exactly one count: without a time, without a position, or as a fix. The time
// is checked first, so a record that lacks both counts as one without a time.
void FitParser::readRecord(const MessageLayout &layout, const uchar *message,
                           std::optional<quint32> compressedTime)
{
    ++result.records;
    quint32 time = invalidUint32;
    if (compressedTime) {
        time = *compressedTime;
    } else if (layout.timestamp >= 0) {
        time = uint32In(message + layout.timestamp, layout.bigEndian);
    }
    if (time == invalidUint32 || time < firstAbsoluteTime) {
        ++result.recordsWithoutTime;
        return;
    }
    if (layout.latitude < 0 || layout.longitude < 0) {
        ++result.recordsWithoutPosition;
        return;
    }
    // The raw 32 bits are read as a signed number, which makes south and west negative.
    const auto semicircles = [&](int offset) {
        return qint32(uint32In(message + offset, layout.bigEndian));
    };
    const qint32 latitude = semicircles(layout.latitude);
    const qint32 longitude = semicircles(layout.longitude);
    // The full circle is spread over 32 bits, so 1073741824 semicircles are 90 degrees. Longitude
    // therefore cannot pass 180 degrees, and only latitude needs a range check below.
    constexpr double degreesPerSemicircle = 180.0 / 2147483648.0;
    const double latitudeDegrees = latitude * degreesPerSemicircle;
    const double longitudeDegrees = longitude * degreesPerSemicircle;
    if (latitude == invalidSint32 || longitude == invalidSint32 ||
        std::fabs(latitudeDegrees) > 90) {
        ++result.recordsWithoutPosition;
        return;
    }
    // Both altitudes are metres * 5 + 500.
    double altitude = std::nan("");
    // The 4-byte altitude comes first; the 2-byte one is used only when the first is absent or
    // marked invalid. With neither, the fix keeps NaN as its altitude.
    if (layout.enhancedAltitude >= 0) {
        const quint32 raw = uint32In(message + layout.enhancedAltitude, layout.bigEndian);
        if (raw != invalidUint32) {
            // A raw value of 3000 is 600 - 500 = 100 metres, and values below 2500 lie below sea
            // level.
            altitude = raw / 5.0 - 500;
        }
    }
    if (std::isnan(altitude) && layout.altitude >= 0) {
        const quint16 raw = uint16In(message + layout.altitude, layout.bigEndian);
        if (raw != invalidUint16) {
            altitude = raw / 5.0 - 500;
        }
    }
    // The epoch constant has 64 bits, so the sum and the milliseconds are computed without
    // overflow.
    track.add(
        Fix::at((fitEpochSeconds + time) * 1000, latitudeDegrees, longitudeDegrees, altitude));
    ++result.fixes;
}

} // namespace

// The size is compared first, so that a short buffer is not read past its end.
bool looksLikeFit(const uchar *data, std::size_t size)
{
    return size >= minHeaderSize &&
           (data[0] == minHeaderSize || data[0] == headerWithChecksumSize) && data[8] == '.' &&
           data[9] == 'F' && data[10] == 'I' && data[11] == 'T';
}

FitReadResult readFit(const uchar *data, std::size_t size, Track &track)
{
    FitReadResult result;
    FitParser parser(data, size, track, result);
    std::size_t at = 0;
    while (at < size) {
        // Asked only after a first file, so a damaged start is reported as damage, while unknown
        // bytes behind a complete file are counted as trailing.
        if (result.files > 0 && !looksLikeFit(data + at, size - at)) {
            result.trailingBytes = qint64(size - at);
            break;
        }
        std::size_t next = at;
        if (!parser.readFile(at, next)) {
            break;
        }
        at = next;
    }
    return result;
}

namespace {

// An empty name means that the bytes are not recognised as FIT.
QString recognizeFit(const QByteArray &start)
{
    return looksLikeFit(reinterpret_cast<const uchar *>(start.constData()),
                        std::size_t(start.size()))
               ? QStringLiteral("FIT")
               : QString();
}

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
    const QByteArray bytes = source.wholeFile();
    // A record with a time and a position takes at least 13 bytes.
    track.reserve(std::size_t(qMin<qint64>(bytes.size() / 13, maxReservedFixes)));
    const FitReadResult read = readFit(reinterpret_cast<const uchar *>(bytes.constData()),
                                       std::size_t(bytes.size()), track);
    SkipLog &skips = source.skipLog();
    skips.skipCounted(QStringLiteral("record without a time"), read.recordsWithoutTime);
    skips.skipCounted(QStringLiteral("record without a position"), read.recordsWithoutPosition);
    GpsReadResult result;
    if (read.damage != FitReadResult::Damage::None) {
        result = GpsReadResult::damaged(damageWords(read.damage), read.damageOffset, true);
    }
    // Set after the damage, because the assignment above replaces the whole result.
    result.skippedBytes = read.trailingBytes;
    return result;
}

} // namespace

const GpsFormat fitFormat{GpsFormat::Content::Binary, false, recognizeFit, readFitFormat};
