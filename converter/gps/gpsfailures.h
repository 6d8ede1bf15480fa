// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GPSFAILURES_H
#define PENDRIX_GPSFAILURES_H

#include "gpsformat.h"
#include "track.h"

#include <QString>

// The words the formats share for what went wrong; each reader words the rest of its own
// failures beside its reading. Paths go into messages through one arg() call with the other
// values, so that a "%2" in a path is never taken for a place to fill.

// "64 MiB", "1 GiB": a limit of what is read.
QString shownSize(qint64 bytes);

// A file that none of the formats reads, with the list of those that are read.
QString unknownGpsFormatError();

// Damage before any fix: the error.
QString damagedBeforeAnyFixError(const QString &shownLog, const GpsReadResult &result);
// Damage after some fixes: the report's line, which counts the fixes of the finished track.
QString damageLine(const GpsReadResult &result, const QString &fileName, const Track &track);

// A log read to its end that still holds no fix, and no reader's word on why.
QString noValidFixError(const QString &shownLog);

#endif
