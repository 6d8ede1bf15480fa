// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLFIELDNAMES_H
#define PENDRIX_KMLFIELDNAMES_H

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Names under which the PX log's columns go into each placemark's ExtendedData. GDAL (and with
// it QGIS) merges a value whose name equals one of its own KML fields, in any case, into that
// field, and togeojson lets some overwrite the placemark's own properties: a column "timestamp"
// would replace the reading's UTC time, a column "Name" its name. Such columns get a suffix,
// chosen so that it meets no other column either; the others keep their names.
struct KmlFieldNames {
    QStringList names;                                // one per column, in order
    std::vector<std::pair<QString, QString>> renamed; // column name, name in the KMZ
};

KmlFieldNames kmlFieldNames(const QStringList &columnNames);

#endif
