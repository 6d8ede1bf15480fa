#ifndef PENDRIX_COLORBANDS_H
#define PENDRIX_COLORBANDS_H

#include <QColor>
#include <QString>

// Equal-width bands over a channel's range, coloured along viridis, a ramp whose steps look
// equally far apart and that stays readable for colour-blind users and in grey.
class ColorBands {
public:
    static constexpr int count = 9;

    ColorBands(double minimum, double maximum);

    int bandOf(double value) const;
    double lowerBound(int band) const { return low + band * width; }
    double upperBound(int band) const { return low + (band + 1) * width; }
    static QColor color(int band);
    // Readings without a value of the channel.
    static QColor noValueColor() { return {0x9e, 0x9e, 0x9e}; }
    // KML's aabbggrr.
    static QString kmlColor(const QColor &color);
    // "12.5 – 13.75"
    QString rangeText(int band) const;

private:
    double low;
    double width;
};

#endif
