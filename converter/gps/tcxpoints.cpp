#include "tcxpoints.h"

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
    if (!point.latitude || !point.longitude || std::fabs(*point.latitude) > 90 ||
        std::fabs(*point.longitude) > 180) {
        return "point without a valid position";
    }
    Fix fix = Fix::at(*point.time, *point.latitude, *point.longitude, point.altitude);
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return nullptr;
}
