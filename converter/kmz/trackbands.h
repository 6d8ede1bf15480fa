// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TRACKBANDS_H
#define PENDRIX_TRACKBANDS_H

#include "track.h"

#include <optional>
#include <vector>

// Gives each fix of the track the colour band of the readings along it (Fix::readingBand), so
// that the track can be drawn in the readings' colours: a week's survey holds a million
// readings, and the fixes' spare byte is all that is kept of them.
//
// A fix takes the band of the reading nearest to it in time. A reading reaches halfway to the
// readings before and after it when they are no more than max-gap away; towards a longer pause
// or the end of the survey, as far as it reaches on its other side, and a reading alone in a
// pause half of max-gap either way. Fixes no reading reaches keep noReading.
class TrackBands {
public:
    static constexpr qint8 noReading = -2;
    static constexpr qint8 noValue = -1;

    // `fixes` keep noReading until a reading reaches them.
    TrackBands(std::vector<Fix> &fixes, TimeMs maxGap);

    // A placed reading, in the order of the log; `band` is -1 for one without a value. A
    // reading earlier than the one before it is taken as one after a pause.
    void add(TimeMs time, int band);
    // After the last reading.
    void finish();

private:
    // The reading whose reach is settled by the one after it. `from` is where its reach begins
    // when a reading no more than max-gap before it set it.
    struct Pending {
        TimeMs time = 0;
        qint8 band = noValue;
        std::optional<TimeMs> from;
    };
    // Gives the pending reading's band to its fixes; `until` ends its reach when the next
    // reading is near, and is that one's start.
    void settle(std::optional<TimeMs> until);
    // The fixes of times [from, until).
    void paint(TimeMs from, TimeMs until, qint8 band);

    std::vector<Fix> &fixes;
    TimeMs maxGap;
    std::optional<Pending> pending;
    // Where the last painting ended: readings in time order paint on from there.
    std::size_t cursor = 0;
};

#endif
