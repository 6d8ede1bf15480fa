/*
 * Reads the trackpoints of a TCX document into a track, pulling one XML element at a time instead
 * of loading the whole tree. The outer loop watches for Track and Trackpoint elements; a
 * trackpoint is read to its end and then becomes a fix or a counted skip. A flag shared between
 * the two carries the start of a new track over to the next fix that is accepted.
 */
#include "tcx.h"

#include "position.h"
#include "readprogress.h"
#include "xmlgps.h"

#include <QXmlStreamReader>
#include <cmath>

namespace {

QString recognizeTcx(const QByteArray &start)
{
    return xmlRootOf(start).name == QLatin1String("TrainingCenterDatabase") ? QStringLiteral("TCX")
                                                                            : QString();
}

class TcxReader {
public:
    TcxReader(GpsSource &source, Track &track)
        : guard(source.file()), xml(&guard), source(source), track(track)
    {}

    GpsReadResult read()
    {
        // Starts as true so that the first fix opens a segment.
        bool breakPending = true;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("Track")) {
                // Only noted here: if the first point of the track is skipped, the flag stays set
                // and the next good point starts the segment.
                breakPending = true;
            } else if (xml.name() == QLatin1String("Trackpoint")) {
                readTrackpoint(breakPending);
            }
        }
        return xmlEnding(xml, guard);
    }

private:
    std::optional<double> number()
    {
        // The buffer is a member so that it can be reused from element to element.
        readElementBytes(xml, bytes);
        return parseXmlNumber(bytes.constData(), bytes.size());
    }

    void readTrackpoint(bool &breakPending)
    {
        std::optional<TimeMs> time;
        bool hasTime = false;
        std::optional<double> latitude;
        std::optional<double> longitude;
        double altitude = std::nan("");
        // Stops at the end tag of the trackpoint. Each branch must consume its child element
        // completely, or the loop would mistake the child's end tag for that of the trackpoint.
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("Time")) {
                hasTime = true;
                readElementBytes(xml, bytes);
                time = parseXmlDateTime(bytes.constData(), bytes.size());
            } else if (name == QLatin1String("Position")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("LatitudeDegrees")) {
                        latitude = number();
                    } else if (xml.name() == QLatin1String("LongitudeDegrees")) {
                        longitude = number();
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (name == QLatin1String("AltitudeMeters")) {
                altitude = number().value_or(std::nan(""));
            } else {
                xml.skipCurrentElement();
            }
        }
        // A point cut off by an XML error is neither added nor counted as skipped; read() leaves
        // its loop and xmlEnding makes the result.
        if (xml.hasError()) {
            return;
        }
        const auto skip = [this](const char *reason) {
            source.skip(xml.lineNumber(), QString::fromLatin1(reason));
        };
        // The order decides which reason is given. A point with neither coordinate is reported as
        // such even if its time is missing too, while one with a single coordinate falls through
        // to the invalid position. hasTime tells an absent time from one that could not be parsed.
        if (!latitude && !longitude) {
            skip("trackpoint without a position");
        } else if (!hasTime) {
            skip("trackpoint without a time");
        } else if (!time) {
            skip("time not understood");
        } else if (!latitude || !longitude || !isValidPosition(*latitude, *longitude)) {
            skip("point without a valid position");
        } else {
            Fix fix = Fix::at(*time, *latitude, *longitude, altitude);
            fix.startsSegment = breakPending;
            breakPending = false;
            track.add(fix);
            if (++fixes % progressEvery == 0) {
                source.progressAt(source.file().pos());
            }
        }
    }

    // Must stay declared before xml: members are initialized in this order, and xml is given the
    // guard's address.
    XmlGuard guard;
    QXmlStreamReader xml;
    GpsSource &source;
    Track &track;
    QByteArray bytes;
    qint64 fixes = 0;
};

GpsReadResult readTcx(GpsSource &source, Track &track)
{
    TcxReader reader(source, track);
    return reader.read();
}

} // namespace

const GpsFormat tcxFormat{GpsFormat::Content::Text, false, recognizeTcx, readTcx};
