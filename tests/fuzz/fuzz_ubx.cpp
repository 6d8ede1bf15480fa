// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a u-blox log of UBX frames and NMEA sentences mixed.
#include "ubx.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The answer is ignored: the sniffer just has to cope with the bytes, and the reader below
    // runs whatever it says.
    sniffUbxLog(data, size);
    SkipLog skips(QStringLiteral("fuzz.ubx"));
    Track track;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    buffer.open(QIODevice::ReadOnly);
    ByteWindow bytes(buffer, qint64(size));
    const UbxLogResult result = readUbxLog(bytes, daysFromCivil(2026, 6, 3), skips, track);
    // No byte may be counted as skipped twice, so the total can at most reach the input size.
    if (result.skippedBytes > qint64(size)) {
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
