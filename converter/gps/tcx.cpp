// SPDX-License-Identifier: GPL-3.0-or-later

#include "tcx.h"

#include "position.h"
#include "readprogress.h"
#include "timeparse.h"
#include "xmlgps.h"
#include "xmlguard.h"
#include "xmlprolog.h"
#include "xmltext.h"

#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace {

// The smallest trackpoint with a time and a position takes about 140 bytes.
constexpr qint64 bytesPerPoint = 140;

QString recognizeTcx(const QByteArray &start)
{
    return xmlRootOf(start).name == QLatin1String("TrainingCenterDatabase") ? QStringLiteral("TCX")
                                                                            : QString();
}

// Turns the trackpoints of a TCX file into fixes, whichever parser found them, so that both
// skip the same points for the same reasons.
class TcxTrackBuilder {
public:
    // A trackpoint as read: each value as its last element gave it.
    struct Point {
        // Plain values rather than optionals: inlined this deep, GCC 12 at -O3 takes an empty
        // optional's copy for a read of an uninitialised value.
        bool hasTime = false;
        bool timeUnderstood = false;
        TimeMs time = 0;
        double latitude = std::nan(""); // NaN when there is none or it is no number
        double longitude = std::nan("");
        double altitude = std::nan("");

        void setTime(std::optional<TimeMs> when)
        {
            hasTime = true;
            timeUnderstood = when.has_value();
            time = when.value_or(0);
        }
    };

    explicit TcxTrackBuilder(Track &track) : track(track) {}

    // A new track (a device starts one after a pause): the drawn track breaks before its
    // first fix.
    void breakTrack() { breakPending = true; }
    // Adds the point as a fix; else returns why it was skipped.
    std::optional<SkipReason> addPoint(const Point &point);

private:
    Track &track;
    bool breakPending = true;
};

std::optional<SkipReason> TcxTrackBuilder::addPoint(const Point &point)
{
    // Heart rate or cadence alone, as devices write them indoors.
    if (std::isnan(point.latitude) && std::isnan(point.longitude)) {
        return SkipReason::TrackpointWithoutPosition;
    }
    if (!point.hasTime) {
        return SkipReason::TrackpointWithoutTime;
    }
    if (!point.timeUnderstood) {
        return SkipReason::TimeNotUnderstood;
    }
    if (!isValidPosition(point.latitude, point.longitude)) {
        return SkipReason::PointWithoutValidPosition;
    }
    Fix fix = Fix::at(point.time, point.latitude, point.longitude, point.altitude);
    fix.startsSegment = breakPending;
    breakPending = false;
    track.add(fix);
    return std::nullopt;
}

std::optional<double> number(const ScannedValue &value)
{
    return parseXmlNumber(value.bytes.data(), value.size);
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
        return xmlEnding(xml, guard, source.shownName());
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
                readElementBytes(xml, bytes);
                point.setTime(parseXmlDateTime(bytes.constData(), bytes.size()));
            } else if (name == QLatin1String("Position")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("LatitudeDegrees")) {
                        point.latitude = number().value_or(std::nan(""));
                    } else if (xml.name() == QLatin1String("LongitudeDegrees")) {
                        point.longitude = number().value_or(std::nan(""));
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

bool scanTcx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress)
{
    TcxTrackBuilder builder(track);
    XmlScanner xml(device, longestXmlToken);
    ScannedValue value;
    TcxTrackBuilder::Point point;
    // The level of the open trackpoint (its depth while open), 0 when none is; whether its
    // Position is open. Only the trackpoint's own children and the Position's count: the
    // full reader passes over everything else in it.
    int pointLevel = 0;
    bool inPosition = false;
    qint64 points = 0;
    const auto finishPoint = [&] {
        if (const std::optional<SkipReason> reason = builder.addPoint(point)) {
            skips.add(xml.lineNumber(), *reason);
        }
        if (++points % progressEvery == 0) {
            progress(xml.offset());
        }
        pointLevel = 0;
        inPosition = false;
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
            } else if (inPosition && xml.depth() == pointLevel) {
                inPosition = false;
            }
            break;
        case XmlScanner::Token::StartTag: {
            const XmlScanner::Name name = xml.name();
            const int level = xml.depth() + (xml.selfClosing() ? 1 : 0);
            if (pointLevel == 0) {
                if (name.is("Track")) {
                    builder.breakTrack();
                } else if (name.is("Trackpoint")) {
                    point = TcxTrackBuilder::Point();
                    pointLevel = level;
                    if (xml.selfClosing()) {
                        finishPoint();
                    }
                }
            } else if (level == pointLevel + 1 && !inPosition) {
                if (name.is("Time")) {
                    if (!xml.readValue(value)) {
                        return false;
                    }
                    point.setTime(parseXmlDateTime(value.bytes.data(), value.size));
                } else if (name.is("AltitudeMeters")) {
                    if (!xml.readValue(value)) {
                        return false;
                    }
                    point.altitude = number(value).value_or(std::nan(""));
                } else if (name.is("Position")) {
                    inPosition = !xml.selfClosing();
                }
            } else if (level == pointLevel + 2 && inPosition) {
                const bool latitude = name.is("LatitudeDegrees");
                if (latitude || name.is("LongitudeDegrees")) {
                    if (!xml.readValue(value)) {
                        return false;
                    }
                    (latitude ? point.latitude : point.longitude) =
                        number(value).value_or(std::nan(""));
                }
            }
            break;
        }
        }
    }
}

const GpsFormat tcxFormat{GpsFormat::Content::Text, false, recognizeTcx, readTcx};

GpsReadResult readTcxWithQt(QIODevice &device, GpsSource &source, Track &track)
{
    TcxReader reader(device, source, track);
    return reader.read();
}
