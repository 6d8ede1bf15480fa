// SPDX-License-Identifier: GPL-3.0-or-later

#include "pxsurvey.h"

#include "numbertext.h"

#include <QtGlobal>

void PxSurvey::add(const PxLog::Reading &reading, MatchOutcome outcome, const PxLog &log)
{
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
    const QByteArray noField; // of a row with fewer fields than the header names
    for (int column = 0; column < int(channels.size()); ++column) {
        if (log.isTimeColumn(column)) {
            continue;
        }
        const QByteArray &field = column < reading.fields.size() ? reading.fields[column] : noField;
        ChannelStats &stats = channels[std::size_t(column)];
        const std::optional<double> value = log.number(field);
        if (placed && !value) {
            ++stats.withoutValue;
        }
        if (field.isEmpty()) {
            continue;
        }
        ++stats.values;
        if (!value) {
            if (isMissingValueMark({field.constData(), std::size_t(field.size())})) {
                ++stats.missing;
            }
            continue;
        }
        ++stats.numbers;
        if (placed) {
            stats.minimum = qMin(stats.minimum, *value);
            stats.maximum = qMax(stats.maximum, *value);
            if (*value > 0) {
                stats.positiveMinimum = qMin(stats.positiveMinimum, *value);
            } else {
                ++stats.notPositive;
            }
        }
    }
}
