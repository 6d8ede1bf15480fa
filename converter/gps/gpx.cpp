// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpx.h"

#include "position.h"
#include "readprogress.h"
#include "report.h"
#include "xmlgps.h"
#include "xmlprolog.h"
#include "xmltext.h"

#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace {

// The smallest track point with a time takes about 80 bytes.
constexpr qint64 bytesPerPoint = 80;

QString recognizeGpx(const QByteArray &start)
{
    const XmlRoot root = xmlRootOf(start);
    if (root.name != QLatin1String("gpx")) {
        return {};
    }
    return root.version.isEmpty() ? QStringLiteral("GPX") : QStringLiteral("GPX ") + root.version;
}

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
    // NaN where there is no number, which is no valid position. Plain doubles rather than
    // optionals: inlined this deep, GCC 12 takes an optional's value for uninitialised.
    const auto number = [](Text text) {
        return text.data != nullptr ? parseXmlNumber(text.data, text.size).value_or(std::nan(""))
                                    : std::nan("");
    };
    const double lat = number(latitude);
    const double lon = number(longitude);
    if (!isValidPosition(lat, lon)) {
        return SkipReason::PointWithoutValidPosition;
    }
    Fix fix = Fix::at(*when, lat, lon, number(elevation));
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return std::nullopt;
}

GpxTrackBuilder::Text text(const ScannedValue &value)
{
    return value.present() ? GpxTrackBuilder::Text{value.bytes.data(), value.size}
                           : GpxTrackBuilder::Text{};
}

// The values of the open point as QXmlStreamReader gave them, as bytes.
struct GpxValue {
    QByteArray bytes;
    bool present = false;

    GpxTrackBuilder::Text text() const
    {
        return present ? GpxTrackBuilder::Text{bytes.constData(), bytes.size()}
                       : GpxTrackBuilder::Text{};
    }
};

// The points of a GPX file through QXmlStreamReader, which reads whatever XML allows: of a
// point, its lat and lon and its own time and ele count.
class GpxReader {
public:
    GpxReader(QIODevice &device, GpsSource &source, Track &track)
        : device(device), guard(device), xml(&guard), source(source), builder(track)
    {}

    GpsReadResult read()
    {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                startElement(xml.name());
            } else if (token == QXmlStreamReader::EndElement) {
                if (pointDepth > 0 && depth == pointDepth) {
                    finishPoint();
                }
                --depth;
            }
        }
        reportSkips(skips, source);
        return xmlEnding(xml, guard, source.shownName());
    }

private:
    void startElement(const QStringRef &name)
    {
        if (name == QLatin1String("trk") || name == QLatin1String("trkseg") ||
            name == QLatin1String("rte")) {
            builder.breakTrack();
        } else if (pointDepth == 0 &&
                   (name == QLatin1String("trkpt") || name == QLatin1String("rtept") ||
                    name == QLatin1String("wpt"))) {
            startPoint(name);
        } else if (pointDepth > 0 && depth == pointDepth + 1 &&
                   (name == QLatin1String("time") || name == QLatin1String("ele"))) {
            readValue(name == QLatin1String("time") ? time : elevation);
        }
    }

    void startPoint(const QStringRef &name)
    {
        pointDepth = depth;
        kind = name == QLatin1String("trkpt") ? GpxTrackBuilder::Kind::TrackPoint
                                              : GpxTrackBuilder::Kind::RouteOrWayPoint;
        const QXmlStreamAttributes attributes = xml.attributes();
        latitude.present = attributes.hasAttribute(QLatin1String("lat"));
        longitude.present = attributes.hasAttribute(QLatin1String("lon"));
        toAsciiInto(attributes.value(QLatin1String("lat")), latitude.bytes);
        toAsciiInto(attributes.value(QLatin1String("lon")), longitude.bytes);
        // Only the flags are cleared, the old bytes stay in the buffers. Without this, a point
        // lacking a time would take that of the point before.
        time.present = elevation.present = false;
    }

    void readValue(GpxValue &value)
    {
        readElementBytes(xml, value.bytes);
        --depth; // the end tag is read
        value.present = !xml.hasError();
    }

    void finishPoint()
    {
        pointDepth = 0;
        if (const std::optional<SkipReason> reason = builder.addPoint(
                kind, latitude.text(), longitude.text(), time.text(), elevation.text())) {
            skips.add(xml.lineNumber(), *reason);
        }
        // Skipped points count too, so progress moves on through a stretch of unusable ones.
        if (++points % progressEvery == 0) {
            source.progressAt(device.pos());
        }
    }

    QIODevice &device;
    // Declared before `xml`, which reads through it: members are built in the order of their
    // declaration.
    XmlGuard guard;
    QXmlStreamReader xml;
    GpsSource &source;
    GpxTrackBuilder builder;
    ScannedSkips skips;
    int depth = 0;
    int pointDepth = 0; // the depth of the open point, 0 when none is
    GpxTrackBuilder::Kind kind = GpxTrackBuilder::Kind::TrackPoint;
    GpxValue latitude;
    GpxValue longitude;
    GpxValue time;
    GpxValue elevation;
    qint64 points = 0;
};

// Points without times place no reading: a planned route is made of such points, and so is a
// track exported without its times. Said as such, rather than as a fix the receiver missed.
QString whyNoFixInPointsWithoutTimes(GpsSource &source)
{
    const qint64 routePoints = source.skipLog().skippedFor(SkipReason::RouteOrWayPointWithoutTime);
    const qint64 trackPoints = source.skipLog().skippedFor(SkipReason::TrackPointWithoutTime);
    // "its route point has", "its 2 route points have"
    const auto counted = [](qint64 count, const QString &one, const QString &many) {
        return count == 1 ? one + QStringLiteral(" has")
                          : QStringLiteral("%1 %2 have").arg(groupedNumber(count), many);
    };
    if (routePoints > 0 && routePoints >= trackPoints) {
        return QStringLiteral("The GPS log %1 holds no valid fix: its %2 no times, like the "
                              "points of a planned route, which give positions only. No reading "
                              "can be placed on them: use the track the receiver recorded on the "
                              "way (a GPX track, <trk>, with a time for each point).")
            .arg(source.shownName(), counted(routePoints, QStringLiteral("route or way point"),
                                             QStringLiteral("route or way points")));
    }
    if (trackPoints > 0) {
        return QStringLiteral("The GPS log %1 holds no valid fix: its %2 no times, like a "
                              "planned or edited track, which gives positions only. No reading "
                              "can be placed on them: use the track as the receiver recorded it, "
                              "with a time for each point.")
            .arg(source.shownName(), counted(trackPoints, QStringLiteral("track point"),
                                             QStringLiteral("track points")));
    }
    return {};
}

GpsReadResult readGpx(GpsSource &source, Track &track)
{
    track.reserveFor(source.size(), bytesPerPoint);
    GpsReadResult result = readXmlGps(source, track, {scanGpx, readGpxWithQt});
    if (track.isEmpty()) {
        result.whyNoFix = whyNoFixInPointsWithoutTimes(source);
    }
    return result;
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
        if (++points % progressEvery == 0) {
            progress(xml.offset());
        }
        pointLevel = 0;
    };
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Token::Unusual:
            return false;
        case XmlScanner::Token::End:
            return true;
        case XmlScanner::Token::EndTag:
            if (pointLevel > 0 && xml.depth() < pointLevel) {
                finishPoint();
            }
            break;
        case XmlScanner::Token::StartTag: {
            const XmlScanner::Name name = xml.name();
            const int level = xml.depth() + (xml.selfClosing() ? 1 : 0);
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
                if (xml.selfClosing()) {
                    finishPoint();
                }
            }
            break;
        }
        }
    }
}

// The skips are counted in points, not lines, as finishPoint() adds at most one for each point.
const GpsFormat gpxFormat{GpsFormat::Content::Text, false, recognizeGpx, readGpx};

GpsReadResult readGpxWithQt(QIODevice &device, GpsSource &source, Track &track)
{
    GpxReader reader(device, source, track);
    return reader.read();
}
