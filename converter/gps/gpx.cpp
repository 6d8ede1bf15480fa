#include "gpx.h"

#include "gpxpoints.h"
#include "gpxscanner.h"
#include "readprogress.h"
#include "xmlgps.h"

#include <QXmlStreamReader>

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

GpsReadResult readGpx(GpsSource &source, Track &track)
{
    track.reserveFor(source.size(), bytesPerPoint);
    ScannedSkips skips;
    GpxTrackBuilder builder(track);
    if (scanGpx(source.file(), builder, skips,
                [&source](qint64 bytes) { source.progressAt(bytes); })) {
        reportSkips(skips, source);
        return {};
    }
    // Something the scanner leaves to a full XML parser: read again from the start.
    track.mutablePoints().clear();
    if (!source.file().seek(0)) {
        return GpsReadResult::damaged(source.file().errorString(), 0);
    }
    return readGpxWithQt(source.file(), source, track);
}

} // namespace

const GpsFormat gpxFormat{GpsFormat::Content::Text, false, recognizeGpx, readGpx};

GpsReadResult readGpxWithQt(QIODevice &device, GpsSource &source, Track &track)
{
    GpxTrackBuilder builder(track);
    ScannedSkips skips;
    XmlGuard guard(device);
    QXmlStreamReader xml(&guard);
    QByteArray latitude;
    QByteArray longitude;
    QByteArray time;
    QByteArray elevation;
    bool hasLatitude = false;
    bool hasLongitude = false;
    bool hasTime = false;
    bool hasElevation = false;
    bool inPoint = false;
    int depth = 0;
    int pointDepth = 0;
    GpxTrackBuilder::Kind kind = GpxTrackBuilder::Kind::TrackPoint;
    qint64 points = 0;
    const auto text = [](bool present, const QByteArray &bytes) {
        return present ? GpxTrackBuilder::Text{bytes.constData(), bytes.size()}
                       : GpxTrackBuilder::Text{};
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = xml.name();
            if (name == QLatin1String("trk") || name == QLatin1String("trkseg") ||
                name == QLatin1String("rte")) {
                builder.breakTrack();
            } else if (!inPoint &&
                       (name == QLatin1String("trkpt") || name == QLatin1String("rtept") ||
                        name == QLatin1String("wpt"))) {
                inPoint = true;
                pointDepth = depth;
                kind = name == QLatin1String("trkpt") ? GpxTrackBuilder::Kind::TrackPoint
                                                      : GpxTrackBuilder::Kind::RouteOrWayPoint;
                const QXmlStreamAttributes attributes = xml.attributes();
                hasLatitude = attributes.hasAttribute(QLatin1String("lat"));
                hasLongitude = attributes.hasAttribute(QLatin1String("lon"));
                toLatin1Into(attributes.value(QLatin1String("lat")), latitude);
                toLatin1Into(attributes.value(QLatin1String("lon")), longitude);
                hasTime = hasElevation = false;
            } else if (inPoint && depth == pointDepth + 1 &&
                       (name == QLatin1String("time") || name == QLatin1String("ele"))) {
                const bool isTime = name == QLatin1String("time");
                readElementBytes(xml, isTime ? time : elevation);
                --depth; // the end tag is read
                (isTime ? hasTime : hasElevation) = !xml.hasError();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inPoint && depth == pointDepth) {
                inPoint = false;
                if (const std::optional<SkipReason> reason = builder.addPoint(
                        kind, text(hasLatitude, latitude), text(hasLongitude, longitude),
                        text(hasTime, time), text(hasElevation, elevation))) {
                    skips.add(xml.lineNumber(), *reason);
                }
                if (++points % progressEvery == 0) {
                    source.progressAt(device.pos());
                }
            }
            --depth;
        }
    }
    reportSkips(skips, source);
    return xmlEnding(xml, guard);
}
