#ifndef PENDRIX_GPSLOG_H
#define PENDRIX_GPSLOG_H

#include "report.h"
#include "track.h"

#include <QString>
#include <optional>

struct GpsLogOptions {
    // Days since 1970 for NMEA logs that never carry a date.
    std::optional<qint64> fallbackDay;
    // Zone of times without one in a delimited-text GPS log, in minutes east of UTC, when the
    // log has no "# tz=" line of its own.
    int defaultZoneMinutes = 0;
    // A zone given on the command line, which wins over the log's own "# tz=" line.
    std::optional<int> commandLineZoneMinutes;
};

// Reads a GPS log, NMEA 0183 or delimited text (told apart by content), into a track. On
// failure `error` says what went wrong and what to do; the summary is reported either way.
bool readGpsLog(const QString &path, const GpsLogOptions &options, Report &report, Track &track,
                QString &error);

#endif
