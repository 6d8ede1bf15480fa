// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a FIT file (header, definitions, data messages, CRCs).
#include "fit.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    buffer.open(QIODevice::ReadOnly);
    // A small window, so that pieces end inside headers, definitions and messages.
    ByteWindow bytes(buffer, qint64(size), 61);
    Track track;
    const FitReadResult result = readFit(bytes, track);
    if (result.fixes != qint64(track.size()) || result.fixes > result.records) {
        __builtin_trap();
    }
    for (const Fix &fix : track.points()) {
        if (fix.latitude() < -90 || fix.latitude() > 90 || fix.longitude() < -180 ||
            fix.longitude() > 180) {
            __builtin_trap();
        }
    }
    return 0;
}
