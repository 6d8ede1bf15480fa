// SPDX-License-Identifier: GPL-3.0-or-later

#include "colorbands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int mostDigits = 15;
constexpr double largest = std::numeric_limits<double>::max();
// A rounded bound may move by this share of a band's width.
constexpr double roundingAllowed = 0.05;

// `value` with `decimals` decimals, or, for a log scale, with `digits` significant digits.
QString roundedText(double value, int precision, ColorScale scale)
{
    int decimals = precision;
    if (scale == ColorScale::Log && value > 0) {
        decimals = precision - 1 - int(std::floor(std::log10(value)));
        if (decimals < 0) {
            const double step = std::pow(10.0, double(-decimals));
            const double rounded = std::round(value / step) * step;
            // Rounding up past the largest double would make it infinite.
            value = std::isfinite(rounded) ? rounded : std::floor(value / step) * step;
            decimals = 0;
        }
    }
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0) {
        text.remove(0, 1);
    }
    return text.replace(QLatin1Char('-'), QChar(0x2212)); // a minus sign, not a hyphen
}

// The shortest text that reads back as `value`, with a minus sign: an edge as it was given.
QString edgeText(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('-'), QChar(0x2212));
}

} // namespace

ColorBands::ColorBands(const ColorScaleOptions &options)
    : scale(ColorScale::Linear), palette(options.palette), bands(int(options.edges.size()) - 1),
      fixedRange(true), low(options.edges.front()), high(options.edges.back()), edges(options.edges)
{}

ColorBands::ColorBands(double minimum, double maximum, const ColorScaleOptions &options)
    : scale(options.scale), palette(options.palette),
      bands(
          std::clamp(options.bands, ColorScaleOptions::fewestBands, ColorScaleOptions::mostBands)),
      fixedRange(options.range.has_value())
{
    double from = toScale(minimum);
    double to = toScale(maximum);
    // A channel that never changes still gets a band in the middle of the ramp.
    if (!(to > from)) {
        const double half = scale == ColorScale::Log ? 0.5 : std::max(std::fabs(from) * 0.5, 0.5);
        const bool log = scale == ColorScale::Log;
        from = std::max(from - half,
                        log ? std::log10(std::numeric_limits<double>::denorm_min()) : -largest);
        to = std::min(to + half, log ? std::log10(largest) : largest);
    }
    low = from;
    high = to;
    width = (to - from) / bands;
    if (!std::isfinite(width)) {
        // Divided before the difference is taken, which no double holds.
        width = to / bands - from / bands;
    }
    if (!(width > 0)) {
        width = std::numeric_limits<double>::denorm_min();
    }

    // The fewest decimals (or significant digits) that keep every bound apart and close to
    // its exact value.
    for (precision = scale == ColorScale::Log ? 1 : 0; precision < mostDigits; ++precision) {
        bool readable = true;
        QString previous;
        for (int index = 0; index <= bands && readable; ++index) {
            const double exact = scaleBound(index);
            const QString text = boundText(index);
            const double shown = QString(text).replace(QChar(0x2212), QLatin1Char('-')).toDouble();
            readable = text != previous && (scale == ColorScale::Linear || shown > 0) &&
                       std::fabs(toScale(shown) - exact) <= roundingAllowed * width;
            previous = text;
        }
        if (readable) {
            break;
        }
    }
}

double ColorBands::toScale(double value) const
{
    return scale == ColorScale::Log ? std::log10(value) : value;
}

double ColorBands::fromScale(double value) const
{
    return scale == ColorScale::Log ? std::min(std::pow(10.0, value), largest) : value;
}

double ColorBands::scaleBound(int index) const
{
    if (!edges.empty()) {
        return edges[std::size_t(std::clamp(index, 0, bands))];
    }
    if (index <= 0) {
        return low;
    }
    if (index >= bands) {
        return high;
    }
    // Between the two ends, so never beyond them, whatever their size.
    const double share = double(index) / bands;
    return low * (1 - share) + high * share;
}

int ColorBands::bandOf(double value) const
{
    if (scale == ColorScale::Log && !(value > 0)) {
        return -1;
    }
    const double scaled = toScale(value);
    if (!(scaled > low)) {
        return 0;
    }
    if (!(scaled < high)) {
        return bands - 1;
    }
    if (!edges.empty()) {
        // The band whose lower edge is the last at or below the value.
        return int(std::upper_bound(edges.cbegin(), edges.cend(), value) - edges.cbegin()) - 1;
    }
    const double offset = scaled - low;
    const double band =
        std::floor(std::isfinite(offset) ? offset / width : scaled / width - low / width);
    return int(std::clamp(band, 0.0, double(bands - 1)));
}

QColor ColorBands::color(int band) const
{
    if (bands == 1) {
        return paletteColor(palette, 0.5);
    }
    return paletteColor(palette, double(std::clamp(band, 0, bands - 1)) / (bands - 1));
}

QString ColorBands::boundText(int index) const
{
    if (!edges.empty()) {
        return edgeText(scaleBound(index));
    }
    return roundedText(fromScale(scaleBound(index)), precision, scale);
}

QString ColorBands::rangeText(int band) const
{
    // Edges from a standard are shown as they were given, the outer ones too: the report
    // counts the readings beyond them.
    if (!edges.empty()) {
        return boundText(band) + QStringLiteral(" – ") + boundText(band + 1);
    }
    if (fixedRange && band == 0) {
        return QStringLiteral("≤ ") + boundText(1);
    }
    if (fixedRange && band == bands - 1) {
        return QStringLiteral("≥ ") + boundText(band);
    }
    return boundText(band) + QStringLiteral(" – ") + boundText(band + 1);
}
