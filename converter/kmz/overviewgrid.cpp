// SPDX-License-Identifier: GPL-3.0-or-later

#include "overviewgrid.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// The smallest cell: a survey in one place still gets a square that can be seen close up.
constexpr double fewestMetres = 1;
// Near the poles a degree of longitude shrinks to nothing; the cells stay finite there.
constexpr double leastMeridianScale = 0.01;

// The first of 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10, 12 … metres that is at least `metres`, so
// that the cells' size reads as a round figure and the grid holds nearly as many cells as it
// may.
double roundSide(double metres)
{
    double decade = std::pow(10.0, std::floor(std::log10(std::max(metres, fewestMetres))));
    for (;;) {
        for (const double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
            if (step * decade >= metres) {
                return step * decade;
            }
        }
        decade *= 10;
    }
}

int cellsAcross(double span, double step)
{
    return std::max(1, int(std::ceil(span / step)));
}

} // namespace

int OverviewGrid::cellsFor(qint64 readings)
{
    return int(std::clamp<qint64>(readings / leastReadingsPerCell, fewestCells, mostCells));
}

OverviewGrid::OverviewGrid(const GeoBox &extent, int cellBudget)
    : south(extent.south), west(extent.west)
{
    const double budget = std::clamp(cellBudget, 1, mostCells);
    const double scale = std::max(leastMeridianScale,
                                  std::cos(qDegreesToRadians((extent.south + extent.north) / 2)));
    const double height = (extent.north - extent.south) * metresPerDegreeOfLatitude;
    const double width = (extent.east - extent.west) * metresPerDegreeOfLatitude * scale;
    // The side that would cut the extent into `budget` squares, then rounded up, and up again
    // while the squares that cover the extent are too many.
    double side = std::max(
        {std::sqrt(height * width / budget), height / budget, width / budget, fewestMetres});
    side = roundSide(side);
    while (double(cellsAcross(height, side)) * cellsAcross(width, side) > budget) {
        side = roundSide(side * 1.01);
    }
    sideMetres = side;
    rowCount = cellsAcross(height, side);
    columnCount = cellsAcross(width, side);
    latitudeStep = side / metresPerDegreeOfLatitude;
    longitudeStep = side / (metresPerDegreeOfLatitude * scale);
    cells.resize(std::size_t(rowCount) * std::size_t(columnCount));
}

int OverviewGrid::indexOf(double value, double origin, double step, int count) const
{
    // A reading on the far edge of the extent belongs to the last cell.
    return std::clamp(int(std::floor((value - origin) / step)), 0, count - 1);
}

void OverviewGrid::add(double latitude, double longitude, TimeMs time, std::optional<double> value)
{
    const int row = indexOf(latitude, south, latitudeStep, rowCount);
    const int column = indexOf(longitude, west, longitudeStep, columnCount);
    OverviewCell &into = cells[std::size_t(row) * std::size_t(columnCount) + std::size_t(column)];
    ++into.readings;
    into.first = std::min(into.first, time);
    into.last = std::max(into.last, time);
    if (value) {
        ++into.values;
        into.minimum = std::min(into.minimum, *value);
        into.maximum = std::max(into.maximum, *value);
        into.sum += *value;
    }
}

GeoBox OverviewGrid::cellBox(int row, int column) const
{
    GeoBox cellBox;
    cellBox.south = south + row * latitudeStep;
    // The last row and column reach a little beyond the extent, but never beyond the globe.
    cellBox.north = std::min(90.0, cellBox.south + latitudeStep);
    cellBox.west = west + column * longitudeStep;
    cellBox.east = std::min(180.0, cellBox.west + longitudeStep);
    return cellBox;
}

GeoBox OverviewGrid::box() const
{
    GeoBox whole = cellBox(0, 0);
    const GeoBox last = cellBox(rowCount - 1, columnCount - 1);
    whole.north = last.north;
    whole.east = last.east;
    return whole;
}
