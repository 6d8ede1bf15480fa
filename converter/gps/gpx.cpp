#include "gpx.h"

#include "gpxpoints.h"
#include "gpxscanner.h"
#include "readprogress.h"
#include "xmlgps.h"
#include "xmlprolog.h"
#include "xmltext.h"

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
        return xmlEnding(xml, guard);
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
        if (++points % progressEvery == 0) {
            source.progressAt(device.pos());
        }
    }

    QIODevice &device;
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

GpsReadResult readGpx(GpsSource &source, Track &track)
{
    track.reserveFor(source.size(), bytesPerPoint);
    return readXmlGps(source, track, {scanGpx, readGpxWithQt});
}

} // namespace

const GpsFormat gpxFormat{GpsFormat::Content::Text, false, recognizeGpx, readGpx};

GpsReadResult readGpxWithQt(QIODevice &device, GpsSource &source, Track &track)
{
    GpxReader reader(device, source, track);
    return reader.read();
}
