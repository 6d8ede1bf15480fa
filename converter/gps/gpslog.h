// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GPSLOG_H
#define PENDRIX_GPSLOG_H

#include "gpsformat.h"
#include "report.h"
#include "track.h"

#include <QString>
#include <QStringList>

// The formats that are read, by the names the user reads in the unknown-format error, in
// --help and in docs/converter.md, in the order they are listed there.
QStringList gpsFormatNames();
// The same as one list in words: "NMEA 0183, GPX, …, or a table with …".
QString gpsFormatList();

// The format that a log's first bytes show by a mark of their own (NMEA sentences, GPX, TCX or
// KML markup, a KMZ, FIT or UBX bytes), as the report names it; empty for any other file,
// a table among them, since any text with a header reads as one.
QString markedGpsFormat(const QByteArray &start);

// Reads a GPS log of any format that is read (told apart by content) into a track. On failure
// `error` says what went wrong and what to do; the summary is reported either way.
bool readGpsLog(const QString &path, const GpsLogOptions &options, Report &report, Track &track,
                QString &error);

#endif
