// SPDX-License-Identifier: GPL-3.0-or-later

#include "trackpieces.h"

// Cuts a track at its breaks and then into lines short enough to draw, as index ranges that copy
// no fixes.
bool joinsPrevious(const std::vector<Fix> &fixes, std::size_t index, TimeMs maxGap)
{
    return !fixes[index].startsSegment && fixes[index].time - fixes[index - 1].time <= maxGap;
}

std::vector<FixRange> trackStretches(const std::vector<Fix> &fixes, TimeMs maxGap)
{
    std::vector<FixRange> stretches;
    std::size_t start = 0;
    while (start < fixes.size()) {
        std::size_t end = start + 1;
        while (end < fixes.size() && joinsPrevious(fixes, end, maxGap)) {
            ++end;
        }
        stretches.push_back({start, end});
        start = end;
    }
    return stretches;
}

std::vector<FixRange> linePieces(FixRange stretch, std::size_t mostPoints)
{
    if (stretch.size() <= mostPoints) {
        return {stretch};
    }
    std::vector<FixRange> pieces;
    std::size_t start = stretch.first;
    do {
        const std::size_t end = stretch.end - start > mostPoints ? start + mostPoints : stretch.end;
        pieces.push_back({start, end});
        // Stepping back one makes the lines share a point: 12 fixes at 5 a line give [0, 5), [4,
        // 9), [8, 12). With `mostPoints` 1 the start would never advance and the loop never end.
        start = end - 1;
    } while (start + 1 < stretch.end);
    return pieces;
}
