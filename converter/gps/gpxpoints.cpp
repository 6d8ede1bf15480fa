/*
 * Checks a point's time, then its position, and adds it to the track as a fix; the first check
 * that fails gives the skip reason and leaves the track unchanged.
 */
#include "gpxpoints.h"

#include "position.h"
#include "xmltext.h"

#include <cmath>

std::optional<SkipReason> GpxTrackBuilder::addPoint(Kind kind, Text latitude, Text longitude,
                                                    Text time, Text elevation)
{
    if (time.data == nullptr) {
        return kind == Kind::TrackPoint ? SkipReason::TrackPointWithoutTime
                                        : SkipReason::RouteOrWayPointWithoutTime;
    }
    const std::optional<TimeMs> when = parseXmlDateTime(time.data, time.size);
    if (!when) {
        return SkipReason::TimeNotUnderstood;
    }
    const std::optional<double> lat =
        latitude.data != nullptr ? parseXmlNumber(latitude.data, latitude.size) : std::nullopt;
    const std::optional<double> lon =
        longitude.data != nullptr ? parseXmlNumber(longitude.data, longitude.size) : std::nullopt;
    if (!lat || !lon || !isValidPosition(*lat, *lon)) {
        return SkipReason::PointWithoutValidPosition;
    }
    // A missing or unreadable elevation doesn't cost the point its fix: it is stored as NaN.
    const std::optional<double> ele =
        elevation.data != nullptr ? parseXmlNumber(elevation.data, elevation.size) : std::nullopt;
    Fix fix = Fix::at(*when, *lat, *lon, ele.value_or(std::nan("")));
    // The break is used up only by a point that becomes a fix: if a segment's first point is
    // skipped, the next valid one starts the segment.
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return std::nullopt;
}
