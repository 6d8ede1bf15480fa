// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SURVEYSUMMARY_H
#define PENDRIX_SURVEYSUMMARY_H

#include "matcher.h"
#include "timeparse.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A placed reading at an end of a channel's range.
struct SummaryReading {
    TimeMs time = 0;
    double value = 0;
    Match position;
    QList<QByteArray> fields; // all of its fields, in the order of the log's columns
};

struct ChannelSummary {
    QString name;
    QString unit;
    qint64 count = 0; // placed readings with a number
    double minimum = 0;
    double mean = 0;
    double maximum = 0;
    SummaryReading lowest;
    SummaryReading highest;
};

// The time the readings of one band stand for.
struct BandTime {
    QString label; // as the legend shows the band
    QColor color;
    TimeMs time = 0;
};

struct AlarmSummary {
    QString levelText; // as given
    qint64 count = 0;  // readings at or above
    TimeMs timeAbove = 0;
    TimeMs first = 0;
    TimeMs last = 0;
};

// What a surveyor asks of a survey first: how long, how far, how high and where. Each placed
// reading stands for the time until the next one, at most the widest gap of the track.
struct SurveySummary {
    qint64 placed = 0;
    qint64 leftOut = 0;
    TimeMs first = 0; // of the placed readings
    TimeMs last = 0;
    double metres = 0; // along the track from the first to the last, its gaps not bridged
    // The colour channel first, then the other numeric ones; empty without numbers.
    std::vector<ChannelSummary> channels;
    QStringList columnNames;
    std::vector<BandTime> bands; // of the colour channel, lowest first
    TimeMs noValueTime = 0;
    qint64 belowEdges = 0; // readings beyond edges given outright
    qint64 aboveEdges = 0;
    std::optional<AlarmSummary> alarm;
    // False when the bands' times and the alarm's figures could not be counted; then the
    // bands and the alarm are left out.
    bool timesCounted = false;

    TimeMs timeAccounted() const;
};

// "2 h 05 min 10 s", "3 min 20 s", "45 s", "1.5 s"
QString durationText(TimeMs duration);
// "850 m", "12.35 km"
QString distanceText(double metres);
// "1.0 µSv/h"; the number alone without a unit.
QString withUnit(const QString &number, const QString &unit);
// A value of a channel with its unit: "0.84 µSv/h"; a mean is rounded to six digits.
QString valueText(double value, const QString &unit, bool rounded = false);
// "47.100000 N, 8.200000 E"
QString positionText(const Match &position);
// "12.5 %" of the time accounted for.
QString shareText(TimeMs part, TimeMs whole);
// The name of a placemark of the folder "Summary": "Highest dose_rate: 0.84 µSv/h".
QString extremeName(bool highest, const ChannelSummary &channel);

// The channels the report and the description list one by one; the others are counted.
constexpr std::size_t mostChannelsListed = 16;

// The first of the channels, at most mostChannelsListed, and a line on the others, if any.
std::vector<ChannelSummary> listedChannels(const SurveySummary &summary);
QString moreChannelsText(const SurveySummary &summary);

// The report's lines on the summary.
QStringList summaryReportLines(const SurveySummary &summary);
// The one line a viewer shows under the document's name.
QString summarySnippet(const SurveySummary &summary);

#endif
