// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMZIMAGES_H
#define PENDRIX_KMZIMAGES_H

#include "colorbands.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// A PNG image with its size in pixels.
struct PngImage {
    QByteArray bytes;
    QSize size;
};

// A white dot with a dark outline on transparency, as PNG. Viewers tint it with each style's
// icon colour (white times the colour is the colour); the outline stays dark on any map.
QByteArray dotImagePng();

// A white star with a dark outline, the marker of the summary's placemarks, tinted as the dot.
QByteArray summaryMarkerPng();

// The legend shown over the map: the channel's name, then one swatch and value range per band
// (highest on top), and a grey swatch for readings without a value; with `alarmLabel`, a last
// row marks the alarm level. Needs a QGuiApplication for its fonts.
PngImage legendImagePng(const ColorBands &bands, const QString &channelName,
                        const QString &alarmLabel = QString());

#endif
