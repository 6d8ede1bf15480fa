/*
 * Keeps running totals over a PX log, one add() call per reading: match outcomes, the time span
 * and figures for each column. `channels` must have its size before the first call, because fields
 * beyond it are not counted.
 */
#include "pxsurvey.h"

#include <QtGlobal>

void PxSurvey::add(const PxLog::Reading &reading, MatchOutcome outcome, const PxLog &log)
{
    ++readings;
    first = qMin(first, reading.time);
    last = qMax(last, reading.time);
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
    const int columns = qMin(int(reading.fields.size()), int(channels.size()));
    for (int column = 0; column < columns; ++column) {
        const QByteArray &field = reading.fields[column];
        if (field.isEmpty() || log.isTimeColumn(column)) {
            continue;
        }
        ChannelStats &stats = channels[std::size_t(column)];
        ++stats.values;
        // Numbers are counted for unplaced readings too, so isNumeric() judges the column by all
        // readings added.
        if (const std::optional<double> value = log.number(field)) {
            ++stats.numbers;
            if (outcome == MatchOutcome::Matched) {
                stats.minimum = qMin(stats.minimum, *value);
                stats.maximum = qMax(stats.maximum, *value);
                // Placed values 0, 5 and 2 give minimum 0, positiveMinimum 2 and notPositive 1.
                if (*value > 0) {
                    stats.positiveMinimum = qMin(stats.positiveMinimum, *value);
                } else {
                    ++stats.notPositive;
                }
            }
        }
    }
}
