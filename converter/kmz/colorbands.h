// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_COLORBANDS_H
#define PENDRIX_COLORBANDS_H

#include "palettes.h"

#include <QColor>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

enum class ColorScale { Linear, Log };

// How the readings are coloured: over a fixed range or the readings' own, in how many bands,
// on which scale and along which ramp.
struct ColorScaleOptions {
    static constexpr int defaultBands = 9;
    static constexpr int fewestBands = 2;
    static constexpr int mostBands = 12;

    std::optional<std::pair<double, double>> range;
    int bands = defaultBands;
    // Edges given outright, ascending, two or more: one band between each two. Instead of the
    // range and the number of bands; on a linear scale only.
    std::vector<double> edges;
    ColorScale scale = ColorScale::Linear;
    Palette palette = Palette::Viridis;
};

// Bands of equal width (on a log scale, of equal ratio) from the minimum to the maximum,
// coloured along a palette from its dark end to its bright end.
class ColorBands {
public:
    // `minimum` and `maximum` are the fixed range when the options give one, else the range of
    // the readings; on a log scale both must be positive.
    ColorBands(double minimum, double maximum, const ColorScaleOptions &options);

    // The bands between edges given outright (ColorScaleOptions::edges), not empty.
    explicit ColorBands(const ColorScaleOptions &options);

    int count() const { return bands; }
    bool hasGivenEdges() const { return !edges.empty(); }
    // Values outside the range take the first or last band; -1 for a value a log scale cannot
    // show (0 or less).
    int bandOf(double value) const;
    double lowerBound(int band) const { return fromScale(scaleBound(band)); }
    double upperBound(int band) const { return fromScale(scaleBound(band + 1)); }
    QColor color(int band) const;
    // Readings without a value of the channel.
    static QColor noValueColor() { return {0x9e, 0x9e, 0x9e}; }
    // The legend's text for a band, rounded to readable numbers that still tell every band
    // apart: "12.5 – 13.75"; with a fixed range the end bands read "≤ 10" and "≥ 90".
    QString rangeText(int band) const;

private:
    // The edge below band `index` (the top edge for index == count()), in scale units.
    double scaleBound(int index) const;
    double toScale(double value) const;
    double fromScale(double value) const;
    QString boundText(int index) const;

    ColorScale scale;
    Palette palette;
    int bands;
    bool fixedRange;
    // In scale units. Every edge stays finite, also for readings near ±1.8e308, whose
    // difference no double holds.
    double low = 0;
    double high = 1;
    double width = 1;
    int precision = 0;
    std::vector<double> edges;
};

#endif
