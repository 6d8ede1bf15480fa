// SPDX-License-Identifier: GPL-3.0-or-later

#include "palettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Evenly spaced samples of matplotlib's ramps, from the dark end to the bright end; colours in
// between are interpolated.
const std::array<std::vector<QRgb>, 5> ramps = {{
    // viridis
    {0x440154, 0x482576, 0x414487, 0x355f8d, 0x2a788e, 0x21918c, 0x22a884, 0x42be71, 0x7ad151,
     0xbddf26, 0xfde725},
    // cividis
    {0x00224e, 0x123570, 0x3b496c, 0x575d6d, 0x707173, 0x8a8678, 0xa59c74, 0xc3b369, 0xe1cc55,
     0xfee838},
    // magma
    {0x000004, 0x150e38, 0x3b0f70, 0x641a80, 0x8c2981, 0xb73779, 0xde4968, 0xf66e5c, 0xfe9f6d,
     0xfecf92, 0xfcfdbf},
    // plasma
    {0x0d0887, 0x43039e, 0x6a00a8, 0x8f0da4, 0xb12a90, 0xcc4778, 0xe16462, 0xf1834c, 0xfca636,
     0xfcce25, 0xf0f921},
    // inferno
    {0x000004, 0x180c3c, 0x420a68, 0x6a176e, 0x932667, 0xbc3754, 0xdd513a, 0xf3761b, 0xfca50a,
     0xf6d746, 0xfcffa4},
}};

} // namespace

// The order must match the Palette enumerators and the rows of ramps, since the same number
// indexes both.
const QStringList &paletteNames()
{
    static const QStringList names{QStringLiteral("viridis"), QStringLiteral("cividis"),
                                   QStringLiteral("magma"), QStringLiteral("plasma"),
                                   QStringLiteral("inferno")};
    return names;
}

QString paletteName(Palette palette)
{
    // value() gives an empty string for a number outside the list.
    return paletteNames().value(int(palette));
}

std::optional<Palette> paletteNamed(const QString &name)
{
    // Case and outer spaces are forgiven: " Magma" gives index 2. An unknown name gives -1 and so
    // no palette.
    const int index = int(paletteNames().indexOf(name.trimmed().toLower()));
    return index >= 0 ? std::optional<Palette>(Palette(index)) : std::nullopt;
}

QColor paletteColor(Palette palette, double position)
{
    const std::vector<QRgb> &ramp = ramps[std::size_t(palette)];
    const double scaled = std::clamp(position, 0.0, 1.0) * double(ramp.size() - 1);
    // Stops one short of the last sample so that below + 1 exists: at position 1 scaled is 10,
    // below 9 and share 1, which yields the last colour exactly.
    const auto below = std::min(std::size_t(scaled), ramp.size() - 2);
    const double share = scaled - double(below);
    const QColor low(ramp[below]);
    const QColor high(ramp[below + 1]);
    // For viridis at 0.25, scaled is 2.5, so the colour lies halfway between samples 2 and 3: red
    // 65 and 53 give 59, green 68 and 95 give 82.
    const auto mix = [share](int a, int b) {
        return int(std::lround(a + (b - a) * share));
    };
    return {mix(low.red(), high.red()), mix(low.green(), high.green()),
            mix(low.blue(), high.blue())};
}
