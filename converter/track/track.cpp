// SPDX-License-Identifier: GPL-3.0-or-later

#include "track.h"

#include <algorithm>

std::size_t Track::finish()
{
    const auto earlier = [](const Fix &a, const Fix &b) {
        return a.time < b.time;
    };
    // Logs are nearly always in order already; sorting is then a single pass.
    if (!std::is_sorted(fixes.begin(), fixes.end(), earlier)) {
        std::stable_sort(fixes.begin(), fixes.end(), earlier);
    }
    // Merged in place: a second copy of a million fixes would double the memory needed.
    std::size_t kept = 0;
    bool breakPending = false;
    for (const Fix &fix : fixes) {
        if (kept > 0 && fixes[kept - 1].time == fix.time) {
            if (std::isnan(fixes[kept - 1].altitude)) {
                fixes[kept - 1].altitude = fix.altitude;
            }
            breakPending = breakPending || fix.startsSegment;
            continue;
        }
        fixes[kept] = fix;
        fixes[kept].startsSegment = fix.startsSegment || breakPending;
        breakPending = false;
        ++kept;
    }
    const std::size_t merged = fixes.size() - kept;
    fixes.resize(kept);
    return merged;
}
