// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_POSITION_H
#define PENDRIX_POSITION_H

#include <cmath>

// Whether degrees name a place on Earth: a latitude from -90 to 90 and a longitude from -180 to
// 180. NaN names none.
inline bool isValidPosition(double latitude, double longitude)
{
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

#endif
