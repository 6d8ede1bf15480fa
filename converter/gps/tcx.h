// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TCX_H
#define PENDRIX_TCX_H

#include "gpsformat.h"
#include "xmlscanner.h"

#include <QIODevice>
#include <functional>

// Training Center XML: the trackpoints that have a position. The drawn track breaks between
// tracks (a device starts a new one after a pause).
extern const GpsFormat tcxFormat;

// Reads the trackpoints of a TCX file through XmlScanner. Where the scanner gives up it
// returns false, having handed nothing to `skips`; the caller then reads the file with
// QXmlStreamReader. `progress` gets the bytes read so far.
bool scanTcx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress);
// The same read with QXmlStreamReader alone, which the lean scanner falls back on; for tests.
GpsReadResult readTcxWithQt(QIODevice &device, GpsSource &source, Track &track);

#endif
