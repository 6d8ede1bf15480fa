// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a GPS log file, read the way the converter reads it
// (format told by content: GPX, TCX, KML, KMZ, NMEA, a table and whatever else is read).
#include "gpslog.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) {
        __builtin_trap();
    }
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();

    QBuffer messages;
    messages.open(QIODevice::WriteOnly);
    Report report(&messages);
    Track track;
    QString error;
    GpsLogOptions options;
    options.fallbackDay = daysFromCivil(2026, 6, 3);
    readGpsLog(file.fileName(), options, report, track, error);
    for (const Fix &fix : track.points()) {
        if (fix.latitude() < -90 || fix.latitude() > 90 || fix.longitude() < -180 ||
            fix.longitude() > 180) {
            __builtin_trap();
        }
    }
    return 0;
}
