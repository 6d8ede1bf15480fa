// SPDX-License-Identifier: GPL-3.0-or-later

#include "missedreadings.h"

#include "clockshift.h"
#include "report.h"

#include <QStringList>
#include <cmath>

namespace {

// Turns a survey that mostly misses the track into one line of advice. missedReadingsHint() takes
// the move found by likelyClockShift(), splits it into whole days and a remainder of at most half
// a day, words both with moveText(), and chooses between a zone and a time-offset to advise.
// Shifts are milliseconds, positive for later; the time-offset values are printed in seconds.
constexpr TimeMs msPerMinute = TimeMs(60) * 1000;
constexpr TimeMs msPerDayHere = TimeMs(24) * 60 * msPerMinute;

// "+02:00", "-05:30": as a zone setting takes it.
QString zoneValue(TimeMs ms)
{
    // The sign is written separately, so the minutes are taken without it: -19800000 ms is 330
    // minutes and gives "-05:30".
    const qint64 minutes = std::llabs(ms / msPerMinute);
    return QStringLiteral("%1%2:%3")
        .arg(ms < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// "2 days later", "5 h 30 min earlier".
QString moveText(qint64 days, TimeMs zonePart)
{
    // Each part carries its own direction, as the two can differ: "1 day later and 2 h earlier".
    const auto direction = [](qint64 sign) {
        return sign > 0 ? QStringLiteral("later") : QStringLiteral("earlier");
    };
    QStringList parts;
    if (days != 0) {
        parts.append(
            QStringLiteral("%1 %2 %3")
                .arg(std::llabs(days))
                .arg(std::llabs(days) == 1 ? QStringLiteral("day") : QStringLiteral("days"),
                     direction(days)));
    }
    if (zonePart != 0) {
        const qint64 minutes = std::llabs(zonePart / msPerMinute);
        QString amount = QStringLiteral("%1 h").arg(minutes / 60);
        if (minutes % 60 != 0) {
            amount += QStringLiteral(" %1 min").arg(minutes % 60);
        }
        parts.append(amount + QLatin1Char(' ') + direction(zonePart));
    }
    return parts.join(QStringLiteral(" and "));
}

} // namespace

QString missedReadingsHint(const PxSurvey &survey, const std::vector<Fix> &fixes,
                           const MatchLimits &limits, bool zoneGiven)
{
    // Strictly more than half: 6 of 10 readings outside count as most, 5 do not. With no reading
    // matched the search goes on regardless.
    const bool mostOutside = (survey.beforeTrack + survey.afterTrack) * 2 > survey.readings;
    if (survey.readings == 0 || (!mostOutside && survey.matched > 0)) {
        return {};
    }
    const std::optional<ClockShift> found = likelyClockShift(survey.sample.times(), fixes, limits);
    if (!found) {
        return {};
    }
    // A zone is what the times lacked when it is less than a day; the rest is whole days.
    TimeMs zonePart = found->shift % msPerDayHere;
    // The remainder keeps the sign of the shift and can be nearly a day. A shift of 22 h becomes
    // one day later and 2 h earlier, so the zone part stays within 12 h either way.
    if (std::llabs(zonePart) > msPerDayHere / 2) {
        zonePart -= zonePart > 0 ? msPerDayHere : -msPerDayHere;
    }
    const qint64 days = (found->shift - zonePart) / msPerDayHere;
    // A partial sample is scaled up to the survey: 900 placed of 1000 sampled stand for 45000 of
    // 50000 readings, and the text then says "about".
    const qint64 placed = survey.sample.isWhole()
                              ? found->placed
                              : std::llround(double(found->placed) * double(survey.readings) /
                                             double(found->sampled));
    QString text =
        QStringLiteral("%1 Moved %2, %3%4 of %5 readings would fall on it: ")
            .arg(survey.matched == 0 ? QStringLiteral("No reading falls on the GPS track.")
                                     : QStringLiteral("Most readings miss the GPS track."),
                 moveText(days, zonePart),
                 survey.sample.isWhole() ? QString() : QStringLiteral("about "),
                 groupedNumber(placed), groupedNumber(survey.readings));
    if (zonePart != 0 && !zoneGiven) {
        // Times read as UTC that were local to a zone east of it are late by that zone.
        const QString zone = zoneValue(-zonePart);
        text += QStringLiteral("is the PX log in local time? Add a line `# tz=%1` at its top, or "
                               "set `data-tz=%1`")
                    .arg(zone);
        if (days == 0) {
            return text + QLatin1Char('.');
        }
        // Only the whole days go in here, since the zone line already covers the rest; one day
        // later gives 86400.
        const QString offset = QString::number(days * msPerDayHere / 1000);
        return text + QStringLiteral("; and is the instrument's date off? Set `time-offset=%1`.")
                          .arg(offset);
    }
    // No zone line is advised on this path, so the offset carries the whole shift, days and
    // remainder together.
    const QString offset = QString::number(found->shift / 1000);
    return text + QStringLiteral("%1 Set `time-offset=%2` (or a line `# time-offset=%2` at the "
                                 "top of the PX log).")
                      .arg(days != 0 ? QStringLiteral("is the instrument's date off?")
                                     : QStringLiteral("is the PX log's zone right?"),
                           offset);
}
