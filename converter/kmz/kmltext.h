// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLTEXT_H
#define PENDRIX_KMLTEXT_H

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>

// Small pieces of KML text that the writers of doc.kml's parts share.

// A colour as KML writes it: alpha, blue, green, red, in hexadecimal.
QString kmlColor(const QColor &color, int alpha = 0xff);
// Appends <name>text</name>; `text` must already be escaped.
void appendKmlElement(QByteArray &out, const char *name, const QByteArray &text);
// `value` / 10^decimals as decimal text: coordinates from their integer units, formatted without
// a locale or a double, for a million of them. The GIS files write their coordinates with it too.
void appendFixedDecimal(QByteArray &out, qint64 value, int decimals);

#endif
