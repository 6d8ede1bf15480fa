// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmltext.h"

QString kmlColor(const QColor &color, int alpha)
{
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
