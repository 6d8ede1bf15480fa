// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CLOCKCORRECTION_H
#define PENDRIX_CLOCKCORRECTION_H

#include "timeparse.h"

#include <cstddef>
#include <vector>

// What turns the PX log's clock into GPS time: a constant offset, or a piecewise-linear map
// through sync points ("the PX clock showed `px` when GPS time was `gps`"). Beyond the first
// and the last point the nearest segment's rate goes on.
class ClockCorrection {
public:
    struct Point {
        TimeMs px = 0;
        TimeMs gps = 0;
    };

    explicit ClockCorrection(TimeMs offset = 0) : offset(offset) {}
    // `points` in order of their PX times, which are all different; one point is an offset.
    explicit ClockCorrection(std::vector<Point> points);

    // The GPS time at PX time `px`, within ±1e18 ms. Readings come mostly in order, so the segment
    // of the last call is tried first; no allocation.
    TimeMs toGps(TimeMs px) const;
    // GPS time minus PX time at `px`, in milliseconds, without rounding.
    double differenceAt(TimeMs px) const;
    bool isConstant() const { return points.size() < 2; }

private:
    std::size_t segmentOf(TimeMs px) const;

    TimeMs offset = 0;
    std::vector<Point> points;
    mutable std::size_t lastSegment = 0;
};

#endif
