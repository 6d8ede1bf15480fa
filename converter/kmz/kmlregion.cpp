// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmlregion.h"

#include "kmltext.h"

namespace {

QByteArray degrees(double value)
{
    // Fixed notation, since the default format may turn to an exponent for small values: 0.00001
    // becomes "0.0000100".
    return QByteArray::number(value, 'f', 7);
}

} // namespace

void appendRegion(QByteArray &out, const GeoBox &box, RegionLod lod)
{
    // Adds to what `out` already holds. The element texts are plain numbers, so they meet
    // appendKmlElement's demand for escaped text as they are.
    out += "<Region><LatLonAltBox>";
    appendKmlElement(out, "north", degrees(box.north));
    appendKmlElement(out, "south", degrees(box.south));
    appendKmlElement(out, "east", degrees(box.east));
    appendKmlElement(out, "west", degrees(box.west));
    out += "</LatLonAltBox><Lod>";
    appendKmlElement(out, "minLodPixels", QByteArray::number(lod.minPixels));
    appendKmlElement(out, "maxLodPixels", QByteArray::number(lod.maxPixels));
    out += "</Lod></Region>";
}
