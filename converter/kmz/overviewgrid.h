// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_OVERVIEWGRID_H
#define PENDRIX_OVERVIEWGRID_H

#include "geobox.h"
#include "timeparse.h"

#include <limits>
#include <optional>
#include <vector>

// From this many placed readings on, the KMZ gets an overview unless the user says otherwise:
// from about here the map viewers draw the readings as one block of colour, or slowly.
inline constexpr qint64 overviewFromReadings = 50'000;

// What the readings that fall in one cell of the overview add up to.
struct OverviewCell {
    qint64 readings = 0;
    qint64 values = 0; // of those, the ones with a number of the channel
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double sum = 0;
    TimeMs first = std::numeric_limits<TimeMs>::max();
    TimeMs last = std::numeric_limits<TimeMs>::min();

    double mean() const { return sum / double(values); }
};

// A grid of square cells over the placed readings' extent, square on the ground rather than in
// degrees, with the statistics of the readings in each. Its memory is that of its cells, a few
// thousand at most, whatever the number of readings.
class OverviewGrid {
public:
    static constexpr int mostCells = 4096;
    // A cell stands for at least this many readings on average, so that a survey just over the
    // overview's threshold gets a few hundred cells, not thousands of a dozen readings each:
    // the cells then read as an overview and add little to the file.
    static constexpr int leastReadingsPerCell = 50;
    static constexpr int fewestCells = 64;

    // How many cells a grid for this many readings may have.
    static int cellsFor(qint64 readings);

    // `extent` holds every reading that will be added; it must not be empty. The grid has at
    // most `cellBudget` cells, fewer where the round side of a cell leaves some over.
    explicit OverviewGrid(const GeoBox &extent, int cellBudget = mostCells);

    void add(double latitude, double longitude, TimeMs time, std::optional<double> value);

    int columns() const { return columnCount; }
    int rows() const { return rowCount; }
    // The side of a cell on the ground, in metres.
    double cellMetres() const { return sideMetres; }
    const OverviewCell &cell(int row, int column) const
    {
        return cells[std::size_t(row) * std::size_t(columnCount) + std::size_t(column)];
    }
    GeoBox cellBox(int row, int column) const;
    // The box of the whole grid, a little larger than the extent it was made for.
    GeoBox box() const;

private:
    int indexOf(double value, double origin, double step, int count) const;

    double south;
    double west;
    double latitudeStep;
    double longitudeStep;
    double sideMetres;
    int columnCount = 1;
    int rowCount = 1;
    std::vector<OverviewCell> cells;
};

#endif
