// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_FIT_H
#define PENDRIX_FIT_H

#include "bytewindow.h"
#include "gpsformat.h"
#include "track.h"

#include <QtGlobal>
#include <cstddef>
#include <functional>

// What reading a FIT file found, in counts; the words for the user are written elsewhere.
struct FitReadResult {
    enum class Damage {
        None,
        // The file ends inside its header, a message, or before its checksum.
        Truncated,
        // The header's own checksum does not match: its sizes cannot be trusted, nothing is read.
        HeaderChecksum,
        // The checksum over the whole file does not match; its fixes are read all the same.
        FileChecksum,
        // A data message of a type never defined, or a definition that cannot be one.
        Malformed,
    };

    int files = 0; // FIT files chained one after another
    qint64 records = 0;
    qint64 fixes = 0;
    qint64 recordsWithoutTime = 0;
    qint64 recordsWithoutPosition = 0;
    // Records timed by the device's own clock (seconds since it started) in a file without a
    // timestamp_correlation message that ties that clock to UTC.
    qint64 recordsInDeviceTime = 0;
    // Bytes after the last FIT file that start no further one.
    qint64 trailingBytes = 0;
    Damage damage = Damage::None;
    // Where the damage was found, in bytes from the start of the file.
    qint64 damageOffset = 0;
};

// True when the bytes start with a FIT file header.
bool looksLikeFit(const uchar *data, std::size_t size);

// Reads the `record` messages of a FIT file (activity or course) into fixes: time, position and
// altitude (`enhanced_altitude` when present, else `altitude`). Records timed by the device's
// clock are dated through the file's `timestamp_correlation`. Stops at damage and keeps the
// fixes read before it. `progress` hears how far the reading has come, in bytes.
FitReadResult readFit(ByteWindow &bytes, Track &track,
                      const std::function<void(qint64)> &progress = {});

// FIT activity and course files.
extern const GpsFormat fitFormat;

#endif
