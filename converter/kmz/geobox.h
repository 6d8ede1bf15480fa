// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GEOBOX_H
#define PENDRIX_GEOBOX_H

#include <algorithm>
#include <limits>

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
