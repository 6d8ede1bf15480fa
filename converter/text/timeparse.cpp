// SPDX-License-Identifier: GPL-3.0-or-later

#include "timeparse.h"

#include "datazone.h"
#include "numbertext.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Below this an epoch number is seconds (up to year 5138), above it milliseconds.
constexpr double epochMillisecondsFrom = 1e11;
// 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999Z: the years a time can be written in.
constexpr TimeMs earliestTimeMs = -62135596800000;
// Both bounds are themselves allowed. parseEpoch() tests only this one, as it has already turned
// down negative numbers.
constexpr TimeMs latestTimeMs = 253402300799999;
// The widest time offset: about 317 years.
constexpr double maxOffsetSeconds = 1e10;
// The widest zone offset in hours: UTC+14 is the furthest any place keeps.
constexpr int maxZoneHours = 14;

// A small cursor over the bytes of one field.
class Cursor {
public:
    // Holds a view and no copy, so the bytes must outlive the cursor.
    explicit Cursor(std::string_view text) : text(text) {}

    bool atEnd() const { return pos >= text.size(); }
    std::size_t position() const { return pos; }
    void moveTo(std::size_t position) { pos = position; }
    // The '\0' at the end matches no digit, letter or separator, so callers can test the next
    // character without asking atEnd() first.
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    // `word` (in capitals) in any case.
    bool takeWord(std::string_view word)
    {
        std::size_t at = pos;
        for (const char letter : word) {
            const char c = at < text.size() ? text[at] : '\0';
            if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != letter) {
                return false;
            }
            ++at;
        }
        // Moved only when the whole word matched. After a failure the cursor stands where it was,
        // so another word can be tried at the same place.
        pos = at;
        return true;
    }
    // One to `most` digits: how many there were, 0 when none.
    int number(int most, int &value)
    {
        value = 0;
        int count = 0;
        // Digits beyond `most` are left for the next step to trip over. The callers ask for at
        // most 8, so the value fits an int.
        for (char c = peek(); count < most && c >= '0' && c <= '9'; c = peek()) {
            value = value * 10 + (c - '0');
            ++pos;
            ++count;
        }
        return count;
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
        // Unlike takeWord(), a failure leaves the cursor after the digits already taken; the
        // callers give up on the text then.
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
    // The digits of a fraction after its point, at least one: the milliseconds (digits past
    // the third cut off), and whether all of them are zeros.
    bool fraction(int &ms, bool &zero)
    {
        ms = 0;
        zero = true;
        int scale = 100;
        const std::size_t first = pos;
        for (char c = peek(); c >= '0' && c <= '9'; c = peek()) {
            // For "1239" this adds 100, 20 and 3; the scale is then 0, so the 9 adds nothing.
            ms += (c - '0') * scale;
            scale /= 10;
            // Digits past the third still count here: "0004" gives 0 ms but is not zero, which
            // keeps 24:00:00.0004 from passing as the end of a day.
            zero = zero && c == '0';
            ++pos;
        }
        return pos > first;
    }
    void skipSpaces()
    {
        while (peek() == ' ') {
            ++pos;
        }
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

// A zone in minutes east of UTC.
std::optional<int> zoneAt(Cursor &scan, DateTimeForm form)
{
    // The Log form also takes "UTC", "GMT", "+hhmm" and "+hh"; the other form takes only Z and
    // "+hh:mm", with either sign.
    const bool log = form == DateTimeForm::Log;
    // "UTC" is how the converter writes times in its messages.
    if (scan.take('Z') || scan.take('z') ||
        (log && (scan.takeWord("UTC") || scan.takeWord("GMT")))) {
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
    // "+hh:mm"; logs also write "+hhmm" and "+hh".
    const bool hoursOnly = log && scan.atEnd();
    // "+0200" has no colon, which only the Log form lets pass; a zone that goes on after the hours
    // must then have two digits of minutes.
    if (!hoursOnly && ((!scan.take(':') && !log) || !scan.digits(2, minutes))) {
        return std::nullopt;
    }
    if (hours > maxZoneHours || minutes > 59) {
        return std::nullopt;
    }
    // The sign covers the minutes too: "-05:30" is -(5 * 60 + 30) = -330.
    return sign * (hours * 60 + minutes);
}

std::optional<TimeMs> parseEpoch(const QByteArray &text)
{
    const std::optional<double> value = parseDecimal({text.constData(), std::size_t(text.size())});
    // Negative numbers are refused, so a time before 1970 cannot be given as an epoch number.
    if (!value || *value < 0) {
        return std::nullopt;
    }
    // 1700000000 is below the limit and becomes 1700000000000; that number itself is above it and
    // stays as it is.
    const double ms = *value >= epochMillisecondsFrom ? *value : *value * 1000.0;
    // Tested before the rounding, so that llround() gets a number that fits.
    if (ms > double(latestTimeMs)) {
        return std::nullopt;
    }
    return TimeMs(std::llround(ms));
}

// The date that starts a timestamp, as far as it is written.
struct DateFields {
    // None means a time of day alone, whose day must come from the rules. Whole has year, month
    // and day set, though not yet checked against the calendar. NeedsOrder has the year and the
    // two numbers below.
    enum class Kind { None, Whole, NeedsOrder } kind = Kind::None;
    int year = 0;
    int month = 0;
    int day = 0;
    // Of a date that needs an order: its first two numbers as written.
    int first = 0;
    int second = 0;
    // Set for a date of eight digits in a row; only after such a date may the time also be written
    // without colons.
    bool compact = false;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A month by its English name or the first three letters of it; 0 when there is none.
int monthNamed(Cursor &scan)
{
    static constexpr std::array<std::string_view, 12> names = {
        "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The full name goes first: if "JUN" were tried before "JUNE", the E left over would make
        // the month fail below.
        if (scan.takeWord(names[i]) || scan.takeWord(names[i].substr(0, 3))) {
            // A letter right after the match means some other word: "Sept" matches SEP, and the t
            // turns it down.
            return isLetter(scan.peek()) ? 0 : int(i) + 1;
        }
    }
    return 0;
}

// The date at the start of `scan`, if one is there: false when the text starts as a date but
// is none. A time of day alone leaves the kind None and the cursor where it was.
bool readDate(Cursor &scan, DateFields &date)
{
    const std::size_t start = scan.position();
    int first = 0;
    const int firstDigits = scan.number(8, first);
    // "10:15:05" reads 10 and then meets a colon, so it is a time of day. A text without a leading
    // digit also passes here and fails later, where the time is read.
    if (firstDigits == 0 || scan.peek() == ':') {
        scan.moveTo(start);
        return true;
    }
    if (firstDigits == 8) {
        // 20260603 / 10000 is 2026, 20260603 / 100 % 100 is 6 and 20260603 % 100 is 3.
        date = {DateFields::Kind::Whole, first / 10000, first / 100 % 100, first % 100, 0, 0, true};
        // A time has to follow, so eight digits alone, or a ninth digit, are no compact date.
        return scan.peek() == ' ' || scan.peek() == 'T' || scan.peek() == 't';
    }
    const char separator = scan.peek();
    if (separator != '.' && separator != '/' && separator != '-' && separator != ' ') {
        return false;
    }
    scan.take(separator);
    // "03-Jun-2026" or "3 Jun 2026": the name shows which part is the month, so no order is
    // needed. The year must have four digits.
    if (isLetter(scan.peek())) {
        const int month = monthNamed(scan);
        int year = 0;
        if (month == 0 || firstDigits > 2 || (!scan.take(separator) && !scan.take(' ')) ||
            scan.number(4, year) != 4) {
            return false;
        }
        date = {DateFields::Kind::Whole, year, month, first, 0, 0, false};
        return true;
    }
    int second = 0;
    int third = 0;
    // A space separates only dates with a month name; between numbers the same separator must
    // stand in both places.
    if (separator == ' ' || scan.number(2, second) == 0 || !scan.take(separator)) {
        return false;
    }
    const int thirdDigits = scan.number(4, third);
    // The year is first, as in "2026.06.03": the four digits leave no doubt about the order.
    if (firstDigits == 4 && thirdDigits >= 1 && thirdDigits <= 2) {
        date = {DateFields::Kind::Whole, first, second, third, 0, 0, false};
    } else if (firstDigits > 2 || thirdDigits != 4) {
        return false;
    } else if (separator == '.') {
        // With points the day is taken to be first: "03.06.2026" is 3 June.
        date = {DateFields::Kind::Whole, third, second, first, 0, 0, false};
    } else {
        // "03/06/2026" may be 3 June or March 6, so both numbers are kept as written for the
        // caller to settle.
        date = {DateFields::Kind::NeedsOrder, third, 0, 0, first, second, false};
    }
    return true;
}

// What the first two numbers of a date that needs an order tell of it by themselves.
DateOrder orderShown(const DateFields &date)
{
    // 25/12 can only have the day first and 12/25 only the month first; 03/06 shows nothing. When
    // both numbers are above 12 the answer is DayFirst, and isValidDate() then refuses the month.
    if (date.first > 12) {
        return DateOrder::DayFirst;
    }
    return date.second > 12 ? DateOrder::MonthFirst : DateOrder::Unknown;
}

// Whether the fields make a time of day, with 24:00:00 ending the day (xsd:dateTime and ISO
// 8601 allow it, and it counts on as the next day's midnight); a leap second becomes the last
// moment of its minute, so that the fixes around it stay in order.
bool settleClock(int hour, int minute, int &second, int &ms, bool zeroFraction)
{
    // Hour 24 is let through unchanged: 24 hours added to the day's start give the next midnight
    // without any special step.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && zeroFraction;
    if ((hour > 23 && !endOfDay) || minute > 59 || second > 60) {
        return false;
    }
    // Any fraction is dropped here: 23:59:60.5 becomes 23:59:59.999. This is done for every
    // minute, not only the last of a day.
    if (second == 60) {
        second = 59;
        ms = 999;
    }
    return true;
}

// The forms beyond the Log form's: see parseTimestamp().
std::optional<TimeMs> parseLocalForms(std::string_view text, const TimestampRules &rules,
                                      LocalTimes &zone)
{
    Cursor scan(text);
    DateFields date;
    if (!readDate(scan, date)) {
        return std::nullopt;
    }
    if (date.kind == DateFields::Kind::NeedsOrder) {
        // An order given by the rules wins over what the numbers show. If the two disagree, as
        // with 03/25 and the day first, the month becomes 25 and the date is refused.
        DateOrder order = rules.order;
        if (order == DateOrder::Unknown) {
            order = orderShown(date);
        }
        if (order == DateOrder::DayFirst) {
            date.day = date.first;
            date.month = date.second;
        } else if (order == DateOrder::MonthFirst) {
            date.month = date.first;
            date.day = date.second;
        } else {
            // The order is still unknown, and no guess is made: a wrong one would give a valid but
            // false date.
            return std::nullopt;
        }
    }
    qint64 days = 0;
    if (date.kind == DateFields::Kind::None) {
        // A time of day alone can be placed only when the caller names its day, counted from
        // 1970-01-01 as daysFromCivil() counts.
        if (!rules.day) {
            return std::nullopt;
        }
        days = *rules.day;
    } else {
        if (!isValidDate(date.year, date.month, date.day)) {
            return std::nullopt;
        }
        if (!scan.take('T') && !scan.take('t') && !scan.take(' ')) {
            return std::nullopt;
        }
        scan.skipSpaces();
        days = daysFromCivil(date.year, date.month, date.day);
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    bool zeroFraction = true;
    bool seconds = true;
    const std::size_t timeStart = scan.position();
    int hhmmss = 0;
    // Up to seven digits are asked for so that a seventh is noticed; with a limit of six, the
    // start of a longer number would pass as hhmmss.
    if (date.compact && scan.number(7, hhmmss) == 6) {
        hour = hhmmss / 10000;
        minute = hhmmss / 100 % 100;
        second = hhmmss % 100;
    } else {
        // The attempt above may have read the hour of "10:15:05" already, so the cursor goes back
        // before the form with colons is tried.
        scan.moveTo(timeStart);
        if (scan.number(2, hour) == 0 || !scan.take(':') || !scan.digits(2, minute)) {
            return std::nullopt;
        }
        seconds = scan.take(':');
        if (seconds && !scan.digits(2, second)) {
            return std::nullopt;
        }
    }
    // A fraction of a second, never of a minute.
    if (scan.peek() == '.' || scan.peek() == ',') {
        // `seconds` is still true after a compact time, so "101505.250" is accepted while
        // "10:15.5" is not.
        if (!seconds || !(scan.take('.') || scan.take(',')) || !scan.fraction(ms, zeroFraction)) {
            return std::nullopt;
        }
    }
    scan.skipSpaces();
    const bool am = scan.takeWord("AM");
    const bool pm = !am && scan.takeWord("PM");
    if (am || pm) {
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        // 12 counts as 0 on this clock: 12 AM is 0, 12 PM is 0 + 12 = 12 and 3 PM is 15.
        hour = hour % 12 + (pm ? 12 : 0);
        scan.skipSpaces();
    }
    // Must come after the AM and PM step, since it checks the hour on the 24-hour clock.
    if (!settleClock(hour, minute, second, ms, zeroFraction)) {
        return std::nullopt;
    }
    const TimeMs local = days * msPerDay + ((hour * 60 + minute) * 60 + second) * TimeMs{1000} + ms;
    TimeMs time = 0;
    if (scan.atEnd()) {
        time = zone.toUtc(local);
    } else {
        const std::optional<int> written = zoneAt(scan, DateTimeForm::Log);
        // Whatever is left after the zone makes the whole text invalid; it is not quietly ignored.
        if (!written || !scan.atEnd()) {
            return std::nullopt;
        }
        // East of UTC is ahead of it, so the offset is taken off: 10:15 at +02:00 is 08:15 UTC.
        time = local - *written * TimeMs{60'000};
    }
    return isWritableTime(time) ? std::optional<TimeMs>(time) : std::nullopt;
}

} // namespace

bool isValidDate(int year, int month, int day)
{
    static constexpr std::array<int, 12> daysIn = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also keeps the index into daysIn within its twelve entries.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    // 2000 is a leap year by the 400 rule; 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= daysIn[std::size_t(month - 1)] + (month == 2 && leap ? 1 : 0);
}

// Howard Hinnant's days_from_civil.
qint64 daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so that the leap day is the last of its year. For 1970-01-01
    // the year becomes 1969, the era 4, the year of the era 369, the day of the year 306 and the
    // day of the era 135080; 4 * 146097 + 135080 - 719468 = 0. The date must be valid already, as
    // nothing is checked here.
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
    Cursor scan({trimmed.constData(), std::size_t(trimmed.size())});
    const std::optional<int> zone = zoneAt(scan, DateTimeForm::Log);
    // The zone must be the whole text: "+02:00" gives 120, while "+02:00 x" gives nothing.
    return zone && scan.atEnd() ? zone : std::nullopt;
}

std::optional<TimeMs> parseDateTime(std::string_view text, DateTimeForm form,
                                    int defaultOffsetMinutes)
{
    LocalTimes zone(DataZone::fixedOffset(defaultOffsetMinutes));
    return parseDateTime(text, form, zone);
}

std::optional<TimeMs> parseDateTime(std::string_view text, DateTimeForm form, LocalTimes &zone)
{
    const bool log = form == DateTimeForm::Log;
    Cursor scan(text);
    // Chosen once from the fifth character and then required in both places, so "2026/06-03" is
    // refused.
    const char dateSeparator = log && text.size() > 4 && text[4] == '/' ? '/' : '-';
    int year = 0;
    int month = 0;
    int day = 0;
    if (!scan.digits(4, year) || !scan.take(dateSeparator) || !scan.digits(2, month) ||
        !scan.take(dateSeparator) || !scan.digits(2, day) || !isValidDate(year, month, day)) {
        return std::nullopt;
    }
    if (!scan.take('T') && !scan.take('t') && !(log && scan.take(' '))) {
        return std::nullopt;
    }
    if (log) {
        scan.skipSpaces();
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
    bool zeroFraction = true;
    if (!scan.digits(2, hour) || !scan.take(':') || !scan.digits(2, minute)) {
        return std::nullopt;
    }
    if (scan.take(':')) {
        if (!scan.digits(2, second)) {
            return std::nullopt;
        }
        if ((scan.take('.') || (log && scan.take(','))) && !scan.fraction(ms, zeroFraction)) {
            return std::nullopt;
        }
    } else if (!log) {
        // Only the Log form may leave out the seconds.
        return std::nullopt;
    }
    if (!settleClock(hour, minute, second, ms, zeroFraction)) {
        return std::nullopt;
    }
    if (log) {
        scan.skipSpaces();
    }
    std::optional<int> offset;
    if (!scan.atEnd()) {
        offset = zoneAt(scan, form);
        if (!offset || !scan.atEnd()) {
            return std::nullopt;
        }
    }
    const TimeMs local = daysFromCivil(year, month, day) * msPerDay +
                         ((hour * 60 + minute) * 60 + second) * TimeMs{1000} + ms;
    // A zone written in the text wins; the caller's zone is used only when there is none.
    const TimeMs time = offset ? local - *offset * TimeMs{60'000} : zone.toUtc(local);
    // A zone offset can carry a time across the first or the last year.
    return isWritableTime(time) ? std::optional<TimeMs>(time) : std::nullopt;
}

std::optional<TimeMs> parseTimestamp(const QByteArray &text, int defaultOffsetMinutes)
{
    LocalTimes zone(DataZone::fixedOffset(defaultOffsetMinutes));
    return parseTimestamp(text, TimestampRules(), zone);
}

std::optional<TimeMs> parseTimestamp(const QByteArray &text, LocalTimes &zone)
{
    return parseTimestamp(text, TimestampRules(), zone);
}

std::optional<TimeMs> parseTimestamp(const QByteArray &text, const TimestampRules &rules,
                                     LocalTimes &zone)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const std::string_view view(trimmed.constData(), std::size_t(trimmed.size()));
    // The ISO form and epoch numbers first: they are what most logs write, read as before.
    if (trimmed.size() >= 10 && (trimmed.at(4) == '-' || trimmed.at(4) == '/')) {
        return parseDateTime(view, DateTimeForm::Log, zone);
    }
    // Tried before the local forms, so a text that is just a number in range is never read as a
    // date.
    if (const std::optional<TimeMs> time = parseEpoch(trimmed)) {
        return time;
    }
    return parseLocalForms(view, rules, zone);
}

std::optional<DateOrder> dateOrderShown(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    Cursor scan({trimmed.constData(), std::size_t(trimmed.size())});
    DateFields date;
    // Three answers are possible: nothing when the text has no date that needs an order, Unknown
    // when it has one but both numbers are 12 or less, and otherwise the order shown. The time
    // after the date is not looked at.
    if (!readDate(scan, date) || date.kind != DateFields::Kind::NeedsOrder) {
        return std::nullopt;
    }
    return orderShown(date);
}

bool isWritableTime(TimeMs time)
{
    // Times outside this range must not reach the formatters below, which write the year in
    // exactly four digits.
    return time >= earliestTimeMs && time <= latestTimeMs;
}

std::optional<TimeMs> parseDuration(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    // The sign is kept apart from the hours, because "-00:30:00" has hours of zero, which cannot
    // carry it.
    const bool negative = trimmed.startsWith('-');
    double seconds = 0;
    if (trimmed.contains(':')) {
        const QList<QByteArray> parts =
            trimmed.mid(negative || trimmed.startsWith('+') ? 1 : 0).split(':');
        // Digits only, so that a second sign or a blank inside the hours or minutes is refused.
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
        // "-01:30:15.5" gives 3600 + 1800 + 15.5 = 5415.5 here; the sign is then put on the whole
        // sum, and the result is -5415500 ms.
        seconds = parts[0].toDouble() * 3600 + minutes * 60 + *second;
        seconds = negative ? -seconds : seconds;
    } else {
        const std::optional<double> value =
            parseDecimal({trimmed.constData(), std::size_t(trimmed.size())});
        if (!value) {
            return std::nullopt;
        }
        // Without a colon the text is a plain number of seconds: "90.25" becomes 90250 ms.
        seconds = *value;
    }
    // Checked before the conversion, which keeps the milliseconds within 1e13, far inside 64 bits.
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
    // Division rounds towards zero, so times before 1970 need this step: -1 ms gives day 0 and -1,
    // which become day -1 and the last millisecond of 1969-12-31.
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    // Moves the count to start on 1 March of year 0, undoing the last step of daysFromCivil().
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    // `mp` counts months from March as 0, so 10 and 11 are January and February; these belong to
    // the next calendar year, hence the 1 added below.
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    const int seconds = int(msOfDay / 1000);
    return {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60, int(msOfDay % 1000)};
}

void putDigits(char *&at, int value, int count)
{
    // Filled from the last digit back, with zeros in front: 5 in two places is "05". Digits that
    // do not fit are lost, and a negative value would not give digits.
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    at += count;
}

// "YYYY-MM-DD hh:mm:ss[.mmm]" and the suffix, formatted by hand: the KMZ holds one per reading.
QString dateAndTime(const CivilTime &c, char separator, const char *suffix)
{
    // The longest date and time takes 23 characters, which leaves 25 for the suffix; its length is
    // not checked.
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
    // Whole seconds are written without a fraction: "10:15:05", but "10:15:05.250".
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
    // parseTimestamp() reads this form back, since the Log form accepts the space and the "UTC".
    return dateAndTime(civilFromTime(time), ' ', " UTC");
}
