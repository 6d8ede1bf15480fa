// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmlfieldnames.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace {

// GDAL's LIBKML driver's own fields, which togeojson's properties overlap.
constexpr std::array reservedNames{"name",       "description",  "timestamp",  "begin",
                                   "end",        "altitudemode", "tessellate", "extrude",
                                   "visibility", "draworder",    "icon"};

// Compares exactly, so the name must come in lower-cased already; "Name" as it stands would not
// match.
bool isReserved(const QString &lowerName)
{
    return std::any_of(reservedNames.cbegin(), reservedNames.cend(),
                       [&](const char *reserved) { return lowerName == QLatin1String(reserved); });
}

} // namespace

KmlFieldNames kmlFieldNames(const QStringList &columnNames)
{
    // Holds the lower-cased original names of all columns before the first renaming, so that a new
    // name cannot meet a column further down the list.
    QSet<QString> taken;
    for (const QString &name : columnNames) {
        taken.insert(name.toLower());
    }
    KmlFieldNames result;
    result.names.reserve(columnNames.size());
    for (const QString &name : columnNames) {
        if (!isReserved(name.toLower())) {
            result.names.append(name);
            continue;
        }
        QString renamed = name + QStringLiteral("_px");
        // With the columns "Name" and "name_px", the first try "Name_px" is taken in lower case,
        // so number 2 gives "Name_px2".
        for (int number = 2; taken.contains(renamed.toLower()); ++number) {
            renamed = name + QStringLiteral("_px") + QString::number(number);
        }
        // Recorded for the columns still to come: after "Name" became "Name_px", a second column
        // "name" gets "name_px2".
        taken.insert(renamed.toLower());
        result.names.append(renamed);
        result.renamed.emplace_back(name, renamed);
    }
    return result;
}
