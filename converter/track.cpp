#include "track.h"

#include <algorithm>

void Track::finish()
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
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        if (kept > 0 && fixes[kept - 1].time == fixes[i].time) {
            if (std::isnan(fixes[kept - 1].altitude)) {
                fixes[kept - 1].altitude = fixes[i].altitude;
            }
            continue;
        }
        fixes[kept++] = fixes[i];
    }
    fixes.resize(kept);
}
