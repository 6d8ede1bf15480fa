// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TRACKPIECES_H
#define PENDRIX_TRACKPIECES_H

#include "track.h"

#include <cstddef>
#include <vector>

// The most points one line of the drawn track holds. Marble's cost of a line grows with the
// square of its points: a day's track as one line stalls it, in lines of this size it loads in
// seconds.
inline constexpr std::size_t mostPointsPerLine = 5000;

// Fixes [first, end) of a track.
struct FixRange {
    std::size_t first = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - first; }
    bool operator==(const FixRange &other) const
    {
        return first == other.first && end == other.end;
    }
};

// True when the drawn track runs on from fixes[index - 1] to fixes[index]: the log does not
// break it there and the fixes are no more than `maxGap` apart. `index` is above 0.
bool joinsPrevious(const std::vector<Fix> &fixes, std::size_t index, TimeMs maxGap);

// The stretches of the track between its breaks, in order; a stretch of one fix is a lone fix.
std::vector<FixRange> trackStretches(const std::vector<Fix> &fixes, TimeMs maxGap);

// A stretch of the track cut into lines of at most `mostPoints` (2 or more), each starting at
// the fix where the one before ends, so that together they draw the stretch without a gap.
std::vector<FixRange> linePieces(FixRange stretch, std::size_t mostPoints = mostPointsPerLine);

#endif
