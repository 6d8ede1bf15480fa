// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GPX_H
#define PENDRIX_GPX_H

#include "gpsformat.h"
#include "xmlscanner.h"

#include <QIODevice>
#include <functional>

// GPX 1.0 and 1.1: track points, and route and way points that carry a time. The drawn track
// breaks between tracks, track segments and routes.
extern const GpsFormat gpxFormat;

// Reads the points of a GPX file through XmlScanner. Where the scanner gives up it returns
// false, having handed nothing to `skips`; the caller then reads the file with
// QXmlStreamReader, which reports any damage precisely. `progress` gets the bytes read so far.
bool scanGpx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress);
// The same read with QXmlStreamReader alone, which the lean scanner falls back on; for tests.
GpsReadResult readGpxWithQt(QIODevice &device, GpsSource &source, Track &track);

#endif
