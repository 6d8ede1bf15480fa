// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TIMEPARSE_H
#define PENDRIX_TIMEPARSE_H

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

// Times are milliseconds since 1970-01-01T00:00:00Z throughout the converter.
using TimeMs = qint64;
constexpr TimeMs msPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date; the date must be valid.
qint64 daysFromCivil(int year, int month, int day);
bool isValidDate(int year, int month, int day);

// A zone offset in minutes east of UTC: "Z", "UTC", "+02:00", "+0200", "+02", "-05:30".
std::optional<int> parseZoneOffset(const QByteArray &text);

// How a date and time is written. What both forms read the same:
//   - a date of the years 1 to 9999, and a time that stays in them after its zone;
//   - a fraction of a second of one digit or more, cut to the millisecond;
//   - a leap second (hh:mm:60) as the last millisecond of its minute, so that times never go
//     back across it;
//   - 24:00:00 (with no fraction but zeros) as the first moment of the next day;
//   - a zone of "Z" or an offset of at most 14:59 either way.
enum class DateTimeForm {
    // An xsd:dateTime as GPX, TCX and KML write it: "2026-06-03T10:00:05.25+02:00", the seconds
    // always, "." before the fraction, and "Z" or "+hh:mm" for the zone.
    Xml,
    // As the lines of a log write it besides: also a space for the "T" (and spaces after it),
    // "/" between the parts of the date, no seconds, "," before the fraction, blanks before the
    // zone, and "UTC", "GMT", "+hhmm" or "+hh" for the zone.
    Log,
};

// One date and time, the whole text; a time without a zone is in `defaultOffsetMinutes`.
std::optional<TimeMs> parseDateTime(std::string_view text, DateTimeForm form,
                                    int defaultOffsetMinutes);

// A timestamp of a log: a date and time of the Log form with blanks around it, or epoch
// seconds (milliseconds when the number is too large to be seconds). Times without a zone are
// in `defaultOffsetMinutes`.
std::optional<TimeMs> parseTimestamp(const QByteArray &text, int defaultOffsetMinutes);

// The same with the times without a zone in `zone` (datazone.h), which may be a named one.
class LocalTimes;
std::optional<TimeMs> parseDateTime(std::string_view text, DateTimeForm form, LocalTimes &zone);
std::optional<TimeMs> parseTimestamp(const QByteArray &text, LocalTimes &zone);

// The order of a numeric date's parts where "/" or "-" separate them: 03/06/2026 is 3 June
// day first and 6 March month first. Unknown where a log does not say.
enum class DateOrder : unsigned char { Unknown, DayFirst, MonthFirst, YearFirst };

// How the timestamps of one log are read.
struct TimestampRules {
    // The order of "/" and "-" dates whose first two numbers are both 12 or less.
    DateOrder order = DateOrder::Unknown;
    // The date, in days since 1970-01-01, of a time of day alone; none refuses such times.
    std::optional<qint64> day;
};

// A timestamp as logs and spreadsheets write it: all of the Log form, epoch seconds or
// milliseconds, and also
//   - a date of day, month and year: "03.06.2026" (dots: always day first), "03/06/2026",
//     "6-3-2026", the order by `rules.order` unless a number above 12 tells it;
//   - a month's English name or its first three letters: "03-Jun-2026", "3 June 2026";
//   - the compact "20260603 100000" (a "T" or blanks between date and time);
//   - a time of "h:mm" or "hh:mm:ss" with a fraction, and "AM" or "PM" after it;
//   - a time of day alone, on `rules.day`.
// Times without a zone are in `zone` (datazone.h), which may be a named one.
std::optional<TimeMs> parseTimestamp(const QByteArray &text, const TimestampRules &rules,
                                     LocalTimes &zone);

// What a timestamp tells of the order of its date by itself: nullopt when its date needs no
// order, DayFirst or MonthFirst when one of its first two numbers is above 12, else Unknown.
std::optional<DateOrder> dateOrderShown(const QByteArray &text);

// Whether a time lies in the years 1 to 9999, the ones it can be written in.
bool isWritableTime(TimeMs time);

// The offset added to every PX time: signed seconds with decimals, or [-]HH:MM:SS, at most
// about 317 years either way.
std::optional<TimeMs> parseDuration(const QByteArray &text);

// "2026-06-03T10:15:05Z", with milliseconds only when there are any.
QString formatIsoUtc(TimeMs time);
// "2026-06-03 10:15:05 UTC", for messages.
QString formatReadableUtc(TimeMs time);

#endif
