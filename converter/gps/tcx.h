#ifndef PENDRIX_TCX_H
#define PENDRIX_TCX_H

#include "gpsformat.h"

#include <QIODevice>

// Training Center XML: the trackpoints that have a position. The drawn track breaks between
// tracks (a device starts a new one after a pause).
extern const GpsFormat tcxFormat;

// The same read with QXmlStreamReader alone, which the lean scanner falls back on; for tests.
GpsReadResult readTcxWithQt(QIODevice &device, GpsSource &source, Track &track);

#endif
