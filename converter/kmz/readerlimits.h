// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_READERLIMITS_H
#define PENDRIX_READERLIMITS_H

#include <QString>
#include <QtGlobal>

// Placed readings from which the readers of KMZ files struggle, as measured on a walked
// survey (a fix and a reading each second): from the first, QGIS draws the readings as one
// block of colour and togeojson (web maps) needs about 2 GB; from the second, togeojson needs
// over 4 GB and Marble half a minute and a gigabyte, growing with the survey.
inline constexpr qint64 readingsReadersStruggleWith = 50'000;
inline constexpr qint64 readingsReadersFailWith = 200'000;

// The report's warning about a KMZ of `readings` placed readings that readers handle badly,
// with what to do instead; empty for a smaller one.
QString readerLimitsWarning(qint64 readings);

#endif
