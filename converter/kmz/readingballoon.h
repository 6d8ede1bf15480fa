// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_READINGBALLOON_H
#define PENDRIX_READINGBALLOON_H

#include <QString>
#include <QStringList>

// The KML Schema that types each reading's values: its id, which every reading's SchemaData
// names, and its name, by which balloon templates name its fields.
inline const char *const readingSchemaId = "r";
inline const char *const readingSchemaName = "reading";

// The balloon of every reading, shared by the reading styles instead of a description in each
// placemark: the reading's name, then a row for each field, its value put in by the viewer
// ($[reading/field]). `fieldNames` are the columns' names in the KMZ.
QString readingBalloonText(const QStringList &fieldNames);

#endif
