#include "xmlgps.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 msPerDay = 86400000;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Exactly `count` digits at data[at].
bool digitsAt(const char *data, int size, int at, int count, int &value)
{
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

namespace {

// Reads the markup before the root element and the root's tag, byte by byte.
class PrologScanner {
public:
    explicit PrologScanner(const QByteArray &bytes) : data(bytes.constData()), size(bytes.size())
    {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            at = 3;
        }
    }

    XmlRoot root()
    {
        for (;;) {
            skipBlanks();
            if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<!")) {
                skipDeclaration();
            } else if (startsWith("<")) {
                return rootTag();
            } else {
                return {};
            }
            if (at > size) {
                return {};
            }
        }
    }

private:
    bool startsWith(const char *text) const
    {
        const int length = int(std::strlen(text));
        return at + length <= size && std::memcmp(data + at, text, std::size_t(length)) == 0;
    }
    void skipBlanks()
    {
        while (at < size && isBlank(data[at])) {
            ++at;
        }
    }
    void skipPast(const char *text)
    {
        const QByteArray rest = QByteArray::fromRawData(data + at, size - at);
        const int found = rest.indexOf(text);
        at = found < 0 ? size + 1 : at + found + int(std::strlen(text));
    }
    // A DOCTYPE, with its internal subset in brackets.
    void skipDeclaration()
    {
        int brackets = 0;
        char quote = 0;
        for (at += 2; at < size; ++at) {
            const char c = data[at];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++at;
                return;
            }
        }
        at = size + 1;
    }
    static bool endsName(char c) { return isBlank(c) || c == '/' || c == '>' || c == '='; }
    QByteArray name()
    {
        const int from = at;
        while (at < size && !endsName(data[at])) {
            ++at;
        }
        return {data + from, at - from};
    }
    XmlRoot rootTag()
    {
        ++at;
        const QByteArray qualified = name();
        if (qualified.isEmpty() || at >= size) {
            return {};
        }
        const int colon = qualified.indexOf(':');
        const QByteArray prefix = colon < 0 ? QByteArray() : qualified.left(colon);
        XmlRoot root;
        root.name = QString::fromUtf8(qualified.mid(colon + 1));
        const QByteArray namespaceAttribute = prefix.isEmpty() ? "xmlns" : "xmlns:" + prefix;
        // The attributes as far as the start holds them.
        for (;;) {
            skipBlanks();
            if (at >= size || data[at] == '>' || data[at] == '/') {
                break;
            }
            const QByteArray attribute = name();
            skipBlanks();
            if (at >= size || data[at] != '=') {
                break;
            }
            ++at;
            skipBlanks();
            if (at >= size || (data[at] != '"' && data[at] != '\'')) {
                break;
            }
            const char quote = data[at++];
            const int from = at;
            while (at < size && data[at] != quote) {
                ++at;
            }
            if (at >= size) {
                break;
            }
            const QString value = QString::fromUtf8(data + from, at - from);
            ++at;
            if (attribute == namespaceAttribute) {
                root.namespaceUri = value;
            } else if (attribute == "version") {
                root.version = value;
            }
        }
        return root;
    }

    const char *data;
    int size;
    int at = 0;
};

} // namespace

XmlRoot xmlRootOf(const QByteArray &start)
{
    return PrologScanner(start).root();
}

bool isUtf16Xml(const QByteArray &start)
{
    QByteArray bytes = start.left(512);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        bytes.remove(0, 2);
    }
    // Blanks, then '<', each in two bytes: one of them NUL.
    int at = 0;
    while (at + 1 < bytes.size()) {
        const char first = bytes[at];
        const char second = bytes[at + 1];
        const char c = first == 0 ? second : second == 0 ? first : char(1);
        if (c == '<') {
            return true;
        }
        if (!isBlank(c)) {
            return false;
        }
        at += 2;
    }
    return false;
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
        if (at == first || at - first > 9) {
            return std::nullopt;
        }
    }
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
        at += 6;
    }
    if (at != size) {
        return std::nullopt;
    }
    // A leap second is read as the last moment of its minute.
    const int seconds = qMin(second, 59);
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
    if (size > 0 && data[0] == '+') {
        ++data;
        --size;
    }
    if (size > longestXmlValue) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(data, data + size, value);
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
        out[i] = in[i].unicode() < 0x80 ? char(in[i].unicode()) : '?';
    }
}

} // namespace

void toLatin1Into(const QStringRef &text, QByteArray &buffer)
{
    buffer.resize(0);
    appendAscii(text, buffer);
}

void readElementBytes(QXmlStreamReader &xml, QByteArray &buffer)
{
    buffer.resize(0);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 0) {
                appendAscii(xml.text(), buffer);
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0) {
                return;
            }
            break;
        default:
            break;
        }
    }
}

void reportSkips(const ScannedSkips &skips, GpsSource &source)
{
    for (const ScannedSkips::Example &skip : skips.firstOnes()) {
        source.skip(skip.lineNumber, QString::fromLatin1(skip.reason));
    }
    for (const auto &[reason, times] : skips.others()) {
        source.skipLog().skipCounted(QString::fromLatin1(reason), times);
    }
}

GpsReadResult xmlEnding(const QXmlStreamReader &xml, const XmlGuard &guard)
{
    switch (guard.limitHit()) {
    case XmlGuard::Limit::Token:
        return GpsReadResult::stopped(GpsReadResult::Status::XmlTokenTooLong, guard.limitLine());
    case XmlGuard::Limit::Nesting:
        return GpsReadResult::stopped(GpsReadResult::Status::XmlTooDeep, guard.limitLine());
    case XmlGuard::Limit::None:
        break;
    }
    if (xml.hasError()) {
        return GpsReadResult::damaged(xml.errorString(), xml.lineNumber());
    }
    return {};
}
