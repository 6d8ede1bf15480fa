// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_MATCHER_H
#define PENDRIX_MATCHER_H

#include "track.h"

#include <vector>

struct MatchLimits {
    TimeMs maxGap = 120000;    // widest gap between two fixes that is interpolated across
    TimeMs maxOutside = 10000; // how far beyond the track's ends the end fix still counts
};

enum class MatchOutcome { Matched, BeforeTrack, AfterTrack, InGap };

struct Match {
    MatchOutcome outcome = MatchOutcome::InGap;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0; // NaN when unknown
};

// The position of the track at `time`: a fix itself, the straight line between two fixes no
// more than maxGap apart (the short way across the 180° meridian), or an end fix within
// maxOutside. `fixes` must be sorted by time and not empty.
Match matchTime(const std::vector<Fix> &fixes, TimeMs time, const MatchLimits &limits);

#endif
