// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_DATAZONE_H
#define PENDRIX_DATAZONE_H

#include "timeparse.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

class QTimeZone;

// The zone of a log's times that carry none: a fixed offset from UTC, or a zone of the tz
// database ("Europe/Zurich") whose offset follows its summer time. A value; copies share the
// named zone's rules.
class DataZone {
public:
    static DataZone utc() { return fixedOffset(0); }
    static DataZone fixedOffset(int minutesEastOfUtc);
    // "+02", "+2", "+0200", "+02:00", "-05:30" (also after "UTC" or "GMT": "UTC+2"), "UTC",
    // "Z" or a tz database name. An
    // abbreviation such as "CEST" is refused: the same letters stand for different zones, and
    // none of them says when summer time begins.
    static std::optional<DataZone> parse(const QByteArray &text);

    bool isFixed() const { return !named; }
    int fixedMinutes() const { return minutes; }
    // The tz database name; empty for a fixed offset.
    QString name() const;
    // As the report shows it: "UTC", "+02:00", "-05:30" (an ASCII minus, so that it can be copied
    // into a setting), "Europe/Zurich".
    QString text() const;
    const QTimeZone &rules() const { return *named; }

private:
    int minutes = 0;
    std::shared_ptr<const QTimeZone> named;
};

// What a zone setting takes, for messages: the forms that work, and why an abbreviation does not.
QString zoneFormsText();

// The error for a "# tz=" line of a log whose zone cannot be read, in the words of a bad setting:
// `logKind` is "PX log" or "GPS log", `shownPath` the log as messages name it.
QString unreadableZoneLineMessage(const QString &logKind, const QString &shownPath,
                                  qint64 lineNumber, const QByteArray &value);

// The local times of one log, in its zone, as UTC. A fixed offset is a subtraction. A named zone
// keeps the offset of the last transition period it looked up, so that the tz database is asked
// once per period rather than once per time.
//
// Where summer time ends, the clock repeats an hour: such a local time is taken in summer time,
// unless that would put it before the time converted just before it, as a log's second pass
// through the repeated hour does; then it is taken in winter time. A local time that the start
// of summer time skips is taken with the offset before the change.
class LocalTimes {
public:
    explicit LocalTimes(DataZone zone) : zone(std::move(zone)) {}

    // `local` is the local date and time counted as if it were UTC.
    TimeMs toUtc(TimeMs local)
    {
        if (zone.isFixed()) {
            return local - zone.fixedMinutes() * TimeMs{60'000};
        }
        if (local >= safeFrom && local < safeTo) {
            last = local - periodOffset;
            return last;
        }
        return namedToUtc(local);
    }
    // Forgets the times converted so far, for another pass over the same log.
    void restart() { last = noneYet; }

private:
    TimeMs namedToUtc(TimeMs local);
    // Remembers the transition period that holds `utc`.
    void keepPeriodOf(TimeMs utc);

    DataZone zone;
    // The local times that belong to the kept period alone, and its offset.
    TimeMs safeFrom = std::numeric_limits<TimeMs>::max();
    TimeMs safeTo = std::numeric_limits<TimeMs>::min();
    TimeMs periodOffset = 0;
    static constexpr TimeMs noneYet = std::numeric_limits<TimeMs>::min();
    TimeMs last = noneYet; // the time converted before
};

// The zone of a log's times that carry none: a zone given on the command line, else the log's
// own "# tz=" line, else a zone set elsewhere (a PX-log directive, the settings file), else UTC.
struct ZoneChoice {
    std::optional<DataZone> commandLine;
    DataZone otherwise = DataZone::utc();

    DataZone forLog(const std::optional<DataZone> &logZone) const
    {
        return commandLine.value_or(logZone.value_or(otherwise));
    }
};

#endif
