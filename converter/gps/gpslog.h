#ifndef PENDRIX_GPSLOG_H
#define PENDRIX_GPSLOG_H

#include "gpsformat.h"
#include "report.h"
#include "track.h"

#include <QString>

// Reads a GPS log of any format that is read (told apart by content) into a track. On failure
// `error` says what went wrong and what to do; the summary is reported either way.
bool readGpsLog(const QString &path, const GpsLogOptions &options, Report &report, Track &track,
                QString &error);

#endif
