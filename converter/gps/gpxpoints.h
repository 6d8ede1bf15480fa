#ifndef PENDRIX_GPXPOINTS_H
#define PENDRIX_GPXPOINTS_H

#include "skipreasons.h"
#include "track.h"

#include <QtGlobal>
#include <optional>

// Turns the points of a GPX file into fixes, whichever parser found them: the values come as
// the bytes of their attribute or element text, without copying.
class GpxTrackBuilder {
public:
    struct Text {
        const char *data = nullptr; // null when the point has no such value
        int size = 0;
    };
    enum class Kind { TrackPoint, RouteOrWayPoint };

    explicit GpxTrackBuilder(Track &track) : track(track) {}

    // A new track, track segment or route: the drawn track breaks before its first fix.
    void breakTrack() { breakPending = true; }
    // Adds the point as a fix; else returns why it was skipped.
    std::optional<SkipReason> addPoint(Kind kind, Text latitude, Text longitude, Text time,
                                       Text elevation);

private:
    Track &track;
    bool breakPending = true;
};

#endif
