// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_BANDLINES_H
#define PENDRIX_BANDLINES_H

#include "track.h"
#include "trackpieces.h"

#include <functional>
#include <vector>

// Calls `line` with the points of each line of the track drawn in `band`, in order: the
// fixes of that band (Fix::readingBand), each with its half of the track to the fixes beside
// it, so that the lines of one band and the next meet halfway between two fixes. A line ends
// where the track breaks (see joinsPrevious), and after `mostPoints` points the next one
// starts where it ended.
void forEachBandLine(const std::vector<Fix> &fixes, int band, TimeMs maxGap,
                     const std::function<void(const std::vector<Fix> &)> &line,
                     std::size_t mostPoints = mostPointsPerLine);

#endif
