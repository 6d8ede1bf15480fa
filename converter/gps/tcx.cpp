#include "tcx.h"

#include "readprogress.h"
#include "tcxpoints.h"
#include "tcxscanner.h"
#include "xmlgps.h"
#include "xmlprolog.h"
#include "xmltext.h"

#include <QXmlStreamReader>

namespace {

// The smallest trackpoint with a time and a position takes about 140 bytes.
constexpr qint64 bytesPerPoint = 140;

QString recognizeTcx(const QByteArray &start)
{
    return xmlRootOf(start).name == QLatin1String("TrainingCenterDatabase") ? QStringLiteral("TCX")
                                                                            : QString();
}

class TcxReader {
public:
    TcxReader(QIODevice &device, GpsSource &source, Track &track)
        : device(device), guard(device), xml(&guard), source(source), builder(track)
    {}

    GpsReadResult read()
    {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("Track")) {
                builder.breakTrack();
            } else if (xml.name() == QLatin1String("Trackpoint")) {
                readTrackpoint();
            }
        }
        return xmlEnding(xml, guard);
    }

private:
    std::optional<double> number()
    {
        readElementBytes(xml, bytes);
        return parseXmlNumber(bytes.constData(), bytes.size());
    }

    void readTrackpoint()
    {
        TcxTrackBuilder::Point point;
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("Time")) {
                point.hasTime = true;
                readElementBytes(xml, bytes);
                point.time = parseXmlDateTime(bytes.constData(), bytes.size());
            } else if (name == QLatin1String("Position")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("LatitudeDegrees")) {
                        point.latitude = number();
                    } else if (xml.name() == QLatin1String("LongitudeDegrees")) {
                        point.longitude = number();
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (name == QLatin1String("AltitudeMeters")) {
                point.altitude = number().value_or(std::nan(""));
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError()) {
            return;
        }
        if (const std::optional<SkipReason> reason = builder.addPoint(point)) {
            source.skip(xml.lineNumber(), *reason);
        } else if (++fixes % progressEvery == 0) {
            source.progressAt(device.pos());
        }
    }

    QIODevice &device;
    XmlGuard guard;
    QXmlStreamReader xml;
    GpsSource &source;
    TcxTrackBuilder builder;
    QByteArray bytes;
    qint64 fixes = 0;
};

GpsReadResult readTcx(GpsSource &source, Track &track)
{
    track.reserveFor(source.size(), bytesPerPoint);
    return readXmlGps(source, track, {scanTcx, readTcxWithQt});
}

} // namespace

const GpsFormat tcxFormat{GpsFormat::Content::Text, false, recognizeTcx, readTcx};

GpsReadResult readTcxWithQt(QIODevice &device, GpsSource &source, Track &track)
{
    TcxReader reader(device, source, track);
    return reader.read();
}
