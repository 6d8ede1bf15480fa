// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GEOJSONWRITER_H
#define PENDRIX_GEOJSONWRITER_H

#include "giscolumns.h"
#include "matcher.h"
#include "track.h"

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QList>
#include <optional>
#include <vector>

// Writes NAME.geojson as it goes (RFC 7946: WGS 84 longitude, latitude and altitude): a
// FeatureCollection of one Point a placed reading, then the track as one MultiLineString. The
// readings come first, so that QGIS, which takes a layer's geometry type from its first feature,
// opens the file as points and draws the track through its style (see qgisStyle()).
class GeoJsonWriter {
public:
    GeoJsonWriter(QIODevice *device, GisColumns columns);

    // `time` in ISO 8601 UTC; `band` is -1 for a reading without a value of the colour
    // channel, and `color` its colour as "#rrggbb". `numbers` holds the value of each numeric
    // column, nullopt where it has none.
    void writeReading(const QByteArray &time, const Match &position, int band,
                      const QByteArray &color, const QList<QByteArray> &values,
                      const std::vector<std::optional<double>> &numbers);
    // The stretches of the track between its breaks; a lone fix between two breaks is no line
    // and is left out. Then the end of the file.
    void end(const std::vector<Fix> &fixes, TimeMs maxGap);

    bool hasError() const { return writeFailed; }

private:
    void passOn(bool all = false);

    QIODevice *device;
    GisColumns columns;
    // Each column's name as a JSON string and its colon, ahead of its value.
    std::vector<QByteArray> keys;
    // The same for the fields of the file's own, with what comes before each.
    QByteArray timeKey;
    QByteArray bandKey;
    QByteArray colorKey;
    QByteArray bytes;
    bool first = true;
    bool writeFailed = false;
};

// `text` as the inside of a JSON string.
void appendJsonString(QByteArray &out, const QByteArray &text);

#endif
