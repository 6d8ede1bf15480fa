// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GISTEXT_H
#define PENDRIX_GISTEXT_H

#include "kmltext.h"

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QtGlobal>

// Text of the GeoJSON and the CSV, formatted straight into bytes: a long survey has a million
// readings, each with its position and values.

// The shortest text that reads back as `value`, with a point for decimals whatever the locale,
// without an exponent where the number is neither huge nor tiny. `value` must be finite.
void appendNumber(QByteArray &out, double value);
// "lon, lat[, alt]" parts, seven decimals for the degrees (about a centimetre, as in the KMZ)
// and one for the altitude in metres; `separator` between them. The altitude is left out when
// it is unknown (NaN).
void appendPosition(QByteArray &out, double latitude, double longitude, double altitude,
                    char separator);
// `text` as valid UTF-8: a byte that is not UTF-8 becomes U+FFFD.
QByteArray validUtf8(const QByteArray &text);
// "#rrggbb".
QByteArray hexColor(const QColor &color);

// Hands `bytes` to `device` once there are `enough` of them, or all of them, and empties it;
// `writeFailed` is set by the first write the device refuses, after which nothing more goes.
void passOnBytes(QIODevice &device, QByteArray &bytes, int enough, bool all, bool &writeFailed);

#endif
