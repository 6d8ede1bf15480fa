#include "timeparse.h"

#include "numbertext.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint64 msPerDay = 86400000;
// Below this an epoch number is seconds (up to year 5138), above it milliseconds.
constexpr double epochMillisecondsFrom = 1e11;
// 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999Z: the years a time can be written in.
constexpr TimeMs earliestTimeMs = -62135596800000;
constexpr TimeMs latestTimeMs = 253402300799999;
// The widest time offset: about 317 years.
constexpr double maxOffsetSeconds = 1e10;

// A small cursor over the bytes of one field.
class Scanner {
public:
    explicit Scanner(const QByteArray &text) : text(text) {}

    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text.at(pos); }
    // `word` in any case.
    bool takeWord(const char *word)
    {
        int at = pos;
        for (; *word != '\0'; ++word, ++at) {
            const char c = at < text.size() ? text.at(at) : '\0';
            if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != *word) {
                return false;
            }
        }
        pos = at;
        return true;
    }
    bool take(char c)
    {
        if (peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Exactly `count` digits.
    bool digits(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
            ++pos;
        }
        return true;
    }
    // A fraction after the decimal point, as milliseconds (digits beyond the third ignored).
    int fractionMs()
    {
        int ms = 0;
        int scale = 100;
        while (peek() >= '0' && peek() <= '9') {
            ms += (peek() - '0') * scale;
            scale /= 10;
            ++pos;
        }
        return ms;
    }
    void skipSpaces()
    {
        while (peek() == ' ') {
            ++pos;
        }
    }

private:
    const QByteArray &text;
    int pos = 0;
};

std::optional<int> zoneAt(Scanner &scan)
{
    // "UTC" is how the converter writes times in its messages.
    if (scan.takeWord("UTC") || scan.takeWord("GMT") || scan.take('Z') || scan.take('z')) {
        return 0;
    }
    int sign = 0;
    if (scan.take('+')) {
        sign = 1;
    } else if (scan.take('-')) {
        sign = -1;
    } else {
        return std::nullopt;
    }
    int hours = 0;
    int minutes = 0;
    if (!scan.digits(2, hours)) {
        return std::nullopt;
    }
    if (!scan.atEnd()) {
        scan.take(':');
        if (!scan.digits(2, minutes)) {
            return std::nullopt;
        }
    }
    if (hours > 14 || minutes > 59) {
        return std::nullopt;
    }
    return sign * (hours * 60 + minutes);
}

std::optional<TimeMs> parseEpoch(const QByteArray &text)
{
    const std::optional<double> value = parseDecimal({text.constData(), std::size_t(text.size())});
    if (!value || *value < 0) {
        return std::nullopt;
    }
    const double ms = *value >= epochMillisecondsFrom ? *value : *value * 1000.0;
    if (ms > double(latestTimeMs)) {
        return std::nullopt;
    }
    return TimeMs(std::llround(ms));
}

} // namespace

bool isValidDate(int year, int month, int day)
{
    static constexpr std::array<int, 12> daysIn = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= daysIn[std::size_t(month - 1)] + (month == 2 && leap ? 1 : 0);
}

// Howard Hinnant's days_from_civil.
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<int> parseZoneOffset(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.compare("UTC", Qt::CaseInsensitive) == 0 ||
        trimmed.compare("GMT", Qt::CaseInsensitive) == 0) {
        return 0;
    }
    Scanner scan(trimmed);
    const std::optional<int> zone = zoneAt(scan);
    return zone && scan.atEnd() ? zone : std::nullopt;
}

std::optional<TimeMs> parseTimestamp(const QByteArray &text, int defaultOffsetMinutes)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (trimmed.size() < 10 || (trimmed.at(4) != '-' && trimmed.at(4) != '/')) {
        return parseEpoch(trimmed);
    }
    Scanner scan(trimmed);
    int year = 0;
    int month = 0;
    int day = 0;
    const char dateSeparator = trimmed.at(4);
    if (!scan.digits(4, year) || !scan.take(dateSeparator) || !scan.digits(2, month) ||
        !scan.take(dateSeparator) || !scan.digits(2, day) || !isValidDate(year, month, day)) {
        return std::nullopt;
    }
    if (!scan.take('T') && !scan.take('t') && !scan.take(' ')) {
        return std::nullopt;
    }
    scan.skipSpaces();
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!scan.digits(2, hour) || !scan.take(':') || !scan.digits(2, minute)) {
        return std::nullopt;
    }
    if (scan.take(':') && !scan.digits(2, second)) {
        return std::nullopt;
    }
    int ms = 0;
    if (scan.take('.') || scan.take(',')) {
        ms = scan.fractionMs();
    }
    // A leap second is taken as the last moment of its minute.
    if (hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    second = qMin(second, 59);
    scan.skipSpaces();
    int offset = defaultOffsetMinutes;
    if (!scan.atEnd()) {
        const std::optional<int> zone = zoneAt(scan);
        if (!zone || !scan.atEnd()) {
            return std::nullopt;
        }
        offset = *zone;
    }
    const qint64 days = daysFromCivil(year, month, day);
    const TimeMs time =
        days * msPerDay + ((hour * 60 + minute - offset) * 60 + second) * 1000LL + ms;
    // A zone offset can carry a time across the first or the last year.
    return isWritableTime(time) ? std::optional<TimeMs>(time) : std::nullopt;
}

bool isWritableTime(TimeMs time)
{
    return time >= earliestTimeMs && time <= latestTimeMs;
}

std::optional<TimeMs> parseDuration(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    const bool negative = trimmed.startsWith('-');
    double seconds = 0;
    if (trimmed.contains(':')) {
        const QList<QByteArray> parts =
            trimmed.mid(negative || trimmed.startsWith('+') ? 1 : 0).split(':');
        const auto whole = [](const QByteArray &part) {
            return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
        };
        if (parts.size() != 3 || !whole(parts[0]) || !whole(parts[1]) || parts[0].size() > 9) {
            return std::nullopt;
        }
        const std::optional<double> second =
            parseDecimal({parts[2].constData(), std::size_t(parts[2].size())});
        const int minutes = parts[1].toInt();
        if (!second || *second < 0 || *second >= 60 || parts[2].startsWith('+') || minutes > 59) {
            return std::nullopt;
        }
        seconds = parts[0].toDouble() * 3600 + minutes * 60 + *second;
        seconds = negative ? -seconds : seconds;
    } else {
        const std::optional<double> value =
            parseDecimal({trimmed.constData(), std::size_t(trimmed.size())});
        if (!value) {
            return std::nullopt;
        }
        seconds = *value;
    }
    if (std::fabs(seconds) > maxOffsetSeconds) {
        return std::nullopt;
    }
    return TimeMs(std::llround(seconds * 1000));
}

namespace {

struct CivilTime {
    int year, month, day, hour, minute, second, ms;
};

// Howard Hinnant's civil_from_days.
CivilTime civilFromTime(TimeMs time)
{
    qint64 days = time / msPerDay;
    qint64 msOfDay = time % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    const int seconds = int(msOfDay / 1000);
    return {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60, int(msOfDay % 1000)};
}

void putDigits(char *&at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    at += count;
}

// "YYYY-MM-DD hh:mm:ss[.mmm]" and the suffix, formatted by hand: the KMZ holds one per reading.
QString dateAndTime(const CivilTime &c, char separator, const char *suffix)
{
    std::array<char, 48> buffer{};
    char *text = buffer.data();
    char *at = text;
    putDigits(at, c.year, 4);
    *at++ = '-';
    putDigits(at, c.month, 2);
    *at++ = '-';
    putDigits(at, c.day, 2);
    *at++ = separator;
    putDigits(at, c.hour, 2);
    *at++ = ':';
    putDigits(at, c.minute, 2);
    *at++ = ':';
    putDigits(at, c.second, 2);
    if (c.ms != 0) {
        *at++ = '.';
        putDigits(at, c.ms, 3);
    }
    while (*suffix != '\0') {
        *at++ = *suffix++;
    }
    return QString::fromLatin1(text, int(at - text));
}

} // namespace

QString formatIsoUtc(TimeMs time)
{
    return dateAndTime(civilFromTime(time), 'T', "Z");
}

QString formatReadableUtc(TimeMs time)
{
    return dateAndTime(civilFromTime(time), ' ', " UTC");
}
