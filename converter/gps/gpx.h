#ifndef PENDRIX_GPX_H
#define PENDRIX_GPX_H

#include "gpsformat.h"

#include <QIODevice>

// GPX 1.0 and 1.1: track points, and route and way points that carry a time. The drawn track
// breaks between tracks, track segments and routes.
extern const GpsFormat gpxFormat;

// The same read with QXmlStreamReader alone, which the lean scanner falls back on; for tests.
GpsReadResult readGpxWithQt(QIODevice &device, GpsSource &source, Track &track);

#endif
