// SPDX-License-Identifier: GPL-3.0-or-later

#include "surveysummary.h"

#include "report.h"

#include <algorithm>
#include <cmath>

namespace {

// Formats first and judges the sign on the resulting text, since rounding can produce a negative
// zero: -0.04 with format 'f' and precision 1 becomes "-0.0" and is returned as "0.0".
QString signedNumber(double value, char format, int precision)
{
    QString text = QString::number(value, format, precision);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0) {
        text.remove(0, 1);
    }
    // Replaces every hyphen, the one in an exponent such as 1e-07 included. It has to come last,
    // because the test above looks for a plain hyphen.
    return text.replace(QLatin1Char('-'), QChar(0x2212));
}

} // namespace

std::vector<ChannelSummary> listedChannels(const SurveySummary &summary)
{
    // Capping at the size keeps the end iterator below inside the vector when there are fewer
    // channels than the limit.
    const std::size_t listed = std::min(summary.channels.size(), mostChannelsListed);
    return {summary.channels.cbegin(), summary.channels.cbegin() + std::ptrdiff_t(listed)};
}

QString moreChannelsText(const SurveySummary &summary)
{
    // Besides leaving the text empty when nothing was cut off, this keeps the unsigned subtraction
    // below from wrapping round to a huge number.
    if (summary.channels.size() <= mostChannelsListed) {
        return {};
    }
    return QStringLiteral("and %1 more numeric columns")
        .arg(groupedNumber(qint64(summary.channels.size() - mostChannelsListed)));
}

// The whole against which the report's shares are taken. It includes the time without a value, so
// that the shares of the bands and of that time together make 100 %, apart from rounding.
TimeMs SurveySummary::timeAccounted() const
{
    TimeMs total = noValueTime;
    for (const BandTime &band : bands) {
        total += band.time;
    }
    return total;
}

QString durationText(TimeMs duration)
{
    constexpr TimeMs second = 1000;
    constexpr TimeMs minute = 60 * second;
    constexpr TimeMs hour = 60 * minute;
    // Tenths appear only below a minute and only when there is a fraction: 2,500 ms gives "2.5 s",
    // 2,000 ms falls through to "2 s". From a minute on, the divisions below cut off what is left
    // of a second.
    if (duration < minute && duration % second != 0) {
        return QString::number(double(duration) / second, 'f', 1) + QStringLiteral(" s");
    }
    // For 3,725,000 ms: 1 hour, then 125,000 ms left over give 2 minutes, and 5,000 ms beyond full
    // minutes give 5 seconds, shown as "1 h 02 min 05 s". Only the units after the leading one are
    // padded.
    const TimeMs hours = duration / hour;
    const TimeMs minutes = duration % hour / minute;
    const TimeMs seconds = duration % minute / second;
    if (hours > 0) {
        return QStringLiteral("%1 h %2 min %3 s")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    if (minutes > 0) {
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1 s").arg(seconds);
}

QString distanceText(double metres)
{
    if (metres < 1000) {
        return QString::number(std::llround(metres)) + QStringLiteral(" m");
    }
    return QString::number(metres / 1000, 'f', 2) + QStringLiteral(" km");
}

QString withUnit(const QString &number, const QString &unit)
{
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString valueText(double value, const QString &unit, bool rounded)
{
    // Fifteen significant digits give back a decimal such as 0.1 as it was entered, without the
    // noise of its binary form. Six suit a computed value such as the mean: 0.123456789 becomes
    // 0.123457.
    return withUnit(signedNumber(value, 'g', rounded ? 6 : 15), unit);
}

QString positionText(const Match &position)
{
    // The letter carries the sign, hence the absolute values: latitude -33.5 and longitude 151.25
    // give "33.500000 S, 151.250000 E". Zero counts as N and E.
    return QStringLiteral("%1 %2, %3 %4")
        .arg(QString::number(std::fabs(position.latitude), 'f', 6),
             position.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"),
             QString::number(std::fabs(position.longitude), 'f', 6),
             position.longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"));
}

QString shareText(TimeMs part, TimeMs whole)
{
    // A whole of zero gives "0.0 %" instead of a division by zero.
    return QString::number(whole > 0 ? 100.0 * double(part) / double(whole) : 0.0, 'f', 1) +
           QStringLiteral(" %");
}

QString extremeName(bool highest, const ChannelSummary &channel)
{
    // All texts go into one arg() call, which fills the places in a single pass, so a channel name
    // that itself contains "%1" stays as it is.
    return QStringLiteral("%1 %2: %3")
        .arg(highest ? QStringLiteral("Highest") : QStringLiteral("Lowest"), channel.name,
             valueText(highest ? channel.maximum : channel.minimum, channel.unit));
}

// Builds the lines in a fixed order: the survey, the listed channels, the time per band, the
// readings outside the edges, the alarm. Those after the survey line appear only when the summary
// has something for them.
QStringList summaryReportLines(const SurveySummary &summary)
{
    QStringList lines;
    lines.append(QStringLiteral("Survey: %1 readings placed, %2 left out, from %3 to %4 (%5), "
                                "%6 along the track")
                     .arg(groupedNumber(summary.placed), groupedNumber(summary.leftOut),
                          formatReadableUtc(summary.first), formatReadableUtc(summary.last),
                          durationText(summary.last - summary.first),
                          distanceText(summary.metres)));
    for (const ChannelSummary &channel : listedChannels(summary)) {
        lines.append(
            QStringLiteral("%1: lowest %2 at %3 (%4), mean %5, highest %6 at %7 (%8), "
                           "of %9 readings")
                .arg(channel.name, valueText(channel.minimum, channel.unit),
                     formatReadableUtc(channel.lowest.time), positionText(channel.lowest.position),
                     valueText(channel.mean, channel.unit, true),
                     valueText(channel.maximum, channel.unit),
                     formatReadableUtc(channel.highest.time),
                     positionText(channel.highest.position), groupedNumber(channel.count)));
    }
    if (const QString more = moreChannelsText(summary); !more.isEmpty()) {
        lines.append(more);
    }
    // The band times are reported under the name of the first channel, so both lists must have an
    // entry before front() is called.
    if (!summary.bands.empty() && !summary.channels.empty()) {
        const TimeMs whole = summary.timeAccounted();
        QStringList parts;
        // Runs from the last band to the first. A band with no time is still listed, as "0 s (0.0
        // %)".
        for (auto band = summary.bands.crbegin(); band != summary.bands.crend(); ++band) {
            parts.append(
                QStringLiteral("%1: %2 (%3)")
                    .arg(band->label, durationText(band->time), shareText(band->time, whole)));
        }
        if (summary.noValueTime > 0) {
            parts.append(
                QStringLiteral("no value: %1 (%2)")
                    .arg(durationText(summary.noValueTime), shareText(summary.noValueTime, whole)));
        }
        lines.append(QStringLiteral("Time per band of %1: %2")
                         .arg(summary.channels.front().name, parts.join(QStringLiteral("; "))));
    }
    // One count above zero is enough for the line, which then states both.
    if (summary.belowEdges > 0 || summary.aboveEdges > 0) {
        lines.append(
            QStringLiteral("Outside the bands' edges: %1 below the first edge took the "
                           "first band, %2 above the last edge took the last band")
                .arg(groupedNumber(summary.belowEdges), groupedNumber(summary.aboveEdges)));
    }
    // The alarm too is tied to the first channel, which lends the line its name and unit.
    if (summary.alarm && !summary.channels.empty()) {
        const AlarmSummary &alarm = *summary.alarm;
        const ChannelSummary &channel = summary.channels.front();
        QString line = QStringLiteral("Alarm level %1 of %2: ")
                           .arg(withUnit(alarm.levelText, channel.unit), channel.name);
        // With no such reading there are no first and last times to show, so those fields are left
        // unread.
        if (alarm.count == 0) {
            line += QStringLiteral("no reading at or above it");
        } else {
            line += QStringLiteral("%1 readings at or above it, %2 above it, the first at %3, "
                                   "the last at %4")
                        .arg(groupedNumber(alarm.count), durationText(alarm.timeAbove),
                             formatReadableUtc(alarm.first), formatReadableUtc(alarm.last));
        }
        lines.append(line);
    }
    return lines;
}

// Joins up to three clauses with semicolons into one line, using the same text helpers as the
// report so that both show a figure alike.
QString summarySnippet(const SurveySummary &summary)
{
    QString text =
        QStringLiteral("%1 readings over %2, %3")
            .arg(groupedNumber(summary.placed), durationText(summary.last - summary.first),
                 distanceText(summary.metres));
    if (!summary.channels.empty()) {
        const ChannelSummary &channel = summary.channels.front();
        text += QStringLiteral("; highest %1 %2 at %3")
                    .arg(channel.name, valueText(channel.maximum, channel.unit),
                         formatReadableUtc(channel.highest.time));
    }
    // Unlike the report, which says so when no reading reached the level, this leaves the alarm
    // out then.
    if (summary.alarm && summary.alarm->count > 0) {
        text += QStringLiteral("; %1 at or above the alarm level")
                    .arg(groupedNumber(summary.alarm->count));
    }
    return text;
}
