// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_OVERVIEWFOLDER_H
#define PENDRIX_OVERVIEWFOLDER_H

#include "colorbands.h"
#include "kmlregion.h"
#include "overviewgrid.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Where Google Earth swaps the overview for the readings: the size on screen of the grid's box
// at which each cell is about as large as overviewCellPixels. The folder "Readings" is shown
// from there on and the folder "Overview" up to there. One Region on each folder rather than on
// each reading, which would make every reading's placemark two fifths larger.
inline constexpr int overviewCellPixels = 256;
RegionLod readingsLod(const OverviewGrid &grid);
RegionLod overviewLod(const OverviewGrid &grid);

// The folder "Overview": a square for each cell that holds readings, in the colour of the band
// of its highest reading (grey when none has a value), its balloon giving the cell's count,
// minimum, mean, maximum and first and last time. `channelName` names the values. The KML goes
// to `write` a cell at a time, so that the folder is never held whole.
void writeOverviewFolder(const OverviewGrid &grid, const std::optional<ColorBands> &bands,
                         const QString &channelName,
                         const std::function<void(const QByteArray &)> &write);

// A cell's side as it reads: "500 m", "1.5 km".
QString cellSideText(double metres);

// The band a cell is coloured by: that of its highest reading, -1 for none.
int overviewBand(const OverviewCell &cell, const std::optional<ColorBands> &bands);

#endif
