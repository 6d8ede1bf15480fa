// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_UBX_H
#define PENDRIX_UBX_H

#include "bytewindow.h"
#include "gpsformat.h"
#include "skiplog.h"
#include "track.h"

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <optional>

// What reading a u-blox log found, in counts; the words for the user are written elsewhere.
struct UbxLogResult {
    qint64 navPvtFixes = 0;
    // NAV-PVT frames that the receiver did not mark as a valid fix with a valid date and time.
    qint64 navPvtWithoutFix = 0;
    // Frames of other classes and ids, read past.
    qint64 otherFrames = 0;
    // Frames that start like a NAV-PVT frame but whose checksum does not match.
    qint64 badChecksums = 0;
    qint64 nmeaSentences = 0;
    // NMEA fixes left out because a NAV-PVT frame gave the same epoch.
    qint64 nmeaFixesReplaced = 0;
    // Bytes that belong to neither an NMEA sentence nor a UBX frame.
    qint64 skippedBytes = 0;
    // Frame starts whose length runs past the end of the file: a frame cut off there, or bytes
    // in binary data that only look like a frame start.
    qint64 framesPastEnd = 0;
    // The NMEA sentences carry no date, and neither a NAV-PVT fix nor the fallback gave one.
    bool nmeaWithoutDate = false;

    bool foundAnything() const { return nmeaSentences > 0 || navPvtFixes + navPvtWithoutFix > 0; }
};

// What the first bytes of a log hold: whole UBX frames with a matching checksum, and NMEA
// sentences (found anywhere, also between binary bytes).
struct UbxLogContent {
    bool ubxFrames = false;
    bool nmeaSentences = false;
};
UbxLogContent sniffUbxLog(const uchar *data, std::size_t size);

// Reads a log of u-blox UBX frames, NMEA 0183 sentences, or both mixed with other bytes: fixes
// from NAV-PVT frames and from the NMEA sentences (through NmeaTrackBuilder, whose skipped
// sentences go to `nmeaSkips` by line). Where both give a fix within 50 ms, the NAV-PVT one is
// kept. NMEA fixes of a log without any date are dated by `fallbackDay`, else by the first
// NAV-PVT fix. `progress` hears how far the reading has come, in bytes.
UbxLogResult readUbxLog(ByteWindow &bytes, std::optional<qint64> fallbackDay, SkipLog &nmeaSkips,
                        Track &track, const std::function<void(qint64)> &progress = {});

// Logs of UBX frames, NMEA sentences between binary bytes, or both.
extern const GpsFormat ubxFormat;

#endif
