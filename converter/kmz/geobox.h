// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GEOBOX_H
#define PENDRIX_GEOBOX_H

#include <algorithm>
#include <limits>

// A degree of latitude on the ground, near enough everywhere for the size of a grid cell or the
// distance of a point from a line a few kilometres long.
inline constexpr double metresPerDegreeOfLatitude = 111'320;

// A box of latitudes and longitudes in degrees, grown point by point; empty until the first.
struct GeoBox {
    double south = std::numeric_limits<double>::infinity();
    double north = -std::numeric_limits<double>::infinity();
    double west = std::numeric_limits<double>::infinity();
    double east = -std::numeric_limits<double>::infinity();

    bool isEmpty() const { return !(south <= north); }
    void add(double latitude, double longitude)
    {
        south = std::min(south, latitude);
        north = std::max(north, latitude);
        west = std::min(west, longitude);
        east = std::max(east, longitude);
    }
};

#endif
