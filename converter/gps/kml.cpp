// SPDX-License-Identifier: GPL-3.0-or-later

#include "kml.h"

#include "gpsfailures.h"
#include "kmzreader.h"
#include "position.h"
#include "readprogress.h"
#include "report.h"
#include "textbytes.h"
#include "xmlgps.h"
#include "xmlprolog.h"
#include "xmltext.h"

#include <QXmlStreamReader>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The name of the root element decides; an empty string means that the bytes belong to another
// format.
QString recognizeKml(const QByteArray &start)
{
    return xmlRootOf(start).name == QLatin1String("kml") ? QStringLiteral("KML") : QString();
}

// These four bytes open the header of a zip entry, so an ordinary zip archive matches too. readKmz
// then reports an archive that holds no KML document.
QString recognizeKmz(const QByteArray &start)
{
    return start.startsWith("PK\x03\x04") ? QStringLiteral("KMZ") : QString();
}

// Until coordinatesOf has accepted a text, `valid` is false and the zeros mean nothing. An
// altitude that the text leaves out stays NaN.
struct Coordinates {
    double longitude = 0;
    double latitude = 0;
    double altitude = std::nan("");
    bool valid = false;
};

// "lon,lat[,alt]" of a Point, or "lon lat [alt]" of a gx:coord.
Coordinates coordinatesOf(const QByteArray &text, char separator)
{
    Coordinates result;
    const std::string_view trimmed = withoutBlanks({text.constData(), std::size_t(text.size())});
    const char *data = text.constData();
    const int begin = int(trimmed.data() - data);
    const int end = begin + int(trimmed.size());
    std::array<double, 3> values = {0, 0, std::nan("")};
    int count = 0;
    int from = begin;
    // With ',' the text "8.5,47.3,400" gives 8.5, 47.3 and 400 in three rounds. A last field has
    // no separator after it, so it runs to `end`, and `from` becomes end + 1, which ends the loop.
    // What follows a third value is not looked at.
    while (from <= end && count < 3) {
        const void *found = std::memchr(data + from, separator, std::size_t(end - from));
        const int to = found != nullptr ? int(static_cast<const char *>(found) - data) : end;
        const std::optional<double> value = parseXmlNumber(data + from, to - from);
        // One field that is no number rejects the whole text, even if it is just the altitude.
        if (!value) {
            return result;
        }
        values[std::size_t(count++)] = *value;
        from = to + 1;
        // The values of a gx:coord may be set apart by several blanks; without this step the
        // second blank would delimit an empty value.
        while (separator == ' ' && from < end && isBlank(data[from])) {
            ++from;
        }
    }
    // The text has the longitude first, while isValidPosition takes the latitude first. A single
    // value leaves `count` at 1 and makes no position.
    result.longitude = values[0];
    result.latitude = values[1];
    result.altitude = values[2];
    result.valid = count >= 2 && isValidPosition(result.latitude, result.longitude);
    return result;
}

// Goes through the document in one pass and adds a fix to `track` as soon as its time and position
// are known, so fixes read before some damage stay in the track. The source and the track are held
// by reference and must outlive the reader.
class KmlReader {
public:
    // `shownLog` names the document in the messages: the KML file, or the KMZ and its entry.
    KmlReader(QIODevice &device, GpsSource &source, Track &track, QString shownLog,
              std::function<qint64()> bytesRead)
        : guard(device), xml(&guard), source(source), track(track), shownLog(std::move(shownLog)),
          bytesRead(std::move(bytesRead))
    {}

    GpsReadResult read();

private:
    void readTrack();
    void readPlacemark();
    void readTimeStamp(std::optional<TimeMs> &time, bool &hasTime);
    void readPoint(Coordinates &point, bool &hasPoint);
    void pair(bool &first);
    // The element's text, in `bytes`.
    const QByteArray &elementText()
    {
        // The buffer is reused, so the returned reference holds this text just until the next call
        // of elementText or elementTime.
        readElementBytes(xml, bytes);
        return bytes;
    }
    std::optional<TimeMs> elementTime()
    {
        elementText();
        return parseXmlDateTime(bytes.constData(), bytes.size());
    }
    void add(TimeMs time, const Coordinates &at, bool startsSegment);
    // The line given is where the parser stands at the call, which is after the element concerned
    // has been read.
    void skip(SkipReason reason) { source.skip(xml.lineNumber(), reason); }

    // `guard` must stay declared before `xml`: members are constructed in this order, and the
    // parser is given the guard's address.
    XmlGuard guard;
    QXmlStreamReader xml;
    GpsSource &source;
    Track &track;
    QString shownLog;
    std::function<qint64()> bytesRead;
    QByteArray bytes;
    // A track's "when"s and "gx:coord"s not yet paired, from their first unpaired one on.
    std::vector<std::optional<TimeMs>> whens;
    std::vector<Coordinates> coords;
    // Index of the first entry of `whens` without a partner, as `coordsPaired` is for `coords`.
    // Neither exceeds its vector's size, and after a call of pair() at least one side has nothing
    // waiting.
    std::size_t whensPaired = 0;
    std::size_t coordsPaired = 0;
    qint64 fixes = 0;
    qint64 linesWithoutTimes = 0;
};

GpsReadResult KmlReader::read()
{
    // Elements with other names are entered, not skipped, so tracks and placemarks are found
    // however deep the folders around them go. name() leaves out the prefix, so "gx:Track" matches
    // "Track".
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("Track")) {
            readTrack();
        } else if (xml.name() == QLatin1String("Placemark")) {
            readPlacemark();
        }
    }
    GpsReadResult result = xmlEnding(xml, guard, shownLog);
    if (linesWithoutTimes > 0) {
        result.whyNoFix =
            QStringLiteral("The GPS log %1 holds %2 without a time for each of its points (at "
                           "most a time span for the whole line) and no point with a time, so no "
                           "reading can be placed on it. Export the track with a time per point "
                           "(a KML gx:Track, or GPX).")
                .arg(source.shownName(), linesWithoutTimes == 1
                                             ? QStringLiteral("a line (LineString)")
                                             : QStringLiteral("%1 lines (LineString)")
                                                   .arg(groupedNumber(linesWithoutTimes)));
    }
    return result;
}

void KmlReader::add(TimeMs time, const Coordinates &at, bool startsSegment)
{
    Fix fix = Fix::at(time, at.latitude, at.longitude, at.altitude);
    fix.startsSegment = startsSegment;
    track.add(fix);
    // Fixes are counted here, not elements, so skipped points do not bring the next progress
    // report nearer.
    if (++fixes % progressEvery == 0) {
        source.progressAt(bytesRead());
    }
}

// The next "when" and "gx:coord" that have not met yet, as soon as both are there.
void KmlReader::pair(bool &first)
{
    // After the times t1, t2 and t3, the first coordinate takes t1 and moves whensPaired to 1, and
    // the second takes t2. One call makes at most one pair, which is enough because a call follows
    // each push.
    if (whensPaired == whens.size() || coordsPaired == coords.size()) {
        return;
    }
    const std::optional<TimeMs> &time = whens[whensPaired++];
    const Coordinates &at = coords[coordsPaired++];
    // A pair that cannot be used is still consumed on both sides, so later times keep their own
    // coordinates. `first` stays true then, and the next good pair starts the segment.
    if (!time) {
        skip(SkipReason::TimeNotUnderstood);
    } else if (!at.valid) {
        skip(SkipReason::PointWithoutValidPosition);
    } else {
        add(*time, at, first);
        first = false;
    }
    // Once one side is all paired, the other keeps only what is waiting.
    if (whensPaired == whens.size()) {
        whens.clear();
        whensPaired = 0;
    }
    if (coordsPaired == coords.size()) {
        coords.clear();
        coordsPaired = 0;
    }
}

// gx:Track: the n-th "when" goes with the n-th "gx:coord", in whatever order they come (most
// writers give all times first, some each coordinate before its time).
void KmlReader::readTrack()
{
    // The vectors are members, and an earlier track may have left unpaired entries that must not
    // meet this track's.
    whens.clear();
    coords.clear();
    whensPaired = coordsPaired = 0;
    bool first = true;
    // Each branch has to consume its child up to the child's end tag; otherwise the loop would
    // take that end for the track's own.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("when")) {
            // A time that does not parse is stored as an empty optional. Dropping it would shift
            // the following times by one coordinate.
            whens.push_back(elementTime());
            pair(first);
        } else if (xml.name() == QLatin1String("coord")) {
            coords.push_back(coordinatesOf(elementText(), ' '));
            pair(first);
        } else {
            xml.skipCurrentElement();
        }
    }
    // After a parse error the missing halves may lie beyond the damage, so they are not reported
    // as skips; read() returns the error itself.
    if (xml.hasError()) {
        return;
    }
    for (std::size_t i = whensPaired; i < whens.size(); ++i) {
        skip(SkipReason::TimeWithoutCoordinate);
    }
    for (std::size_t i = coordsPaired; i < coords.size(); ++i) {
        skip(SkipReason::CoordinateWithoutTime);
    }
}

// `hasTime` tells that a "when" was there, `time` whether it could be read, because readPlacemark
// gives a different skip reason for each case. Of several, the last counts.
void KmlReader::readTimeStamp(std::optional<TimeMs> &time, bool &hasTime)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("when")) {
            hasTime = true;
            time = elementTime();
        } else {
            xml.skipCurrentElement();
        }
    }
}

void KmlReader::readPoint(Coordinates &point, bool &hasPoint)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("coordinates")) {
            hasPoint = true;
            point = coordinatesOf(elementText(), ',');
        } else {
            xml.skipCurrentElement();
        }
    }
}

// A placemark with a time stamp and a point; anything else in it (a gx:Track) is read as well.
// Geometry collections are entered level by level, without recursion: their depth is the
// file's to choose.
void KmlReader::readPlacemark()
{
    std::optional<TimeMs> time;
    bool hasTime = false;
    Coordinates point;
    bool hasPoint = false;
    int depth = 0; // of open MultiGeometry and MultiTrack elements
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The comparison uses the depth before the decrement. For a Point in a MultiGeometry,
            // the collection's start makes the depth 1, readPoint consumes the point with its end
            // tag, the collection's end brings the depth back to 0, and the next end tag is the
            // placemark's.
            if (depth-- == 0) {
                break; // the placemark's end
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        // The name refers to the parser's own storage, so it must be compared before the parser
        // moves on.
        const QStringRef name = xml.name();
        if (name == QLatin1String("Track")) {
            readTrack();
        } else if (name == QLatin1String("TimeStamp")) {
            readTimeStamp(time, hasTime);
        } else if (name == QLatin1String("Point")) {
            readPoint(point, hasPoint);
        } else if (name == QLatin1String("MultiGeometry") || name == QLatin1String("MultiTrack")) {
            ++depth;
        } else {
            if (name == QLatin1String("LineString")) {
                ++linesWithoutTimes;
            }
            xml.skipCurrentElement();
        }
    }
    if (!hasPoint || xml.hasError()) {
        return; // a line, a polygon or a track: no single fix
    }
    if (!hasTime) {
        skip(SkipReason::PlacemarkWithoutTimeStamp);
    } else if (!time) {
        skip(SkipReason::TimeNotUnderstood);
    } else if (!point.valid) {
        skip(SkipReason::PointWithoutValidPosition);
    } else {
        // Passing false lets placemarks continue the drawn line; with true each of them would
        // start a segment of its own.
        add(*time, point, false);
    }
}

GpsReadResult readKml(GpsSource &source, Track &track)
{
    QFile &file = source.file();
    KmlReader reader(file, source, track, source.shownName(), [&file] { return file.pos(); });
    return reader.read();
}

GpsReadResult readKmz(GpsSource &source, Track &track)
{
    KmzReader document(source.file());
    const KmzReader::Opened opened = document.openKml();
    // Once the archive is read, the messages name the KML document in it.
    const QString shown = document.entryName().isEmpty()
                              ? source.shownName()
                              : QStringLiteral("%1 (its KML document %2)")
                                    .arg(source.shownName(), document.entryName());
    // Needed in two places: the limit can be met on opening the archive or only while the document
    // is being read.
    const QString tooLarge =
        QStringLiteral("The GPS log %1 inflates to more than %2, the most that is read from a KMZ. "
                       "Unpack it and give the KML document itself, or split the track.")
            .arg(shown, shownSize(largestKmzEntry));
    switch (opened) {
    case KmzReader::Opened::NotAnArchive:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 starts as a KMZ (zip) archive but cannot be read as "
                           "one; it may have been cut short. Check that it was copied completely.")
                .arg(source.shownName()));
    case KmzReader::Opened::NoKml:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 is a zip archive without a KML document, so it is no "
                           "KMZ. %2")
                .arg(source.shownName(), unknownGpsFormatError()));
    case KmzReader::Opened::Encrypted:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 is encrypted, which is not read. Save the KMZ again "
                           "without a password.")
                .arg(shown));
    case KmzReader::Opened::UnknownMethod:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 is compressed with a method this program does not "
                           "read (zip method %2). Save the KMZ again as an ordinary zip archive "
                           "(deflate).")
                .arg(shown, QString::number(document.compressionMethod())));
    case KmzReader::Opened::TooLarge:
        return GpsReadResult::failed(tooLarge);
    case KmzReader::Opened::Ok:
        break;
    }
    KmlReader reader(document, source, track, shown,
                     [&document] { return document.archivePosition(); });
    GpsReadResult result = reader.read();
    // Asked after reading, because a checksum can only be compared once the content has gone
    // through. The two failures here replace the parser's result, which might speak of broken XML
    // or even of success; in the other cases that result stands.
    switch (document.problem()) {
    case KmzReader::Problem::TooLarge:
        return GpsReadResult::failed(tooLarge);
    case KmzReader::Problem::Checksum:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 is damaged: its content does not match its checksum "
                           "(CRC), so none of it can be trusted. Check that it was copied "
                           "completely.")
                .arg(shown));
    case KmzReader::Problem::Damaged:
    case KmzReader::Problem::None:
        break;
    }
    return result;
}

} // namespace

// The extern declarations in kml.h give both constants external linkage; without them a const at
// namespace scope would be private to this file.
const GpsFormat kmlFormat{GpsFormat::Content::Text, false, recognizeKml, readKml};
const GpsFormat kmzFormat{GpsFormat::Content::Binary, false, recognizeKmz, readKmz};
