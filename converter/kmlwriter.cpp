/*
 * Streams a KML document to a device: styles and legend, the track as lines, then a placemark for
 * each reading. writeTrack() belongs between begin() and beginReadings(), and end() comes last,
 * since begin() and beginReadings() leave elements open that end() closes by count. Styles are
 * tied to their users by id alone: begin() defines the ids that writeTrack() and writeReading()
 * refer to. Coordinates are formatted from integers in units of 1e-7 degree, and names and values
 * given by the caller pass through xmlText() first.
 */
#include "kmlwriter.h"

#include <algorithm>
#include <array>

namespace {

const QString kmlNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
const QString noValueStyle = QStringLiteral("no-value");
// Bytes of coordinate text collected before writeTrack() passes them on.
constexpr int coordinatesPieceSize = 64 * 1024;

QString bandStyle(int band)
{
    return QStringLiteral("band-%1").arg(band);
}

// `value` / 10^decimals as decimal text.
void appendFixed(QByteArray &out, qint64 value, int decimals)
{
    // Room enough: a 64-bit value has at most 19 digits here, plus point and sign.
    std::array<char, 32> text{};
    auto at = text.size();
    quint64 magnitude = value < 0 ? quint64(-value) : quint64(value);
    for (int digit = 0; digit < decimals; ++digit) {
        text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    text[--at] = '.';
    // Runs at least once, so that a value below one gets a 0 before its point.
    do {
        text[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
        text[--at] = '-';
    }
    out.append(text.data() + at, int(text.size() - at));
}

// Appends "lon,lat[,alt]" with seven decimals (about a centimetre) and the altitude to a
// decimetre, formatted from integers: a week's track has a million of these.
void appendCoordinates(QByteArray &out, qint32 latitudeE7, qint32 longitudeE7, double altitude)
{
    appendFixed(out, longitudeE7, 7);
    out += ',';
    appendFixed(out, latitudeE7, 7);
    // NaN means that there is no altitude. The limit also keeps out infinity and makes sure that
    // the value times ten fits llround()'s result. An altitude of 34.56 becomes 346 and is written
    // as "34.6".
    if (!std::isnan(altitude) && std::fabs(altitude) < 1e12) {
        out += ',';
        appendFixed(out, std::llround(altitude * 10), 1);
    }
}

qint32 toE7(double degrees)
{
    // 180 degrees give 1800000000, which still fits a qint32 (up to 2147483647), so a valid
    // latitude or longitude cannot overflow.
    return qint32(std::lround(degrees * 1e7));
}

// Text from the logs without the characters that XML 1.0 cannot carry (control characters
// and broken surrogates), which a viewer would otherwise refuse the whole file for.
bool isXmlSafe(QChar c)
{
    // Refuses every surrogate, since one half alone says nothing about its partner; xmlText()
    // looks at pairs itself.
    const ushort code = c.unicode();
    return (code >= 0x20 || code == 0x09 || code == 0x0A || code == 0x0D) && !c.isSurrogate() &&
           code != 0xFFFE && code != 0xFFFF;
}

QString xmlText(const QString &text)
{
    // Nearly all text is clean and goes out as it is.
    if (std::all_of(text.cbegin(), text.cend(), isXmlSafe)) {
        return text;
    }
    QString clean;
    clean.reserve(text.size());
    // Text with characters beyond U+FFFF comes here as well, and whole pairs are kept. Half a pair
    // or a control character is dropped without a replacement: 'a', U+0001, 'b' becomes "ab".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            // The increment steps over the second half, which would otherwise be examined alone
            // and dropped.
            clean += text.at(++i);
            continue;
        }
        if (isXmlSafe(c)) {
            clean += c;
        }
    }
    return clean;
}

// KML writes colours as alpha, blue, green, red.
QString kmlColor(const QColor &color)
{
    // The alpha is fixed at ff, opaque. Pure red comes out as "ff0000ff".
    return QString::asprintf("ff%02x%02x%02x", color.blue(), color.green(), color.red());
}

} // namespace

// Path, relative to the document, of the image for a band's dots; a negative band stands for
// readings without a value. writeStyles() puts these paths into the styles, so an image has to
// exist under each one used.
QString dotImagePath(int band)
{
    return band >= 0 ? QStringLiteral("files/dot-%1.png").arg(band)
                     : QStringLiteral("files/dot-no-value.png");
}

KmlWriter::KmlWriter(QIODevice *device) : xml(device)
{
    // No indentation: it would add a third to the text that is written and compressed.
    xml.setAutoFormatting(false);
}

// Leaves "kml" and "Document" open for everything that follows. Without bands there is no legend
// and there are no band styles.
void KmlWriter::begin(const QString &documentName, const std::optional<ColorBands> &bands)
{
    xml.writeStartDocument();
    // Has to come before the element is started, so that the declaration lands on "kml" and the
    // names need no prefix.
    xml.writeDefaultNamespace(kmlNamespace);
    xml.writeStartElement(kmlNamespace, QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(documentName));
    xml.writeTextElement(QStringLiteral("open"), QStringLiteral("1"));
    writeStyles(bands);
    if (bands) {
        xml.writeStartElement(QStringLiteral("ScreenOverlay"));
        xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Legend"));
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeTextElement(QStringLiteral("href"), QString::fromLatin1(legendImagePath));
        xml.writeEndElement();
        const auto corner = [this](const QString &element, const QString &x, const QString &y) {
            // The attributes must follow directly, while the empty element's tag is still
            // unfinished.
            xml.writeEmptyElement(element);
            xml.writeAttribute(QStringLiteral("x"), x);
            xml.writeAttribute(QStringLiteral("y"), y);
            xml.writeAttribute(QStringLiteral("xunits"), QStringLiteral("fraction"));
            xml.writeAttribute(QStringLiteral("yunits"), QStringLiteral("fraction"));
        };
        // KML counts fractions from the lower left, so (0, 1) is the top left corner of the legend
        // image. It is placed 1% from the left edge of the screen and 2% below the top.
        corner(QStringLiteral("overlayXY"), QStringLiteral("0"), QStringLiteral("1"));
        corner(QStringLiteral("screenXY"), QStringLiteral("0.01"), QStringLiteral("0.98"));
        xml.writeEndElement();
    }
}

void KmlWriter::writeStyles(const std::optional<ColorBands> &bands)
{
    // Every dot has an image in its own colour, and the icon colour stays white: viewers that do
    // not tint icons would otherwise draw every dot the same.
    const auto dotStyle = [this](const QString &imagePath, const QString &scale) {
        xml.writeStartElement(QStringLiteral("IconStyle"));
        xml.writeTextElement(QStringLiteral("color"), QStringLiteral("ffffffff"));
        xml.writeTextElement(QStringLiteral("scale"), scale);
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeTextElement(QStringLiteral("href"), imagePath);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("LabelStyle"));
        // Scale 0 hides the name beside the dot; it would clutter the map with a label for every
        // reading.
        xml.writeTextElement(QStringLiteral("scale"), QStringLiteral("0"));
        xml.writeEndElement();
    };
    const auto iconStyle = [this, &dotStyle](const QString &id, int band) {
        xml.writeStartElement(QStringLiteral("Style"));
        xml.writeAttribute(QStringLiteral("id"), id);
        dotStyle(dotImagePath(band), QStringLiteral("0.7"));
        xml.writeEndElement();
    };
    // The track's lines, and the dots of lone fixes between two breaks.
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("track"));
    dotStyle(QString::fromLatin1(trackDotImagePath), QStringLiteral("0.5"));
    xml.writeStartElement(QStringLiteral("LineStyle"));
    xml.writeTextElement(QStringLiteral("color"), kmlColor(trackColor()));
    xml.writeTextElement(QStringLiteral("width"), QStringLiteral("3"));
    xml.writeEndElement();
    xml.writeEndElement();
    if (bands) {
        for (int band = 0; band < bands->count(); ++band) {
            iconStyle(bandStyle(band), band);
        }
    }
    // Written with or without bands, because writeReading() refers to it for any negative band.
    iconStyle(noValueStyle, -1);
}

// Cuts the fixes into runs: a new one begins where a fix starts a segment or comes more than
// maxGap after the one before. With times 0, 1, 2 and 60 and a maxGap of 10, the first three make
// a line and the last a point. Without fixes the MultiGeometry stays empty.
void KmlWriter::writeTrack(const std::vector<Fix> &fixes, TimeMs maxGap)
{
    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("GPS track"));
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("GPS track"));
    xml.writeTextElement(QStringLiteral("styleUrl"), QStringLiteral("#track"));
    xml.writeStartElement(QStringLiteral("MultiGeometry"));
    std::size_t start = 0;
    while (start < fixes.size()) {
        // A run has at least one fix, so `start` moves on each time round.
        std::size_t end = start + 1;
        while (end < fixes.size() && !fixes[end].startsSegment &&
               fixes[end].time - fixes[end - 1].time <= maxGap) {
            ++end;
        }
        if (end - start == 1) {
            // A lone fix between two breaks is no line, but it is on the map all the same.
            QByteArray point;
            appendCoordinates(point, fixes[start].latitudeE7, fixes[start].longitudeE7,
                              double(fixes[start].altitude));
            xml.writeStartElement(QStringLiteral("Point"));
            xml.writeTextElement(QStringLiteral("coordinates"), QString::fromLatin1(point));
            xml.writeEndElement();
            start = end;
            continue;
        }
        xml.writeStartElement(QStringLiteral("LineString"));
        // Makes the line follow the terrain instead of cutting through hills between two fixes.
        xml.writeTextElement(QStringLiteral("tessellate"), QStringLiteral("1"));
        xml.writeStartElement(QStringLiteral("coordinates"));
        // Written in pieces, so that a long track is never held whole as text.
        QByteArray piece;
        for (std::size_t i = start; i < end; ++i) {
            if (i > start) {
                // The blank goes in front of every fix but the first of the run, so it is still
                // there when the previous piece has just been written and cleared.
                piece += ' ';
            }
            appendCoordinates(piece, fixes[i].latitudeE7, fixes[i].longitudeE7,
                              double(fixes[i].altitude));
            if (piece.size() >= coordinatesPieceSize) {
                xml.writeCharacters(QString::fromLatin1(piece));
                piece.clear();
            }
        }
        // Writes what is left after the last full piece; successive writeCharacters() calls add up
        // to one text.
        xml.writeCharacters(QString::fromLatin1(piece));
        xml.writeEndElement(); // coordinates
        xml.writeEndElement(); // LineString
        start = end;
    }
    xml.writeEndElement(); // MultiGeometry
    xml.writeEndElement(); // Placemark
    xml.writeEndElement(); // Folder
}

// Needed even when there are no readings, because end() closes this folder.
void KmlWriter::beginReadings()
{
    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Readings"));
}

// A band of 0 or more must be below the count of the bands given to begin(), or the style it names
// is not defined.
void KmlWriter::writeReading(TimeMs time, const Match &position, int band, const QString &name,
                             const QStringList &columnNames, const QList<QByteArray> &values)
{
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(name));
    xml.writeStartElement(QStringLiteral("TimeStamp"));
    xml.writeTextElement(QStringLiteral("when"), formatIsoUtc(time));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("styleUrl"),
                         QLatin1Char('#') + (band >= 0 ? bandStyle(band) : noValueStyle));
    xml.writeStartElement(QStringLiteral("ExtendedData"));
    for (int column = 0; column < columnNames.size(); ++column) {
        // value() yields an empty array for a column beyond the end of the list, so a short row is
        // fine. Values beyond the last column name are not written.
        const QString value = xmlText(QString::fromUtf8(values.value(column)));
        if (value.isEmpty()) {
            continue;
        }
        xml.writeStartElement(QStringLiteral("Data"));
        xml.writeAttribute(QStringLiteral("name"), xmlText(columnNames[column]));
        xml.writeTextElement(QStringLiteral("value"), value);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // ExtendedData
    xml.writeStartElement(QStringLiteral("Point"));
    QByteArray point;
    appendCoordinates(point, toE7(position.latitude), toE7(position.longitude), position.altitude);
    xml.writeTextElement(QStringLiteral("coordinates"), QString::fromLatin1(point));
    xml.writeEndElement();
    xml.writeEndElement(); // Placemark
}

void KmlWriter::end()
{
    // One end for each element left open by beginReadings() and begin(), innermost first.
    xml.writeEndElement(); // Folder "Readings"
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
}
