/*
 * Reads the pieces of XML GPS logs: the root element that tells the format, the text of an
 * element, and the times and numbers in it. Text is copied from the stream reader into a byte
 * buffer that the caller passes in again and again, by readElementBytes or toLatin1Into, and
 * parseXmlDateTime and parseXmlNumber then work on such bytes without copying them. Both trim
 * blanks first and refuse text they can't read to its end.
 */
#include "xmlgps.h"

#include <charconv>
#include <cmath>

namespace {

constexpr qint64 msPerDay = 86400000;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Exactly `count` digits at data[at].
bool digitsAt(const char *data, int size, int at, int count, int &value)
{
    // Text that is too short fails here, before a byte past its end is read.
    if (at + count > size) {
        return false;
    }
    value = 0;
    for (int i = at; i < at + count; ++i) {
        if (data[i] < '0' || data[i] > '9') {
            return false;
        }
        value = value * 10 + (data[i] - '0');
    }
    return true;
}

} // namespace

XmlRoot xmlRootOf(const QByteArray &start)
{
    XmlRoot root;
    // Parses just as far as the first start tag, so the beginning of a file is enough. If the data
    // ends or breaks before that tag, the fields stay empty.
    QXmlStreamReader xml(start);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            root.name = xml.name().toString();
            root.namespaceUri = xml.namespaceUri().toString();
            root.version = xml.attributes().value(QLatin1String("version")).toString();
            break;
        }
    }
    return root;
}

std::optional<TimeMs> parseXmlDateTime(const char *data, int size)
{
    while (size > 0 && isBlank(data[0])) {
        ++data;
        --size;
    }
    while (size > 0 && isBlank(data[size - 1])) {
        --size;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The order matters: the length test stands before the direct looks at data[4] to data[16],
    // and "2026-06-03T10:00:05" is exactly 19 long. The date is checked once its three parts are
    // read.
    if (!digitsAt(data, size, 0, 4, year) || size < 19 || data[4] != '-' ||
        !digitsAt(data, size, 5, 2, month) || data[7] != '-' || !digitsAt(data, size, 8, 2, day) ||
        (data[10] != 'T' && data[10] != 't') || !digitsAt(data, size, 11, 2, hour) ||
        data[13] != ':' || !digitsAt(data, size, 14, 2, minute) || data[16] != ':' ||
        !digitsAt(data, size, 17, 2, second) || !isValidDate(year, month, day) || hour > 24 ||
        minute > 59 || second > 60 || (hour == 24 && (minute != 0 || second != 0))) {
        return std::nullopt;
    }
    int at = 19;
    int ms = 0;
    if (at < size && data[at] == '.') {
        ++at;
        int scale = 100;
        const int first = at;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
            ms += (data[at] - '0') * scale;
            scale /= 10;
        }
        // A point needs one to nine digits after it. Those past the third are passed over, as the
        // scale has reached 0 by then.
        if (at == first || at - first > 9) {
            return std::nullopt;
        }
    }
    // Stays 0 when no zone follows, so such a time is taken as UTC.
    int offsetMinutes = 0;
    if (at < size && (data[at] == 'Z' || data[at] == 'z')) {
        ++at;
    } else if (at < size && (data[at] == '+' || data[at] == '-')) {
        int zoneHours = 0;
        int zoneMinutes = 0;
        if (!digitsAt(data, size, at + 1, 2, zoneHours) || at + 3 >= size || data[at + 3] != ':' ||
            !digitsAt(data, size, at + 4, 2, zoneMinutes) || zoneHours > 14 || zoneMinutes > 59) {
            return std::nullopt;
        }
        offsetMinutes = (zoneHours * 60 + zoneMinutes) * (data[at] == '-' ? -1 : 1);
        // Steps over the sign, two digits, the colon and two digits; anything after them fails the
        // check below.
        at += 6;
    }
    if (at != size) {
        return std::nullopt;
    }
    // A leap second is read as the last moment of its minute.
    const int seconds = qMin(second, 59);
    // In a leap second the written fraction is dropped: both 23:59:60 and 23:59:60.5 become
    // 23:59:59.999.
    const int extraMs = second == 60 ? 999 : ms;
    return daysFromCivil(year, month, day) * msPerDay +
           ((hour * 60 + minute - offsetMinutes) * 60 + seconds) * TimeMs{1000} + extraMs;
}

std::optional<double> parseXmlNumber(const char *data, int size)
{
    while (size > 0 && isBlank(data[0])) {
        ++data;
        --size;
    }
    while (size > 0 && isBlank(data[size - 1])) {
        --size;
    }
    // std::from_chars does not accept a leading plus, so it is skipped here.
    if (size > 0 && data[0] == '+') {
        ++data;
        --size;
    }
    if (size > longestXmlValue) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(data, data + size, value);
    // The number must reach the end of the text, so "12.5m" is refused. std::from_chars also reads
    // "inf" and "nan", which the last test turns away.
    if (size == 0 || error != std::errc() || end != data + size || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

void appendAscii(const QStringRef &text, QByteArray &buffer)
{
    // A reserved buffer keeps its memory when it shrinks.
    if (buffer.capacity() < 64) {
        buffer.reserve(64);
    }
    const int at = buffer.size();
    buffer.resize(at + text.size());
    const QChar *in = text.constData();
    char *out = buffer.data() + at;
    for (int i = 0; i < text.size(); ++i) {
        // One byte for each UTF-16 unit keeps the sizes equal; anything outside ASCII becomes '?',
        // which no number or time contains, so parsing it fails.
        out[i] = in[i].unicode() < 0x80 ? char(in[i].unicode()) : '?';
    }
}

} // namespace

void toLatin1Into(const QStringRef &text, QByteArray &buffer)
{
    buffer.resize(0);
    appendAscii(text, buffer);
}

// Expects the reader on the element's start tag and leaves it on the matching end tag. Text inside
// child elements is skipped: "12", a child holding "3", then "4" gives "124". If the XML breaks
// off, the loop ends with the text read so far, and the reader's error state is what tells the
// caller.
void readElementBytes(QXmlStreamReader &xml, QByteArray &buffer)
{
    buffer.resize(0);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 0) {
                // Appended, because the reader may deliver one text in several pieces, for example
                // around a comment.
                appendAscii(xml.text(), buffer);
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // Compared before it is lowered: at depth 0 this is the end of the element itself,
            // otherwise that of a child.
            if (depth-- == 0) {
                return;
            }
            break;
        default:
            break;
        }
    }
}

GpsReadResult xmlDamage(const QXmlStreamReader &xml)
{
    return GpsReadResult::damaged(xml.errorString(), xml.lineNumber());
}
