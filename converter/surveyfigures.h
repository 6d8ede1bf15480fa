// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SURVEYFIGURES_H
#define PENDRIX_SURVEYFIGURES_H

#include "colorbands.h"
#include "pxsurvey.h"
#include "readingspill.h"
#include "surveysummary.h"
#include "track.h"

#include <QString>
#include <optional>
#include <utility>

// A column's name with its unit in brackets, "dose_rate [µSv/h]" or "pm25 (µg/m³)", as the
// name and the unit; the name as it is and no unit otherwise.
std::pair<QString, QString> nameAndUnit(const QString &columnName);

// The distance in metres along the track from `from` to `to`, on the great circle between
// fixes and never across a gap wider than `maxGap` or a break the log made.
double trackMetres(const std::vector<Fix> &fixes, TimeMs from, TimeMs to, TimeMs maxGap);

// What the summary needs of the colour channel beyond the first pass's figures.
struct ColourChannel {
    int column = -1;  // of the log
    int spilled = -1; // its place in the spill's records
    QString name;     // as shown
    QString unit;
    const ColorBands *bands = nullptr;
    std::optional<double> alarm;
    QString alarmText;
};

// The summary of the survey: the first pass's figures, and from the spill, read back once, the
// time in each band of the colour channel and at or above its alarm level. `maxGap` is the
// most a reading stands for. False when the spill cannot be read back.
bool summariseSurvey(const PxSurvey &survey, const QStringList &columnNames,
                     const std::vector<Fix> &fixes, TimeMs maxGap, const ColourChannel &colour,
                     ReadingSpill &spill, SurveySummary &summary);

#endif
