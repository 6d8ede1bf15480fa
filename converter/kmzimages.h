#ifndef PENDRIX_KMZIMAGES_H
#define PENDRIX_KMZIMAGES_H

#include "colorbands.h"

#include <QByteArray>
#include <QString>

// A dot of `color` on transparency, as PNG.
QByteArray dotImagePng(const QColor &color);

// The legend shown over the map: the channel's name, then one swatch and value range per band
// (highest on top), and a grey swatch for readings without a value. Needs a QGuiApplication
// for its fonts.
QByteArray legendImagePng(const ColorBands &bands, const QString &channelName);

#endif
