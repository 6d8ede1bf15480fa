// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TRACK_H
#define PENDRIX_TRACK_H

#include "timeparse.h"

#include <QtGlobal>
#include <cmath>
#include <new>
#include <vector>

// One position of the GPS log, kept small because a week's log holds a million of them:
// degrees in units of 1e-7 (about a centimetre, the precision written to the KMZ) and the
// altitude in metres, NaN when the log gave none.
struct Fix {
    TimeMs time = 0;
    qint32 latitudeE7 = 0;
    qint32 longitudeE7 = 0;
    float altitude = std::nanf("");
    // The log itself breaks the track before this fix (a new GPX track or track segment).
    // Kept in what would be padding: the fix stays 24 bytes.
    bool startsSegment = false;
    // The colour band of the readings nearest to this fix, for the track drawn in their
    // colours (see TrackBands): a band's number, -1 for readings without a value, -2 where no
    // reading is near. Also in what would be padding: a byte for each of a million fixes
    // held elsewhere would cost the converter a megabyte more at its peak.
    qint8 readingBand = -2;

    static Fix at(TimeMs time, double latitude, double longitude, double altitude)
    {
        return {time, qint32(std::lround(latitude * 1e7)), qint32(std::lround(longitude * 1e7)),
                float(altitude)};
    }
    double latitude() const { return latitudeE7 / 1e7; }
    double longitude() const { return longitudeE7 / 1e7; }
};
static_assert(sizeof(Fix) == 24, "a million fixes are held in memory at once");

// The fixes of a GPS log in time order, one per instant.
class Track {
public:
    void add(const Fix &fix) { fixes.push_back(fix); }
    // Room for the fixes a log may hold. Pages of it that no fix reaches are never touched, so
    // reserving generously costs no memory, and it saves copying a large track as it grows.
    void reserve(std::size_t count)
    {
        try {
            fixes.reserve(count);
        } catch (const std::bad_alloc &) {
            // Without the room reserved the track simply grows as it goes.
        }
    }
    // Room for the fixes of a log of `bytes`, where one fix takes at least `bytesPerFix`: at
    // most half a year at 1 Hz. Longer logs still work, their track then grows as it goes.
    void reserveFor(qint64 bytes, qint64 bytesPerFix)
    {
        constexpr qint64 maxReservedFixes = 16'000'000;
        reserve(std::size_t(qMin(bytes / bytesPerFix, maxReservedFixes)));
    }
    // For fixes whose times are settled only at the end of the log, and for the bands of the
    // readings along them.
    std::vector<Fix> &mutablePoints() { return fixes; }
    // Sorts by time and merges fixes of the same instant (the first position wins; a missing
    // altitude is taken from a later duplicate; a segment break carries over to the next fix
    // that is kept). Returns how many fixes were merged into one of an earlier line or record.
    std::size_t finish();

    const std::vector<Fix> &points() const { return fixes; }
    bool isEmpty() const { return fixes.empty(); }
    std::size_t size() const { return fixes.size(); }

private:
    std::vector<Fix> fixes;
};

#endif
