// SPDX-License-Identifier: GPL-3.0-or-later

#include "gistext.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

void appendNumber(QByteArray &out, double value)
{
    // Fixed notation reads best, up to where it grows longer than the exponent form by much.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
    std::array<char, 400> text{};
    const std::to_chars_result result =
        plain
            ? std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed)
            : std::to_chars(text.data(), text.data() + text.size(), value);
    out.append(text.data(), int(result.ptr - text.data()));
}

void appendPosition(QByteArray &out, double latitude, double longitude, double altitude,
                    char separator)
{
    appendFixedDecimal(out, std::llround(longitude * 1e7), 7);
    out += separator;
    appendFixedDecimal(out, std::llround(latitude * 1e7), 7);
    if (!std::isnan(altitude) && std::fabs(altitude) < 1e12) {
        out += separator;
        appendFixedDecimal(out, std::llround(altitude * 10), 1);
    }
}

QByteArray validUtf8(const QByteArray &text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](char c) { return uchar(c) < 0x80; })) {
        return text;
    }
    return QString::fromUtf8(text).toUtf8();
}

QByteArray hexColor(const QColor &color)
{
    return color.name(QColor::HexRgb).toLatin1();
}

void passOnBytes(QIODevice &device, QByteArray &bytes, int enough, bool all, bool &writeFailed)
{
    if (writeFailed) {
        bytes.resize(0);
        return;
    }
    if (bytes.size() >= enough || (all && !bytes.isEmpty())) {
        // A write cut short (the disk filled up) is tried again for the rest, which fails with
        // the device's reason.
        for (qint64 done = 0; done < bytes.size() && !writeFailed;) {
            const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
            writeFailed = written <= 0;
            done += written;
        }
        bytes.resize(0);
    }
}
