// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GISCOLUMNS_H
#define PENDRIX_GISCOLUMNS_H

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The fields of the GeoJSON and CSV written beside the KMZ: first their own (the time, the
// position, the band), then the PX log's columns under their own names. A column whose name is
// one of those fields, in any case (GDAL finds fields by name in any case), gets a suffix that
// meets no other column either.
struct GisColumns {
    QStringList names;                                // one per PX column, in order
    std::vector<bool> numeric;                        // written as numbers, else as text
    std::vector<std::pair<QString, QString>> renamed; // column name, name in the files
};

// `numeric` says for each column whether it holds numbers wherever it has a value.
GisColumns gisColumns(const QStringList &columnNames, const std::vector<bool> &numeric);

// The fields of the files' own, in the order the CSV gives them.
namespace gisfield {
inline constexpr const char *time = "time_utc";
inline constexpr const char *latitude = "latitude";
inline constexpr const char *longitude = "longitude";
inline constexpr const char *altitude = "altitude";
inline constexpr const char *band = "band";
inline constexpr const char *bandColor = "band_color"; // GeoJSON only
} // namespace gisfield

#endif
