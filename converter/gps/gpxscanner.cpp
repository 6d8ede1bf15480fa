/*
 * Walks the tags of a GPX file in one loop and gathers the values of one open point at a time. A
 * point's start tag clears the values and reads its attributes, its direct children fill in time
 * and elevation, and its end hands all four to GpxTrackBuilder, which adds a fix or gives a skip
 * reason. Nesting depth tells which tags belong to the open point.
 */
#include "gpxscanner.h"

#include "readprogress.h"

#include <limits>

namespace {

// An absent value becomes a null text, which addPoint() reports differently from one it can't
// parse. The result points into `value`, which must outlive it.
GpxTrackBuilder::Text text(const ScannedValue &value)
{
    return value.present() ? GpxTrackBuilder::Text{value.bytes.data(), value.size}
                           : GpxTrackBuilder::Text{};
}

} // namespace

bool scanGpx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress)
{
    GpxTrackBuilder builder(track);
    // A long description is passed over, however long: only the values are kept.
    XmlScanner xml(device, std::numeric_limits<qint64>::max());
    ScannedValue latitude;
    ScannedValue longitude;
    ScannedValue time;
    ScannedValue elevation;
    GpxTrackBuilder::Kind kind = GpxTrackBuilder::Kind::TrackPoint;
    int pointLevel = 0; // the depth of the open point, 0 when none is
    qint64 points = 0;
    const auto finishPoint = [&] {
        if (const std::optional<SkipReason> reason = builder.addPoint(
                kind, text(latitude), text(longitude), text(time), text(elevation))) {
            skips.add(xml.lineNumber(), *reason);
        }
        // Skipped points count too, so progress also moves through a stretch without usable
        // points.
        if (++points % progressEvery == 0) {
            progress(xml.offset());
        }
        pointLevel = 0;
    };
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Token::Unusual:
            // Fixes added up to here stay in `track`.
            return false;
        case XmlScanner::Token::End:
            return true;
        case XmlScanner::Token::EndTag:
            // The depth no longer includes the element just closed: for a point at level 4, the
            // end of its time leaves 4 and its own end leaves 3.
            if (pointLevel > 0 && xml.depth() < pointLevel) {
                finishPoint();
            }
            break;
        case XmlScanner::Token::StartTag: {
            const XmlScanner::Name name = xml.name();
            // A self-closing tag is not counted in the depth, so one is added to give it the level
            // it would have as an open element.
            const int level = xml.depth() + (xml.selfClosing() ? 1 : 0);
            // Only direct children count; a time nested deeper, in an extension for instance, is
            // not the point's own.
            if (pointLevel > 0 && level == pointLevel + 1 && (name.is("time") || name.is("ele"))) {
                if (!xml.readValue(name.is("time") ? time : elevation)) {
                    return false;
                }
                break;
            }
            if (name.is("trk") || name.is("trkseg") || name.is("rte")) {
                builder.breakTrack();
            }
            if (pointLevel == 0 && (name.is("trkpt") || name.is("rtept") || name.is("wpt"))) {
                kind = name.is("trkpt") ? GpxTrackBuilder::Kind::TrackPoint
                                        : GpxTrackBuilder::Kind::RouteOrWayPoint;
                // Without this reset, a point lacking a time or elevation would take over that of
                // the point before.
                latitude = ScannedValue();
                longitude = ScannedValue();
                time = ScannedValue();
                elevation = ScannedValue();
                for (int i = 0; i < xml.attributeCount(); ++i) {
                    const XmlScanner::Attribute &attribute = xml.attribute(i);
                    if (!attribute.prefixed && attribute.name.is("lat")) {
                        latitude.set(attribute.value, attribute.valueSize);
                    } else if (!attribute.prefixed && attribute.name.is("lon")) {
                        longitude.set(attribute.value, attribute.valueSize);
                    }
                }
                pointLevel = level;
                // A self-closing point has no end tag to finish it.
                if (xml.selfClosing()) {
                    finishPoint();
                }
            }
            break;
        }
        }
    }
}
