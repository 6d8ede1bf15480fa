// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmzimages.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

// Paints the marker and legend pictures into in-memory images and returns them as encoded PNG
// bytes. Each public function makes its own image, ends its painter and then hands the pixels to
// the one shared encoder, so no state is kept between calls. The markers have a fixed size, while
// the legend is measured from its texts before its image is created.
constexpr int dotSize = 32;
constexpr int legendMargin = 8;
constexpr int swatchSize = 14;
constexpr int rowHeight = 20;
constexpr double pi = 3.14159265358979323846;

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray dotImagePng()
{
    QImage image(dotSize, dotSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be filled before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 2));
    painter.setBrush(Qt::white);
    // The pen's 2 pixels straddle the edge, so the outline spans 2 to 30 of the 32 pixels and is
    // not cut off.
    painter.drawEllipse(QRectF(3, 3, dotSize - 6, dotSize - 6));
    painter.end();
    return png(image);
}

QByteArray summaryMarkerPng()
{
    QImage image(dotSize, dotSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 2));
    painter.setBrush(Qt::white);
    QPolygonF star;
    constexpr int points = 10;
    const QPointF centre(dotSize / 2.0, dotSize / 2.0);
    for (int i = 0; i < points; ++i) {
        // Even points lie on the outer radius of 14, odd ones on the inner radius of 6.4. As y
        // grows downwards, the -0.5 puts point 0 at the top, (16, 2), and each further point is 36
        // degrees on.
        const double radius = (i % 2 == 0 ? dotSize / 2.0 - 2 : dotSize / 5.0);
        const double angle = pi * (2.0 * i / points - 0.5);
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    painter.drawPolygon(star);
    painter.end();
    return png(image);
}

PngImage legendImagePng(const ColorBands &bands, const QString &channelName,
                        const QString &alarmLabel)
{
    QFont font;
    // Set in pixels, not points, so that the text fits the fixed row height at any screen
    // resolution.
    font.setPixelSize(12);
    QFont titleFont = font;
    titleFont.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics titleMetrics(titleFont);

    QStringList labels;
    // The drawing loop relies on this order: bands from the highest down, then "no value", then
    // the alarm.
    for (int band = bands.count() - 1; band >= 0; --band) {
        labels.append(bands.rangeText(band));
    }
    labels.append(QStringLiteral("no value"));
    if (!alarmLabel.isEmpty()) {
        labels.append(alarmLabel);
    }
    int textWidth = titleMetrics.horizontalAdvance(channelName);
    for (const QString &label : labels) {
        textWidth = qMax(textWidth, swatchSize + 6 + metrics.horizontalAdvance(label));
    }
    const int width = qMin(textWidth, 400) + 2 * legendMargin;
    // The extra row is the title's: 5 bands with an alarm make 7 labels, so 16 + 20 * 8 = 176
    // pixels.
    const int height = 2 * legendMargin + rowHeight * (int(labels.size()) + 1);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 255, 220));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(
        QRect(legendMargin, legendMargin, width - 2 * legendMargin, rowHeight),
        Qt::AlignVCenter | Qt::AlignLeft,
        titleMetrics.elidedText(channelName, Qt::ElideRight, width - 2 * legendMargin));
    painter.setFont(font);
    for (int row = 0; row < labels.size(); ++row) {
        const int top = legendMargin + rowHeight * (row + 1);
        const bool isBand = row < bands.count();
        const QRect swatchRect(legendMargin, top + (rowHeight - swatchSize) / 2, swatchSize,
                               swatchSize);
        // With 5 bands, rows 0 to 4 are bands 4 to 0, row 5 is "no value" and row 6 the alarm.
        if (row > bands.count()) {
            // The alarm level: a ring in signal red around where its dots are drawn larger.
            painter.setPen(QPen(QColor(0xd0, 0x10, 0x10), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(swatchRect.adjusted(1, 1, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(QRect(legendMargin + swatchSize + 6, top, width, rowHeight),
                             Qt::AlignVCenter | Qt::AlignLeft, labels[row]);
            continue;
        }
        const QColor swatch =
            isBand ? bands.color(bands.count() - 1 - row) : ColorBands::noValueColor();
        painter.setPen(QColor(0, 0, 0, 120));
        painter.setBrush(swatch);
        painter.drawEllipse(swatchRect);
        // Text is drawn with the pen, which still has the outline's translucent colour.
        painter.setPen(Qt::black);
        painter.drawText(QRect(legendMargin + swatchSize + 6, top, width, rowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, labels[row]);
    }
    painter.end();
    return {png(image), image.size()};
}
