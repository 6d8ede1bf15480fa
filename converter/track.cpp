#include "track.h"

#include <algorithm>

void Track::finish()
{
    std::stable_sort(fixes.begin(), fixes.end(),
                     [](const Fix &a, const Fix &b) { return a.time < b.time; });
    std::vector<Fix> merged;
    merged.reserve(fixes.size());
    for (const Fix &fix : fixes) {
        if (!merged.empty() && merged.back().time == fix.time) {
            if (std::isnan(merged.back().altitude)) {
                merged.back().altitude = fix.altitude;
            }
            continue;
        }
        merged.push_back(fix);
    }
    merged.shrink_to_fit();
    fixes = std::move(merged);
}
