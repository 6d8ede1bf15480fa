// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KML_H
#define PENDRIX_KML_H

#include "gpsformat.h"

#include <QIODevice>

// KML, and KML zipped as KMZ: the fixes are the points of gx:Track elements (each "when" with
// its "gx:coord"; the drawn track breaks between tracks) and placemarks that have a time stamp
// and a point, as many loggers write tracks and as this converter writes readings.
extern const GpsFormat kmlFormat;
extern const GpsFormat kmzFormat;

#endif
