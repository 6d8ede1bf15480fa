// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_QGISSTYLE_H
#define PENDRIX_QGISSTYLE_H

#include "colorbands.h"

#include <QByteArray>
#include <QString>
#include <optional>

// NAME.qml, the QGIS style of NAME.geojson, which QGIS applies by itself to a data file with a
// style of the same name beside it. A graduated renderer with the KMZ legend's classes: each
// band in its colour under its range, grey for readings without a value of the channel, and
// the track as a line in its KMZ colour. The classes are taken from each reading's band, not
// from its value, so that every reading falls in the KMZ's band: QGIS's ranges hold both their
// ends, the KMZ's bands only their lower one. `bands` is empty when no column holds numbers.
QByteArray qgisStyle(const std::optional<ColorBands> &bands);

#endif
