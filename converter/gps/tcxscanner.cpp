/*
 * Pulls tokens from XmlScanner in one loop and gathers one trackpoint at a time, telling by
 * nesting level which element a value belongs to. When a Trackpoint closes, TcxTrackBuilder adds
 * it as a fix or gives the reason to skip it. An unusual token or an unreadable value ends the
 * scan with false.
 */
#include "tcxscanner.h"

#include "readprogress.h"
#include "xmlguard.h"
#include "xmltext.h"

namespace {

std::optional<double> number(const ScannedValue &value)
{
    return parseXmlNumber(value.bytes.data(), value.size);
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
        // Skipped points count too, so progress moves on through stretches without positions.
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
            // The depth has already dropped at an end tag: with a Trackpoint at level 4, its own
            // end shows 3 and its Position's end shows 4.
            if (pointLevel > 0 && xml.depth() < pointLevel) {
                finishPoint();
            } else if (inPosition && xml.depth() == pointLevel) {
                inPosition = false;
            }
            break;
        case XmlScanner::Token::StartTag: {
            const XmlScanner::Name name = xml.name();
            // A self-closing tag does not raise the depth, so one is added: inside depth 3, an
            // empty and an open Trackpoint both get level 4.
            const int level = xml.depth() + (xml.selfClosing() ? 1 : 0);
            if (pointLevel == 0) {
                if (name.is("Track")) {
                    builder.breakTrack();
                } else if (name.is("Trackpoint")) {
                    // Without a fresh point, one lacking a time or altitude would keep the
                    // previous one's.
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
                    // Set even when the text does not parse, so that addPoint reports a time not
                    // understood, not a missing one.
                    point.hasTime = true;
                    point.time = parseXmlDateTime(value.bytes.data(), value.size);
                } else if (name.is("AltitudeMeters")) {
                    if (!xml.readValue(value)) {
                        return false;
                    }
                    point.altitude = number(value).value_or(std::nan(""));
                } else if (name.is("Position")) {
                    // An empty Position must not count as open, or a Time after it would be passed
                    // over.
                    inPosition = !xml.selfClosing();
                }
            } else if (level == pointLevel + 2 && inPosition) {
                const bool latitude = name.is("LatitudeDegrees");
                if (latitude || name.is("LongitudeDegrees")) {
                    if (!xml.readValue(value)) {
                        return false;
                    }
                    (latitude ? point.latitude : point.longitude) = number(value);
                }
            }
            break;
        }
        }
    }
}
