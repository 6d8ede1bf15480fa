// SPDX-License-Identifier: GPL-3.0-or-later

#include "nmeasentence.h"

// The checksum is the XOR of the bytes in `body` alone; "$" and "*" stay out of it.
QByteArray nmeaSentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

QByteArray nmeaLine(const QByteArray &body)
{
    return nmeaSentence(body) + "\r\n";
}
