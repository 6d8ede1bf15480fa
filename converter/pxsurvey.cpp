// SPDX-License-Identifier: GPL-3.0-or-later

#include "pxsurvey.h"

#include "numbertext.h"

#include <QtGlobal>
#include <cmath>

// Counts over the whole log grow with each reading, while ranges, sums and extent grow only when
// the outcome is Matched, the one case where the position in `match` is used.
void PxSurvey::add(const PxLog::Reading &reading, const Match &match, const PxLog &log)
{
    const MatchOutcome outcome = match.outcome;
    ++readings;
    first = qMin(first, reading.time);
    last = qMax(last, reading.time);
    sample.add(reading.time);
    switch (outcome) {
    case MatchOutcome::Matched:
        ++matched;
        break;
    case MatchOutcome::BeforeTrack:
        ++beforeTrack;
        break;
    case MatchOutcome::AfterTrack:
        ++afterTrack;
        break;
    case MatchOutcome::InGap:
        ++inGap;
        break;
    }
    const bool placed = outcome == MatchOutcome::Matched;
    if (placed) {
        firstPlaced = qMin(firstPlaced, reading.time);
        lastPlaced = qMax(lastPlaced, reading.time);
        placedExtent.add(match.latitude, match.longitude);
    }
    const QByteArray noField; // of a row with fewer fields than the header names
    // Refilled for each reading, so that a column without a number here does not keep the number
    // of the reading before.
    values.assign(channels.size(), std::numeric_limits<double>::quiet_NaN());
    for (int column = 0; column < int(channels.size()); ++column) {
        if (log.isTimeColumn(column)) {
            continue;
        }
        const QByteArray &field = column < reading.fields.size() ? reading.fields[column] : noField;
        ChannelStats &stats = channels[std::size_t(column)];
        const std::optional<double> value = log.number(field);
        // This stands before the empty-field test below, which leaves the loop round; after it,
        // empty fields would not be counted as without a value.
        if (placed && !value) {
            ++stats.withoutValue;
        }
        if (field.isEmpty()) {
            continue;
        }
        if (placed) {
            ++(value ? stats.placedNumbers : stats.placedOthers);
        }
        ++stats.values;
        if (!value) {
            if (isMissingValueMark({field.constData(), std::size_t(field.size())})) {
                ++stats.missing;
            } else if (placed) {
                ++stats.placedText;
            }
            continue;
        }
        ++stats.numbers;
        values[std::size_t(column)] = *value;
        if (placed) {
            const auto keep = [&](PlacedReading &end) {
                end = {reading.time, *value, match, reading.fields};
            };
            // Must run before minimum and maximum are updated below. The strict comparison keeps
            // the first of equal extremes: for 5, 3, 3 the lowest stays the second reading. The
            // fields are copied only when a new extreme appears.
            if (*value < stats.minimum) {
                keep(stats.lowest);
            }
            if (*value > stats.maximum) {
                keep(stats.highest);
            }
            // Neumaier's sum: a million readings keep their mean to the last digit.
            const double sum = stats.sum + *value;
            // Recovers the digits the smaller operand lost, so it needs the old stats.sum, which
            // is replaced only afterwards. With a sum of 1e16 and a value of 1, the new sum is
            // still 1e16 and (1e16 - 1e16) + 1 puts the lost 1 into sumError.
            stats.sumError += std::fabs(stats.sum) >= std::fabs(*value)
                                  ? (stats.sum - sum) + *value
                                  : (*value - sum) + stats.sum;
            stats.sum = sum;
            stats.minimum = qMin(stats.minimum, *value);
            stats.maximum = qMax(stats.maximum, *value);
            // Zero and negative values have no logarithm, so they are counted apart and kept out
            // of positiveMinimum.
            if (*value > 0) {
                stats.positiveMinimum = qMin(stats.positiveMinimum, *value);
            } else {
                ++stats.notPositive;
            }
        }
    }
}
