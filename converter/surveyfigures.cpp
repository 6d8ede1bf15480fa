// SPDX-License-Identifier: GPL-3.0-or-later

#include "surveyfigures.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The mean radius of the Earth (IUGG), in metres.
constexpr double earthRadius = 6371008.8;
// Radians in one degree, as the trigonometric functions take radians.
constexpr double degree = 3.14159265358979323846 / 180;

// The haversine formula. One degree of latitude gives about 111195 m. A step across the 180°
// meridian needs no special case, as the squared sine of half the difference is the same for 359°
// and 1°.
double greatCircleMetres(const Fix &from, const Fix &to)
{
    const double lat1 = from.latitude() * degree;
    const double lat2 = to.latitude() * degree;
    const double dLat = lat2 - lat1;
    const double dLon = (to.longitude() - from.longitude()) * degree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1, where asin gives NaN; min() prevents that.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// The lowest and highest readings mean something only when the channel has placed numbers;
// summariseSurvey checks that before each call.
ChannelSummary channelSummary(const ChannelStats &stats, const QString &name, const QString &unit)
{
    ChannelSummary channel;
    channel.name = name;
    channel.unit = unit;
    channel.count = stats.placedNumbers;
    channel.minimum = stats.minimum;
    channel.mean = stats.mean();
    channel.maximum = stats.maximum;
    const auto reading = [](const PlacedReading &placed) {
        return SummaryReading{placed.time, placed.value, placed.position, placed.fields};
    };
    channel.lowest = reading(stats.lowest);
    channel.highest = reading(stats.highest);
    return channel;
}

} // namespace

std::pair<QString, QString> nameAndUnit(const QString &columnName)
{
    // Compiled once. Only a bracket at the very end counts, so "a (b) [c]" gives "a (b)" and "c".
    // Text must stand before the bracket: "[c]" alone does not match.
    static const QRegularExpression bracketed(
        QStringLiteral("^(.*\\S)\\s*(?:\\[([^\\[\\]]+)\\]|\\(([^()]+)\\))$"));
    const QRegularExpressionMatch match = bracketed.match(columnName.trimmed());
    if (!match.hasMatch()) {
        return {columnName, QString()};
    }
    const QString unit = (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2));
    // Digits alone are no unit but the number that tells apart two columns of one name.
    const bool digitsOnly =
        std::all_of(unit.cbegin(), unit.cend(), [](QChar c) { return c.isDigit() || c.isSpace(); });
    // "dose (2)" keeps its whole name, or two such columns would look the same.
    if (digitsOnly) {
        return {columnName, QString()};
    }
    return {match.captured(1), unit.trimmed()};
}

// The fixes must be in time order for the binary search. Stretches cut by `from` or `to` count in
// proportion: with fixes 10 m apart at 0 and 1000 ms, the times 500 to 2000 give 5 m.
double trackMetres(const std::vector<Fix> &fixes, TimeMs from, TimeMs to, TimeMs maxGap)
{
    if (fixes.size() < 2 || !(from < to)) {
        return 0;
    }
    const auto byTime = [](const Fix &fix, TimeMs time) {
        return fix.time < time;
    };
    // The stretch from the fix before `from` to the fix after `to`.
    auto start = std::lower_bound(fixes.cbegin(), fixes.cend(), from, byTime);
    // lower_bound may return the end when `from` lies after the last fix. With at least two fixes
    // this step back then lands on a real one, so `fix + 1` in the loop is valid.
    if (start != fixes.cbegin()) {
        --start;
    }
    double metres = 0;
    for (auto fix = start; fix + 1 != fixes.cend() && fix->time < to; ++fix) {
        const Fix &next = *(fix + 1);
        const TimeMs span = next.time - fix->time;
        // A span of zero has to go as well, since it is the divisor below.
        if (next.startsSegment || span > maxGap || span <= 0) {
            continue;
        }
        // The share of this stretch between the two times, as the readings are placed on it.
        const TimeMs overlap = std::min(next.time, to) - std::max(fix->time, from);
        if (overlap > 0) {
            metres += greatCircleMetres(*fix, next) * double(overlap) / double(span);
        }
    }
    return metres;
}

bool summariseSurvey(const PxSurvey &survey, const QStringList &columnNames,
                     const std::vector<Fix> &fixes, TimeMs maxGap, const ColourChannel &colour,
                     ReadingSpill &spill, SurveySummary &summary)
{
    summary.placed = survey.matched;
    summary.leftOut = survey.readings - survey.matched;
    summary.first = survey.firstPlaced;
    summary.last = survey.lastPlaced;
    summary.metres = trackMetres(fixes, survey.firstPlaced, survey.lastPlaced, maxGap);
    summary.columnNames = columnNames;
    const auto withNumbers = [&survey](int column) {
        const ChannelStats &stats = survey.channels[std::size_t(column)];
        return stats.isNumeric() && stats.placedNumbers > 0;
    };
    // The colour channel comes first, where the bands and the alarm level belong.
    if (colour.column < 0 || !withNumbers(colour.column)) {
        return true;
    }
    summary.channels.push_back(
        channelSummary(survey.channels[std::size_t(colour.column)], colour.name, colour.unit));
    for (int column = 0; column < columnNames.size(); ++column) {
        if (column != colour.column && withNumbers(column)) {
            const auto [name, unit] = nameAndUnit(columnNames[column]);
            summary.channels.push_back(
                channelSummary(survey.channels[std::size_t(column)], name, unit));
        }
    }
    if (colour.bands != nullptr) {
        // One entry per band in the order of its index, as `count` uses bandOf()'s result to index
        // this list.
        for (int band = 0; band < colour.bands->count(); ++band) {
            summary.bands.push_back({colour.bands->rangeText(band), colour.bands->color(band), 0});
        }
    }
    if (colour.alarm) {
        summary.alarm = AlarmSummary{colour.alarmText, 0, 0, 0, 0};
    }
    // Half-counted times would pass for real ones, so bands and alarm are removed when the spill
    // fails; the first pass's figures stay.
    const auto leaveOut = [&summary] {
        summary.bands.clear();
        summary.alarm.reset();
        summary.belowEdges = summary.aboveEdges = 0;
        return false;
    };
    if (colour.spilled < 0 || spill.failed() || !spill.rewind()) {
        return leaveOut();
    }
    // Each reading stands for the time until the next, so it is counted once the next is read.
    const auto count = [&](TimeMs time, double value, TimeMs duration) {
        const int band =
            colour.bands != nullptr && !std::isnan(value) ? colour.bands->bandOf(value) : -1;
        (band >= 0 ? summary.bands[std::size_t(band)].time : summary.noValueTime) += duration;
        // These two count readings, not time, and only where the edges were given.
        if (colour.bands != nullptr && colour.bands->hasGivenEdges() && !std::isnan(value)) {
            summary.belowEdges += value < colour.bands->lowerBound(0) ? 1 : 0;
            summary.aboveEdges +=
                value > colour.bands->upperBound(colour.bands->count() - 1) ? 1 : 0;
        }
        if (summary.alarm && !std::isnan(value) && value >= *colour.alarm) {
            AlarmSummary &alarm = *summary.alarm;
            // The zeros set at the start are no times, so the first hit replaces them. After that
            // min and max hold whatever order the readings come in.
            alarm.first = alarm.count == 0 ? time : std::min(alarm.first, time);
            alarm.last = alarm.count == 0 ? time : std::max(alarm.last, time);
            ++alarm.count;
            alarm.timeAbove += duration;
        }
    };
    TimeMs time = 0;
    std::vector<double> values;
    std::optional<std::pair<TimeMs, double>> previous;
    while (spill.next(time, values)) {
        if (previous) {
            // With maxGap 5000, readings at 0, 2000 and 60000 count for 2000, 5000 and 0 ms. The
            // lower limit keeps a step back in time from subtracting.
            count(previous->first, previous->second,
                  std::clamp(time - previous->first, TimeMs(0), maxGap));
        }
        previous = std::pair{time, values[std::size_t(colour.spilled)]};
    }
    if (previous) {
        // The last reading has no next one: it adds no time but still counts towards the alarm and
        // the edges.
        count(previous->first, previous->second, 0);
    }
    // next() ends the loop on a failure too, so only this check tells a broken spill from a
    // finished one.
    if (spill.failed()) {
        return leaveOut();
    }
    summary.timesCounted = true;
    return true;
}
