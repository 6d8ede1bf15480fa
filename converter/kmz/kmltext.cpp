// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmltext.h"

#include <array>

QString kmlColor(const QColor &color, int alpha)
{
    // Two digits for each part, padded with zero: opaque pure red gives "ff0000ff".
    return QString::asprintf("%02x%02x%02x%02x", alpha, color.blue(), color.green(), color.red());
}

void appendKmlElement(QByteArray &out, const char *name, const QByteArray &text)
{
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += '>';
}

void appendFixedDecimal(QByteArray &out, qint64 value, int decimals)
{
    // Filled from the back, as the digits come lowest first.
    std::array<char, 32> text{};
    auto at = text.size();
    // Negated as unsigned, because the smallest qint64 has no positive counterpart in qint64.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    for (int digit = 0; digit < decimals; ++digit) {
        text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0) {
        text[--at] = '.';
    }
    // Runs at least once, so a digit stands before the point: -5 with 7 decimals gives
    // "-0.0000005".
    do {
        text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
        text[--at] = '-';
    }
    out.append(text.data() + at, int(text.size() - at));
}
