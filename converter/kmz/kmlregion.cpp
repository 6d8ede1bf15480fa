// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmlregion.h"

namespace {

void appendElement(QByteArray &out, const char *name, const QByteArray &text)
{
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += '>';
}

QByteArray degrees(double value)
{
    return QByteArray::number(value, 'f', 7);
}

} // namespace

void appendRegion(QByteArray &out, const GeoBox &box, RegionLod lod)
{
    out += "<Region><LatLonAltBox>";
    appendElement(out, "north", degrees(box.north));
    appendElement(out, "south", degrees(box.south));
    appendElement(out, "east", degrees(box.east));
    appendElement(out, "west", degrees(box.west));
    out += "</LatLonAltBox><Lod>";
    appendElement(out, "minLodPixels", QByteArray::number(lod.minPixels));
    appendElement(out, "maxLodPixels", QByteArray::number(lod.maxPixels));
    out += "</Lod></Region>";
}
