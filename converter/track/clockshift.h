// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CLOCKSHIFT_H
#define PENDRIX_CLOCKSHIFT_H

#include "matcher.h"

#include <cstddef>
#include <optional>
#include <vector>

// Times of a log kept for a second look without a second pass: every k-th, k doubling each
// time the sample fills, so that it stays small, spread over the whole log and the same on
// every run.
class TimeSample {
public:
    explicit TimeSample(std::size_t capacity = 4096) : capacity(capacity) {}
    void add(TimeMs time);
    const std::vector<TimeMs> &times() const { return kept; }
    // Whether every time added is kept, so that counts on the sample are exact.
    bool isWhole() const { return step == 1; }

private:
    std::size_t capacity;
    std::vector<TimeMs> kept;
    qint64 step = 1;
    qint64 seen = 0;
};

struct ClockShift {
    TimeMs shift = 0;   // added to the times
    qint64 placed = 0;  // sampled times it places
    qint64 sampled = 0; // of so many
};

// The mistake of a clock a user is likely to have made, when one explains readings that miss
// the track: a zone (whole or half hours up to 14 h either way), a day not set (up to 7 either
// way), or both. Only a shift that places more than half of the sampled times, and a quarter of
// them more than are placed now, is given; of equal ones the smallest. A few binary searches
// per shift over the stretches the track covers.
std::optional<ClockShift> likelyClockShift(const std::vector<TimeMs> &sample,
                                           const std::vector<Fix> &fixes,
                                           const MatchLimits &limits);

#endif
