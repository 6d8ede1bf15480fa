// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmlwriter.h"

#include "bandlines.h"
#include "kmltext.h"
#include "linesimplify.h"
#include "readingballoon.h"
#include "trackbands.h"
#include "trackpieces.h"

#include <algorithm>

namespace {

const QString kmlNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
const QString noValueStyle = QStringLiteral("no-value");
const QString trackStyle = QStringLiteral("track");
const QString loneFixStyle = QStringLiteral("lone-fix");
constexpr int coordinatesPieceSize = 64 * 1024;

QString bandStyle(int band)
{
    return QStringLiteral("band-%1").arg(band);
}

// Appends "lon,lat[,alt]" with seven decimals (about a centimetre) and the altitude to a
// decimetre, formatted from integers: a week's track has a million of these.
void appendCoordinates(QByteArray &out, qint32 latitudeE7, qint32 longitudeE7, double altitude)
{
    appendFixedDecimal(out, longitudeE7, 7);
    out += ',';
    appendFixedDecimal(out, latitudeE7, 7);
    if (!std::isnan(altitude) && std::fabs(altitude) < 1e12) {
        out += ',';
        appendFixedDecimal(out, std::llround(altitude * 10), 1);
    }
}

qint32 toE7(double degrees)
{
    return qint32(std::lround(degrees * 1e7));
}

// Text from the logs without the characters that XML 1.0 cannot carry (control characters
// and broken surrogates), which a viewer would otherwise refuse the whole file for.
bool isXmlSafe(QChar c)
{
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
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
            continue;
        }
        if (isXmlSafe(c)) {
            clean += c;
        }
    }
    return clean;
}

// Plain printable ASCII without markup, as nearly every value of a log is: it goes out as it is.
bool isPlainAscii(const QByteArray &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '<' && c != '>' && c != '&' && c != '"';
    });
}

// UTF-8 text escaped as the XML writer escapes it, so that readings written straight as bytes
// read the same as the rest of the document.
void appendEscaped(QByteArray &out, const QByteArray &text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += attribute ? "&#13;" : "\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

QString xmlSafeText(const QString &text)
{
    return xmlText(text);
}

KmlWriter::KmlWriter(QIODevice *device) : device(device), xml(&pending)
{
    // No indentation: it would add a third to the text that is written and compressed.
    xml.setAutoFormatting(false);
}

void KmlWriter::begin(const QString &documentName, const std::optional<ColorBands> &bands,
                      QSize legendSize)
{
    // Written by hand: a writer into text leaves the encoding out of the declaration.
    pending += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    xml.writeDefaultNamespace(kmlNamespace);
    xml.writeStartElement(kmlNamespace, QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(documentName));
    xml.writeTextElement(QStringLiteral("open"), QStringLiteral("1"));
    if (head.description) {
        head.description(xml);
    }
    writeStyles(bands, false);
    if (head.features) {
        head.features(xml);
    }
    readingBands = bands;
    if (bands) {
        legendToWrite = legendSize;
    }
}

void KmlWriter::setReadingFields(const QStringList &fieldNames, const std::vector<bool> &numeric)
{
    readingFields = fieldNames;
    numericFields = numeric;
    numericFields.resize(std::size_t(fieldNames.size()), false);
}

// GDAL, and QGIS through it, types each column by its field here: numbers as numbers, the rest
// as text. GDAL finds a schema of a layer in a KMZ only in the layer's own Document, so it is
// written there, not in the document around it.
void KmlWriter::writeSchema(const QByteArray &id)
{
    xml.writeStartElement(QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(readingSchemaName));
    xml.writeAttribute(QStringLiteral("id"), QString::fromLatin1(id));
    for (int column = 0; column < readingFields.size(); ++column) {
        xml.writeEmptyElement(QStringLiteral("SimpleField"));
        xml.writeAttribute(QStringLiteral("name"), xmlText(readingFields[column]));
        xml.writeAttribute(QStringLiteral("type"), numericFields[std::size_t(column)]
                                                       ? QStringLiteral("double")
                                                       : QStringLiteral("string"));
    }
    xml.writeEndElement();
}

void KmlWriter::writeLegend(QSize size)
{
    xml.writeStartElement(QStringLiteral("ScreenOverlay"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Legend"));
    xml.writeStartElement(QStringLiteral("Icon"));
    xml.writeTextElement(QStringLiteral("href"), QString::fromLatin1(legendImagePath));
    xml.writeEndElement();
    const auto vector = [this](const QString &element, const QString &x, const QString &y,
                               const QString &units) {
        xml.writeEmptyElement(element);
        xml.writeAttribute(QStringLiteral("x"), x);
        xml.writeAttribute(QStringLiteral("y"), y);
        xml.writeAttribute(QStringLiteral("xunits"), units);
        xml.writeAttribute(QStringLiteral("yunits"), units);
    };
    const QString fraction = QStringLiteral("fraction");
    vector(QStringLiteral("overlayXY"), QStringLiteral("0"), QStringLiteral("1"), fraction);
    vector(QStringLiteral("screenXY"), QStringLiteral("0.01"), QStringLiteral("0.98"), fraction);
    // Stated, not left to the viewer: Marble takes a missing size as none at all, and others
    // as the whole screen.
    vector(QStringLiteral("size"), QString::number(size.width()), QString::number(size.height()),
           QStringLiteral("pixels"));
    xml.writeEndElement();
}

void KmlWriter::writeStyles(const std::optional<ColorBands> &bands, bool ofReadings)
{
    // Labels hidden twice over: Google Earth and GDAL heed the scale, Marble only the colour,
    // and only transparent black: any other transparent colour still gets its white outline
    // there. The names stay, for the viewers' lists of placemarks.
    const auto hiddenLabel = [this] {
        xml.writeStartElement(QStringLiteral("LabelStyle"));
        xml.writeTextElement(QStringLiteral("color"), QStringLiteral("00000000"));
        xml.writeTextElement(QStringLiteral("scale"), QStringLiteral("0"));
        xml.writeEndElement();
    };
    // The colour goes into the icon colour, where every viewer looks for it, over a white dot
    // that the viewers that draw the image tint to exactly that colour.
    // Each reading's balloon comes from its style, written once here rather than as a
    // description in each of a million placemarks.
    const QString balloon = xmlText(readingBalloonText(readingFields));
    const auto dotStyle = [this, &hiddenLabel, &balloon](const QString &id, const QColor &color,
                                                         const QString &scale, bool reading) {
        xml.writeStartElement(QStringLiteral("Style"));
        xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeStartElement(QStringLiteral("IconStyle"));
        xml.writeTextElement(QStringLiteral("color"), kmlColor(color));
        xml.writeTextElement(QStringLiteral("scale"), scale);
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeTextElement(QStringLiteral("href"), QString::fromLatin1(dotImagePath));
        xml.writeEndElement();
        xml.writeEndElement();
        hiddenLabel();
        if (reading) {
            xml.writeStartElement(QStringLiteral("BalloonStyle"));
            xml.writeTextElement(QStringLiteral("text"), balloon);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    if (ofReadings) {
        if (bands) {
            for (int band = 0; band < bands->count(); ++band) {
                dotStyle(bandStyle(band), bands->color(band), QStringLiteral("0.7"), true);
            }
        }
        dotStyle(noValueStyle, ColorBands::noValueColor(), QStringLiteral("0.7"), true);
        return;
    }
    // The track's lines have no icon: Marble would draw it, and the name, halfway along.
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(QStringLiteral("id"), trackStyle);
    hiddenLabel();
    xml.writeStartElement(QStringLiteral("LineStyle"));
    xml.writeTextElement(QStringLiteral("color"), kmlColor(trackColor()));
    xml.writeTextElement(QStringLiteral("width"), QStringLiteral("3"));
    xml.writeEndElement();
    xml.writeEndElement();
    // Lone fixes between two breaks are no line, but a dot in the track's colour.
    dotStyle(loneFixStyle, trackColor(), QStringLiteral("0.5"), false);
}

void KmlWriter::writeTrack(const std::vector<Fix> &fixes, TimeMs maxGap)
{
    // The stretches between breaks, [first, end); those of one fix are lone fixes.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::vector<std::size_t> loneFixes;
    for (const FixRange &stretch : trackStretches(fixes, maxGap)) {
        if (stretch.size() == 1) {
            loneFixes.push_back(stretch.first);
        } else {
            lines.emplace_back(stretch.first, stretch.end);
        }
    }

    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("GPS track"));
    if (!lines.empty()) {
        writeTrackLines(fixes, lines);
    }
    // Each its own placemark, so that every viewer draws its dot where it is, never one dot
    // for all of them in their middle.
    for (const std::size_t fix : loneFixes) {
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"),
                             QStringLiteral("Lone fix ") + formatReadableUtc(fixes[fix].time));
        xml.writeTextElement(QStringLiteral("styleUrl"), QLatin1Char('#') + loneFixStyle);
        QByteArray point;
        appendCoordinates(point, fixes[fix].latitudeE7, fixes[fix].longitudeE7,
                          double(fixes[fix].altitude));
        xml.writeStartElement(QStringLiteral("Point"));
        xml.writeTextElement(QStringLiteral("coordinates"), QString::fromLatin1(point));
        xml.writeEndElement();
        xml.writeEndElement(); // Placemark
        passOn();
    }
    xml.writeEndElement(); // Folder
}

void KmlWriter::writeTrackLines(const std::vector<Fix> &fixes,
                                const std::vector<std::pair<std::size_t, std::size_t>> &lines)
{
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("GPS track"));
    xml.writeTextElement(QStringLiteral("styleUrl"), QLatin1Char('#') + trackStyle);
    xml.writeStartElement(QStringLiteral("MultiGeometry"));
    for (const auto &[start, end] : lines) {
        for (const FixRange &piece : linePieces({start, end})) {
            writeLineString(&fixes[piece.first], piece.size());
        }
    }
    xml.writeEndElement(); // MultiGeometry
    xml.writeEndElement(); // Placemark
}

void KmlWriter::writeLineString(const Fix *points, std::size_t count, bool withAltitude)
{
    xml.writeStartElement(QStringLiteral("LineString"));
    xml.writeTextElement(QStringLiteral("tessellate"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("coordinates"));
    // Written in pieces, so that a long line is never held whole as text.
    QByteArray piece;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            piece += ' ';
        }
        appendCoordinates(piece, points[i].latitudeE7, points[i].longitudeE7,
                          withAltitude ? double(points[i].altitude) : std::nan(""));
        if (piece.size() >= coordinatesPieceSize) {
            xml.writeCharacters(QString::fromLatin1(piece));
            piece.clear();
            passOn();
        }
    }
    xml.writeCharacters(QString::fromLatin1(piece));
    xml.writeEndElement(); // coordinates
    xml.writeEndElement(); // LineString
    passOn();
}

void KmlWriter::writeTrackByValue(const std::vector<Fix> &fixes, const ColorBands &bands,
                                  TimeMs maxGap)
{
    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Track by value"));
    // One placemark a band, as the legend lists them: readers show a list of a dozen lines,
    // not one entry for each change of colour along the way.
    for (int band = 0; band <= bands.count(); ++band) {
        const bool noValue = band == bands.count();
        const int shown = noValue ? TrackBands::noValue : band;
        bool any = false;
        forEachBandLine(fixes, shown, maxGap, [&](const std::vector<Fix> &points) {
            if (!any) {
                any = true;
                xml.writeStartElement(QStringLiteral("Placemark"));
                xml.writeTextElement(QStringLiteral("name"),
                                     noValue ? QStringLiteral("no value") : bands.rangeText(band));
                // Its own style, beside the document's: a line colour for each band.
                xml.writeStartElement(QStringLiteral("Style"));
                xml.writeStartElement(QStringLiteral("LabelStyle"));
                xml.writeTextElement(QStringLiteral("color"), QStringLiteral("00000000"));
                xml.writeTextElement(QStringLiteral("scale"), QStringLiteral("0"));
                xml.writeEndElement();
                xml.writeStartElement(QStringLiteral("LineStyle"));
                xml.writeTextElement(
                    QStringLiteral("color"),
                    kmlColor(noValue ? ColorBands::noValueColor() : bands.color(band)));
                // Wider than the plain track, so that both show where they lie on each other.
                xml.writeTextElement(QStringLiteral("width"), QStringLiteral("5"));
                xml.writeEndElement();
                xml.writeEndElement(); // Style
                xml.writeStartElement(QStringLiteral("MultiGeometry"));
            }
            // The plain track keeps every fix; this one shows values along the way, which a
            // line within a metre of the fixes shows as well with far fewer points to load.
            const std::vector<Fix> drawn = simplifiedLine(points);
            writeLineString(drawn.data(), drawn.size(), false);
        });
        if (any) {
            xml.writeEndElement(); // MultiGeometry
            xml.writeEndElement(); // Placemark
        }
    }
    xml.writeEndElement(); // Folder
    passOn();
}

void KmlWriter::beginReadings(const QByteArray &region)
{
    // A Document rather than a Folder, for the schema; every viewer lists and shows it alike.
    // The readings' styles are in it too: Marble looks for a placemark's style in the document
    // nearest to it only.
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Readings"));
    writeStyles(readingBands, true);
    if (!region.isEmpty()) {
        takeWrittenText();
        bytes += region;
    }
    writeSchema(schemaId);
    // The legend here, not at the top: GDAL, and QGIS with it, makes a layer of the features
    // directly in the top document, and a legend there was an empty layer of its own. Google
    // Earth and Marble show it wherever it is.
    if (legendToWrite) {
        writeLegend(*legendToWrite);
    }
}

void KmlWriter::writeReading(TimeMs time, const Match &position, int band, const QString &name,
                             const QStringList &fieldNames, const QList<QByteArray> &values)
{
    if (writeFailed) {
        return;
    }
    takeWrittenText();
    if (fieldNames != escapedNamesOf) {
        escapedNamesOf = fieldNames;
        escapedNames.clear();
        for (const QString &fieldName : fieldNames) {
            QByteArray escaped;
            appendEscaped(escaped, xmlText(fieldName).toUtf8(), true);
            escapedNames.append(escaped);
        }
    }
    bytes += "<Placemark><name>";
    appendEscaped(bytes, xmlText(name).toUtf8(), false);
    // No description: the style's balloon shows the name and the values.
    bytes += "</name><TimeStamp><when>";
    bytes += formatIsoUtc(time).toLatin1();
    bytes += "</when></TimeStamp><styleUrl>#";
    bytes += stylePrefix;
    bytes += (band >= 0 ? bandStyle(band) : noValueStyle).toLatin1();
    bytes += "</styleUrl>";
    bool anyData = false;
    for (int column = 0; column < fieldNames.size(); ++column) {
        const QByteArray value = values.value(column);
        if (value.isEmpty()) {
            continue;
        }
        const int valueStart = bytes.size();
        if (anyData) {
            bytes += "<SimpleData name=\"";
        } else {
            bytes += "<ExtendedData><SchemaData schemaUrl=\"#";
            bytes += schemaId;
            bytes += "\"><SimpleData name=\"";
        }
        bytes += escapedNames[column];
        bytes += "\">";
        const int textStart = bytes.size();
        if (isPlainAscii(value)) {
            bytes += value;
            // A decimal comma, which the log's numbers may have, is a point to the readers
            // that take the column for numbers.
            if (std::size_t(column) < numericFields.size() && numericFields[std::size_t(column)]) {
                std::replace(bytes.begin() + textStart, bytes.end(), ',', '.');
            }
        } else {
            appendEscaped(bytes, xmlText(QString::fromUtf8(value)).toUtf8(), false);
        }
        if (bytes.size() == textStart) {
            bytes.truncate(valueStart);
            continue;
        }
        bytes += "</SimpleData>";
        anyData = true;
    }
    bytes += anyData ? "</SchemaData></ExtendedData><Point><coordinates>" : "<Point><coordinates>";
    appendCoordinates(bytes, toE7(position.latitude), toE7(position.longitude), position.altitude);
    bytes += "</coordinates></Point></Placemark>";
    passOn();
}

void KmlWriter::writeDocumentFrom(const QString &name, QIODevice &placemarks,
                                  const QByteArray &placemarksSchemaId,
                                  const std::function<void(QXmlStreamWriter &)> &styles)
{
    // A document of its own beside the readings', not a folder in it: GDAL types a layer's
    // values only by a schema in the layer's own document, and Marble looks for the styles
    // there too.
    xml.writeEndElement(); // Document "Readings"
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), xmlText(name));
    styles(xml);
    writeSchema(placemarksSchemaId);
    takeWrittenText();
    constexpr qint64 piece = qint64{256} * 1024;
    while (!writeFailed && !placemarks.atEnd()) {
        const QByteArray read = placemarks.read(piece);
        if (read.isEmpty()) {
            break;
        }
        bytes += read;
        passOn();
    }
}

void KmlWriter::endReadings()
{
    if (readingsEnded) {
        return;
    }
    takeWrittenText();
    xml.writeEndElement(); // Document "Readings", or the one after it
    readingsEnded = true;
}

void KmlWriter::writeKml(const QByteArray &kml)
{
    takeWrittenText();
    bytes += kml;
    passOn();
}

void KmlWriter::end()
{
    endReadings();
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
    passOn(true);
}

void KmlWriter::takeWrittenText()
{
    if (!pending.isEmpty()) {
        bytes += pending.toUtf8();
        // Keeps its room for the next piece.
        pending.resize(0);
    }
}

void KmlWriter::passOn(bool all)
{
    constexpr int enough = 256 * 1024;
    if (writeFailed) {
        // Nothing more reaches the device, so nothing more is kept for it.
        pending.resize(0);
        bytes.resize(0);
        return;
    }
    if (pending.size() >= enough || all) {
        takeWrittenText();
    }
    if (bytes.size() >= enough || (all && !bytes.isEmpty())) {
        writeFailed = device->write(bytes) != bytes.size();
        bytes.resize(0);
    }
}
