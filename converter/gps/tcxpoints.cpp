/*
 * Turns a parsed trackpoint into a fix on the track, or names the first check it fails.
 */
#include "tcxpoints.h"

#include "position.h"

std::optional<SkipReason> TcxTrackBuilder::addPoint(const Point &point)
{
    // Heart rate or cadence alone, as devices write them indoors.
    if (!point.latitude && !point.longitude) {
        return SkipReason::TrackpointWithoutPosition;
    }
    if (!point.hasTime) {
        return SkipReason::TrackpointWithoutTime;
    }
    if (!point.time) {
        return SkipReason::TimeNotUnderstood;
    }
    if (!point.latitude || !point.longitude ||
        !isValidPosition(*point.latitude, *point.longitude)) {
        return SkipReason::PointWithoutValidPosition;
    }
    Fix fix = Fix::at(*point.time, *point.latitude, *point.longitude, point.altitude);
    // Only an added point uses up the break, so skipped points at the start of a track leave it
    // for the first fix.
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return std::nullopt;
}
