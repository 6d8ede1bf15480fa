#ifndef PENDRIX_TIMEPARSE_H
#define PENDRIX_TIMEPARSE_H

#include <QByteArray>
#include <QString>
#include <optional>

// Times are milliseconds since 1970-01-01T00:00:00Z throughout the converter.
using TimeMs = qint64;

// Days since 1970-01-01 of a proleptic Gregorian date; the date must be valid.
qint64 daysFromCivil(int year, int month, int day);
bool isValidDate(int year, int month, int day);

// The zone of a log's times that carry none: a zone given on the command line, else the log's
// own "# tz=" line, else a zone set elsewhere (a PX-log directive, the settings file), else UTC.
struct ZoneChoice {
    std::optional<int> commandLine;
    int otherwise = 0;

    int forLog(std::optional<int> logZone) const
    {
        return commandLine.value_or(logZone.value_or(otherwise));
    }
};

// A zone offset in minutes east of UTC: "Z", "UTC", "+02:00", "+0200", "+02", "-05:30".
std::optional<int> parseZoneOffset(const QByteArray &text);

// A timestamp of a log: ISO 8601 / RFC 3339 ("T" or a space between date and time,
// optional fraction, optional "Z", "UTC" or offset), "YYYY/MM/DD hh:mm:ss", or epoch seconds
// (milliseconds when the number is too large to be seconds). Times without a zone are in
// `defaultOffsetMinutes`.
std::optional<TimeMs> parseTimestamp(const QByteArray &text, int defaultOffsetMinutes);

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
