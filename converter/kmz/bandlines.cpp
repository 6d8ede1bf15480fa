// SPDX-License-Identifier: GPL-3.0-or-later

#include "bandlines.h"

#include "matcher.h"

namespace {

// The point of the track halfway in time between two fixes that it joins, where a reading
// would be placed.
Fix middle(const std::vector<Fix> &fixes, std::size_t after, TimeMs maxGap)
{
    const TimeMs time = fixes[after - 1].time + (fixes[after].time - fixes[after - 1].time) / 2;
    const Match match = matchTime(fixes, time, {maxGap, 0});
    return Fix::at(time, match.latitude, match.longitude, match.altitude);
}

} // namespace

// One pass over the fixes, gathering points until the band or the track ends. For fixes A, B, C in
// bands 1, 1, 2, all joined, band 1 gives A, B, middle of B and C; band 2 gives that same middle,
// then C.
void forEachBandLine(const std::vector<Fix> &fixes, int band, TimeMs maxGap,
                     const std::function<void(const std::vector<Fix> &)> &line,
                     std::size_t mostPoints)
{
    std::vector<Fix> points;
    const auto add = [&](const Fix &point) {
        points.push_back(point);
        if (points.size() == mostPoints) {
            line(points);
            // The last point stays as the start of the next line: with mostPoints 3, a to e become
            // a b c and c d e.
            points.erase(points.begin(), points.end() - 1);
        }
    };
    const auto end = [&] {
        // A single point is a lone fix or the leftover of a full line, and draws nothing.
        if (points.size() >= 2) {
            line(points);
        }
        points.clear();
    };
    for (std::size_t fix = 0; fix < fixes.size(); ++fix) {
        if (fixes[fix].readingBand != band) {
            continue;
        }
        const bool joinedBefore = fix > 0 && joinsPrevious(fixes, fix, maxGap);
        if (joinedBefore && fixes[fix - 1].readingBand != band) {
            add(middle(fixes, fix, maxGap));
        }
        add(fixes[fix]);
        // Testing for the last fix first keeps fixes[fix + 1] within the vector here and in the
        // branch below.
        if (fix + 1 == fixes.size() || !joinsPrevious(fixes, fix + 1, maxGap)) {
            end();
        } else if (fixes[fix + 1].readingBand != band) {
            add(middle(fixes, fix + 1, maxGap));
            end();
        }
    }
}
