#ifndef PENDRIX_TCXPOINTS_H
#define PENDRIX_TCXPOINTS_H

#include "skipreasons.h"
#include "timeparse.h"
#include "track.h"

#include <cmath>
#include <optional>

// Turns the trackpoints of a TCX file into fixes, whichever parser found them, so that both
// skip the same points for the same reasons.
class TcxTrackBuilder {
public:
    // A trackpoint as read: each value as its last element gave it.
    struct Point {
        bool hasTime = false;
        std::optional<TimeMs> time; // empty when there is none or it is not understood
        std::optional<double> latitude;
        std::optional<double> longitude;
        double altitude = std::nan("");
    };

    explicit TcxTrackBuilder(Track &track) : track(track) {}

    // A new track (a device starts one after a pause): the drawn track breaks before its
    // first fix.
    void breakTrack() { breakPending = true; }
    // Adds the point as a fix; else returns why it was skipped.
    std::optional<SkipReason> addPoint(const Point &point);

private:
    Track &track;
    bool breakPending = true;
};

#endif
