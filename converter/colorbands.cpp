#include "colorbands.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int mostDigits = 15;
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
            value = std::round(value / step) * step;
            decimals = 0;
        }
    }
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0) {
        text.remove(0, 1);
    }
    return text.replace(QLatin1Char('-'), QChar(0x2212)); // a minus sign, not a hyphen
}

} // namespace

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
        from -= half;
        to += half;
    }
    low = from;
    width = (to - from) / bands;

    // The fewest decimals (or significant digits) that keep every bound apart and close to
    // its exact value.
    for (precision = scale == ColorScale::Log ? 1 : 0; precision < mostDigits; ++precision) {
        bool readable = true;
        QString previous;
        for (int index = 0; index <= bands && readable; ++index) {
            const double exact = low + index * width;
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
    return scale == ColorScale::Log ? std::pow(10.0, value) : value;
}

int ColorBands::bandOf(double value) const
{
    if (scale == ColorScale::Log && !(value > 0)) {
        return -1;
    }
    const double band = std::floor((toScale(value) - low) / width);
    return int(std::clamp(band, 0.0, double(bands - 1)));
}

QColor ColorBands::color(int band) const
{
    return paletteColor(palette, double(std::clamp(band, 0, bands - 1)) / (bands - 1));
}

QString ColorBands::boundText(int index) const
{
    return roundedText(fromScale(low + index * width), precision, scale);
}

QString ColorBands::rangeText(int band) const
{
    if (fixedRange && band == 0) {
        return QStringLiteral("≤ ") + boundText(1);
    }
    if (fixedRange && band == bands - 1) {
        return QStringLiteral("≥ ") + boundText(band);
    }
    return boundText(band) + QStringLiteral(" – ") + boundText(band + 1);
}
