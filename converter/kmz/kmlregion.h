// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLREGION_H
#define PENDRIX_KMLREGION_H

#include "geobox.h"

#include <QByteArray>

// When Google Earth draws a feature: while its box is in view and the box's size on screen
// (the square root of its area, in pixels) is from minPixels up to maxPixels (-1: no limit).
struct RegionLod {
    int minPixels = 0;
    int maxPixels = -1;
};

// Appends a KML Region of `box` and `lod`, in the place of a Feature's Region: after its
// styleUrl and style, before its ExtendedData.
void appendRegion(QByteArray &out, const GeoBox &box, RegionLod lod);

#endif
