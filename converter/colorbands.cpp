#include "colorbands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Nine evenly spaced samples of matplotlib's viridis.
const std::array<QRgb, ColorBands::count> viridis = {
    0x440154, 0x472c7a, 0x3b518b, 0x2c718e, 0x21908d, 0x27ad81, 0x5cc863, 0xaadc32, 0xfde725};

// As many decimals as the band width needs to tell neighbouring bounds apart.
QString boundText(double value, double width)
{
    const int decimals = std::clamp(1 - int(std::floor(std::log10(width))), 0, 6);
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

ColorBands::ColorBands(double minimum, double maximum)
{
    // A channel that never changes still gets a band in the middle of the ramp.
    if (!(maximum > minimum)) {
        const double half = std::max(std::fabs(minimum) * 0.5, 0.5);
        minimum -= half;
        maximum += half;
    }
    low = minimum;
    width = (maximum - minimum) / count;
}

int ColorBands::bandOf(double value) const
{
    const int band = int(std::floor((value - low) / width));
    return std::clamp(band, 0, count - 1);
}

QColor ColorBands::color(int band)
{
    return {viridis[std::size_t(std::clamp(band, 0, count - 1))]};
}

QString ColorBands::kmlColor(const QColor &color)
{
    return QStringLiteral("%1%2%3%4")
        .arg(color.alpha(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'));
}

QString ColorBands::rangeText(int band) const
{
    return boundText(lowerBound(band), width) + QStringLiteral(" – ") +
           boundText(upperBound(band), width);
}
