// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PXSURVEY_H
#define PENDRIX_PXSURVEY_H

#include "clockshift.h"
#include "matcher.h"
#include "pxlog.h"

#include <limits>
#include <vector>

struct ChannelStats {
    qint64 values = 0;  // non-empty values
    qint64 numbers = 0; // of those, the ones that are numbers
    qint64 missing = 0; // and the marks of a missing value ("NaN", "NA", "-", …)
    // Of the placed readings:
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double positiveMinimum = std::numeric_limits<double>::infinity();
    qint64 notPositive = 0;  // values a log scale cannot show
    qint64 withoutValue = 0; // an empty or missing field, or a mark of a missing value

    // A column of numbers, some of which may be missing; one of missing values alone is not.
    bool isNumeric() const { return numbers > 0 && numbers + missing == values; }
};

// What the first pass over the PX log learnt.
struct PxSurvey {
    qint64 readings = 0;
    qint64 matched = 0;
    qint64 beforeTrack = 0;
    qint64 afterTrack = 0;
    qint64 inGap = 0;
    TimeMs first = std::numeric_limits<TimeMs>::max();
    TimeMs last = std::numeric_limits<TimeMs>::min();
    std::vector<ChannelStats> channels; // one per column of the log
    TimeSample sample;                  // of the readings' times, for a clock set wrong

    // Counts one reading of `log` and where it fell on the track; the ranges of its values
    // grow only with the readings that were placed.
    void add(const PxLog::Reading &reading, MatchOutcome outcome, const PxLog &log);
};

#endif
