// SPDX-License-Identifier: GPL-3.0-or-later

#include "clockcorrection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double farOutside = 1e18;

} // namespace

ClockCorrection::ClockCorrection(std::vector<Point> syncPoints) : points(std::move(syncPoints))
{
    if (points.size() == 1) {
        offset = points.front().gps - points.front().px;
        points.clear();
    }
}

std::size_t ClockCorrection::segmentOf(TimeMs px) const
{
    const std::size_t last = points.size() - 2;
    const auto covers = [this, last, px](std::size_t i) {
        return (i == 0 || points[i].px <= px) && (i == last || px < points[i + 1].px);
    };
    if (covers(lastSegment)) {
        return lastSegment;
    }
    if (lastSegment < last && covers(lastSegment + 1)) {
        return ++lastSegment;
    }
    // The first point past `px` ends its segment.
    const auto after = std::upper_bound(points.cbegin() + 1, points.cend() - 1, px,
                                        [](TimeMs t, const Point &p) { return t < p.px; });
    lastSegment = std::size_t(after - points.cbegin()) - 1;
    return lastSegment;
}

double ClockCorrection::differenceAt(TimeMs px) const
{
    if (isConstant()) {
        return double(offset);
    }
    const std::size_t i = segmentOf(px);
    const Point &a = points[i];
    const Point &b = points[i + 1];
    const double rate = double(b.gps - a.gps) / double(b.px - a.px);
    return double(a.gps - a.px) + double(px - a.px) * (rate - 1);
}

TimeMs ClockCorrection::toGps(TimeMs px) const
{
    if (isConstant()) {
        return px + offset;
    }
    // Points of a wild rate, far from a reading, would leave any TimeMs behind: such a time is
    // kept far outside the years a time is written in, so that the reading is skipped.
    const double gps = std::clamp(double(px) + differenceAt(px), -farOutside, farOutside);
    return TimeMs(std::llround(gps));
}
