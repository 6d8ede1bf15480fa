// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PXSURVEY_H
#define PENDRIX_PXSURVEY_H

#include "clockshift.h"
#include "geobox.h"
#include "matcher.h"
#include "pxlog.h"

#include <limits>
#include <vector>

// A placed reading at an end of a channel's range: where and when, and all its fields.
struct PlacedReading {
    TimeMs time = 0;
    double value = 0;
    Match position;
    QList<QByteArray> fields;
};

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
    // Their non-empty values that are numbers, and those that are not (marks of a missing
    // value too).
    qint64 placedNumbers = 0;
    qint64 placedOthers = 0;
    qint64 placedText = 0; // of the others, those that are no mark of a missing value either
    double sum = 0;
    double sumError = 0;   // what the sum lost to rounding, added back for the mean
    PlacedReading lowest;  // the first of the lowest
    PlacedReading highest; // the first of the highest

    double mean() const { return placedNumbers > 0 ? (sum + sumError) / double(placedNumbers) : 0; }

    // A column of numbers, some of which may be missing; one of missing values alone is not.
    bool isNumeric() const { return numbers > 0 && numbers + missing == values; }
    // Whether the outputs for GIS may type the column as numbers: every placed reading that has
    // a value holds a number. A mark such as "N/A" keeps the column text, since a reader that
    // takes the column for numbers would show it as nothing, or as 0.
    bool isNumberInEveryPlacedReading() const { return placedNumbers > 0 && placedOthers == 0; }
    // Whether the column holds a number in every placed reading that has a value at all (the
    // others empty or a mark of a missing value), and in one at least: the GeoJSON and CSV give
    // such a column as numbers, a missing value as null, and any other as text.
    bool holdsNumbersWherePlaced() const { return placedNumbers > 0 && placedText == 0; }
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
    // Of the placed readings.
    TimeMs firstPlaced = std::numeric_limits<TimeMs>::max();
    TimeMs lastPlaced = std::numeric_limits<TimeMs>::min();
    std::vector<ChannelStats> channels; // one per column of the log
    TimeSample sample;                  // of the readings' times, for a clock set wrong
    // The numbers of the reading last added, one per column; NaN where there is none.
    std::vector<double> values;
    GeoBox placedExtent; // of the placed readings' positions

    // Counts one reading of `log` and where it fell on the track; the ranges of its values
    // and the extent grow only with the readings that were placed.
    void add(const PxLog::Reading &reading, const Match &match, const PxLog &log);
};

#endif
