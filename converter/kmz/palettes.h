// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PALETTES_H
#define PENDRIX_PALETTES_H

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// Colour ramps whose steps look equally far apart, that stay readable for colour-blind users
// and that darken steadily, so that they also read in grey.
enum class Palette { Viridis, Cividis, Magma, Plasma, Inferno };

// "viridis", "cividis", …, as written in options.
QString paletteName(Palette palette);
const QStringList &paletteNames();
std::optional<Palette> paletteNamed(const QString &name);

// The colour at `position` along the ramp, 0 the dark end and 1 the bright end.
QColor paletteColor(Palette palette, double position);

#endif
