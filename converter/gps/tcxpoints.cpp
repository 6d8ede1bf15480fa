#include "tcxpoints.h"

#include "position.h"

const char *TcxTrackBuilder::addPoint(const Point &point)
{
    // Heart rate or cadence alone, as devices write them indoors.
    if (!point.latitude && !point.longitude) {
        return "trackpoint without a position";
    }
    if (!point.hasTime) {
        return "trackpoint without a time";
    }
    if (!point.time) {
        return "time not understood";
    }
    if (!point.latitude || !point.longitude ||
        !isValidPosition(*point.latitude, *point.longitude)) {
        return "point without a valid position";
    }
    Fix fix = Fix::at(*point.time, *point.latitude, *point.longitude, point.altitude);
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return nullptr;
}
