/*
 * Turns KML, plain or packed in a KMZ archive, into fixes of a Track. readKml() and readKmz()
 * choose the device and the position used for progress; a KmlReader walks the XML once and takes
 * fixes from Track elements and from placemarks with both a time stamp and a point. Entries it
 * cannot use go to the source as skips with a reason, and reading continues. Damaged XML ends it,
 * with the fixes added so far left in the track.
 */
#include "kmltrack.h"

#include "kmzdocument.h"
#include "xmlgps.h"

#include <QXmlStreamReader>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int progressEvery = 8192;

QString recognizeKml(const QByteArray &start)
{
    return xmlRootOf(start).name == QLatin1String("kml") ? QStringLiteral("KML") : QString();
}

// These four bytes start a ZIP archive of any kind; whether there is KML inside is found out by
// openKml() in readKmz().
QString recognizeKmz(const QByteArray &start)
{
    return start.startsWith("PK\x03\x04") ? QStringLiteral("KMZ") : QString();
}

struct Coordinates {
    double longitude = 0;
    double latitude = 0;
    double altitude = std::nan("");
    bool valid = false;
};

// "lon,lat[,alt]" of a Point, or "lon lat [alt]" of a gx:coord.
Coordinates coordinatesOf(const QByteArray &text, char separator)
{
    // Returned as it is, with `valid` false, as soon as one value cannot be read.
    Coordinates result;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    const char *data = text.constData();
    int begin = 0;
    int end = text.size();
    while (begin < end && blank(data[begin])) {
        ++begin;
    }
    while (end > begin && blank(data[end - 1])) {
        --end;
    }
    std::array<double, 3> values = {0, 0, std::nan("")};
    int count = 0;
    int from = begin;
    // Stops after three values. For "13.4,52.5,34" they are longitude 13.4, latitude 52.5 and
    // altitude 34; without the last, the altitude stays NaN.
    while (from <= end && count < 3) {
        const void *found = std::memchr(data + from, separator, std::size_t(end - from));
        const int to = found != nullptr ? int(static_cast<const char *>(found) - data) : end;
        const std::optional<double> value = parseXmlNumber(data + from, to - from);
        if (!value) {
            return result;
        }
        values[std::size_t(count++)] = *value;
        from = to + 1;
        // Several blanks between the values of a gx:coord count as one separator. With commas
        // nothing is skipped here.
        while (separator == ' ' && from < end && blank(data[from])) {
            ++from;
        }
    }
    result.longitude = values[0];
    result.latitude = values[1];
    result.altitude = values[2];
    // A NaN in latitude or longitude fails these comparisons too. The altitude has no part in
    // validity.
    result.valid =
        count >= 2 && std::fabs(result.latitude) <= 90 && std::fabs(result.longitude) <= 180;
    return result;
}

class KmlReader {
public:
    KmlReader(QIODevice &device, GpsSource &source, Track &track, std::function<qint64()> bytesRead)
        : xml(&device), source(source), track(track), bytesRead(std::move(bytesRead))
    {}

    GpsReadResult read();

private:
    void readTrack();
    void readPlacemark();
    // The element's text, in `bytes`.
    const QByteArray &elementText()
    {
        readElementBytes(xml, bytes);
        return bytes;
    }
    std::optional<TimeMs> elementTime()
    {
        elementText();
        return parseXmlDateTime(bytes.constData(), bytes.size());
    }
    void add(TimeMs time, const Coordinates &at, bool startsSegment);
    void skip(const char *reason) { source.skip(xml.lineNumber(), QString::fromLatin1(reason)); }

    QXmlStreamReader xml;
    GpsSource &source;
    Track &track;
    std::function<qint64()> bytesRead;
    QByteArray bytes;
    std::vector<std::optional<TimeMs>> whens;
    qint64 fixes = 0;
};

// name() leaves out the prefix, so "Track" matches gx:Track. The two handlers consume their
// element up to its end, and the loop goes on behind it; other elements are simply entered, which
// finds placemarks in folders at any depth.
GpsReadResult KmlReader::read()
{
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
    if (xml.hasError()) {
        return xmlDamage(xml);
    }
    return {};
}

void KmlReader::add(TimeMs time, const Coordinates &at, bool startsSegment)
{
    Fix fix = Fix::at(time, at.latitude, at.longitude, at.altitude);
    fix.startsSegment = startsSegment;
    track.add(fix);
    if (++fixes % progressEvery == 0) {
        source.progressAt(bytesRead());
    }
}

// gx:Track: its "when"s first, then as many "gx:coord"s, paired in order.
void KmlReader::readTrack()
{
    whens.clear();
    std::size_t coords = 0;
    bool first = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("when")) {
            // A time that cannot be read still takes its place as an empty entry. With three times
            // of which the second is bad, the third coordinate still gets the third time.
            whens.push_back(elementTime());
        } else if (xml.name() == QLatin1String("coord")) {
            const Coordinates at = coordinatesOf(elementText(), ' ');
            // Only times read so far count, so a coordinate that comes before its "when" is
            // skipped.
            if (coords >= whens.size()) {
                skip("coordinate without a time");
            } else if (!whens[coords]) {
                skip("time not understood");
            } else if (!at.valid) {
                skip("point without a valid position");
            } else {
                add(*whens[coords], at, first);
                // Cleared only once a fix is added: if the first coordinates are skipped, the
                // segment starts at the first usable one.
                first = false;
            }
            // Skipped coordinates are counted too, or all later ones would be paired with the
            // wrong time.
            ++coords;
        } else {
            // Without this, the next readNextStartElement() would enter the unknown element and
            // take its end for the end of the track.
            xml.skipCurrentElement();
        }
    }
    // Five times and three coordinates give two skips. After an XML error the rest is merely cut
    // off, so it is not reported.
    for (std::size_t i = coords; i < whens.size() && !xml.hasError(); ++i) {
        skip("time without a coordinate");
    }
}

// A placemark with a time stamp and a point; anything else in it (a gx:Track) is read as well.
void KmlReader::readPlacemark()
{
    std::optional<TimeMs> time;
    bool hasTime = false;
    Coordinates point;
    bool hasPoint = false;
    // A std::function, because the lambda has to call itself for nested geometries. Time and point
    // are only collected here, as they may come in either order; if there are several points, the
    // last one counts.
    const std::function<void()> readChildren = [&] {
        while (xml.readNextStartElement()) {
            // Refers to the reader's own data, so it is compared before anything further is read.
            const QStringRef name = xml.name();
            if (name == QLatin1String("Track")) {
                readTrack();
            } else if (name == QLatin1String("TimeStamp")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("when")) {
                        hasTime = true;
                        time = elementTime();
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (name == QLatin1String("Point")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("coordinates")) {
                        hasPoint = true;
                        point = coordinatesOf(elementText(), ',');
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (name == QLatin1String("MultiGeometry") ||
                       name == QLatin1String("MultiTrack")) {
                readChildren();
            } else {
                xml.skipCurrentElement();
            }
        }
    };
    readChildren();
    if (!hasPoint || xml.hasError()) {
        return; // a line, a polygon or a track: no single fix
    }
    // `hasTime` tells a missing time stamp from one that was there but could not be read.
    if (!hasTime) {
        skip("placemark without a time stamp");
    } else if (!time) {
        skip("time not understood");
    } else if (!point.valid) {
        skip("point without a valid position");
    } else {
        // Never starts a segment: successive placemarks are one run of fixes.
        add(*time, point, false);
    }
}

GpsReadResult readKml(GpsSource &source, Track &track)
{
    QFile &file = source.file();
    KmlReader reader(file, source, track, [&file] { return file.pos(); });
    return reader.read();
}

GpsReadResult readKmz(GpsSource &source, Track &track)
{
    KmzDocument document(source.file());
    GpsReadResult result;
    switch (document.openKml()) {
    case KmzDocument::Opened::NotAnArchive:
        result.status = GpsReadResult::Status::NotAnArchive;
        return result;
    case KmzDocument::Opened::NoKml:
        result.status = GpsReadResult::Status::NoKmlInArchive;
        return result;
    case KmzDocument::Opened::Ok:
        break;
    }
    // `document` is declared before the reader, which reads from it, and so is destroyed after it.
    KmlReader reader(document, source, track, [&document] { return document.archivePosition(); });
    return reader.read();
}

} // namespace

const GpsFormat kmlFormat{GpsFormat::Content::Text, false, recognizeKml, readKml};
const GpsFormat kmzFormat{GpsFormat::Content::Binary, false, recognizeKmz, readKmz};
