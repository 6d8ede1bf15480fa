// SPDX-License-Identifier: GPL-3.0-or-later

#include "qgisstyle.h"

#include "giscolumns.h"
#include "kmlwriter.h"

#include <QXmlStreamWriter>
#include <utility>
#include <vector>

namespace {

// The class of a feature: its band, -1 for a reading without one, -2 for the track.
constexpr int noValueClass = -1;
// Next to -1 but distinct from it, so that the track gets a range of its own, from -2.5 to -1.5.
constexpr int trackClass = -2;

// Gives CASE WHEN geometry_type($geometry) = 'Line' THEN -2 ELSE coalesce("band", -1) END. The
// line is tested first, since coalesce would turn a track without a band into the class of
// readings without a value. In QGIS expressions double quotes mark a field and single quotes a
// text.
QString classExpression()
{
    return QStringLiteral("CASE WHEN geometry_type($geometry) = 'Line' THEN %1 "
                          "ELSE coalesce(\"%2\", %3) END")
        .arg(trackClass)
        .arg(QLatin1String(gisfield::band))
        .arg(noValueClass);
}

// Red, green, blue and alpha from 0 to 255, as QGIS stores colours: pure red gives "255,0,0,255".
// The alpha is fixed at opaque, whatever the colour's own is.
QString qgisColor(const QColor &color)
{
    return QStringLiteral("%1,%2,%3,255").arg(color.red()).arg(color.green()).arg(color.blue());
}

// Writes the symbol parts of the style into a document that the caller has started. startSymbol()
// and startLayer() leave their elements open, and dot() and trackLine() close them, inner one
// first.
class StyleWriter {
public:
    explicit StyleWriter(QByteArray *out) : xml(out) {}

    // Writes a map of properties as one outer Option with a child per pair. The values are all
    // typed as QString, numbers such as a size included.
    void options(const std::vector<std::pair<QString, QString>> &values)
    {
        xml.writeStartElement(QStringLiteral("Option"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
        for (const auto &[name, value] : values) {
            // An empty element takes the attributes that follow and closes itself, so the only end
            // written here is that of the outer Option.
            xml.writeEmptyElement(QStringLiteral("Option"));
            xml.writeAttribute(QStringLiteral("name"), name);
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("QString"));
            xml.writeAttribute(QStringLiteral("value"), value);
        }
        xml.writeEndElement();
    }

    // `name` is what a range's "symbol" attribute refers to, and `type` must suit the geometry
    // drawn: "marker" for points, "line" for the track.
    void startSymbol(const QString &name, const QString &type)
    {
        xml.writeStartElement(QStringLiteral("symbol"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("type"), type);
        xml.writeAttribute(QStringLiteral("alpha"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("clip_to_extent"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("force_rhr"), QStringLiteral("0"));
    }

    // With symbol levels on, the passes go in order: the track below the readings.
    void startLayer(const QString &className, int pass)
    {
        xml.writeStartElement(QStringLiteral("layer"));
        xml.writeAttribute(QStringLiteral("class"), className);
        xml.writeAttribute(QStringLiteral("enabled"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("pass"), QString::number(pass));
    }

    // The KMZ's dot: a filled circle without an outline.
    void dot(const QString &name, const QColor &color)
    {
        startSymbol(name, QStringLiteral("marker"));
        startLayer(QStringLiteral("SimpleMarker"), 1);
        // A size in millimetres keeps the dots equally large on the screen at every zoom, unlike
        // one in map units.
        options({{QStringLiteral("name"), QStringLiteral("circle")},
                 {QStringLiteral("color"), qgisColor(color)},
                 {QStringLiteral("outline_style"), QStringLiteral("no")},
                 {QStringLiteral("size"), QStringLiteral("2.4")},
                 {QStringLiteral("size_unit"), QStringLiteral("MM")}});
        xml.writeEndElement(); // layer
        xml.writeEndElement(); // symbol
    }

    // QGIS draws a feature with a symbol of its own geometry's type, whatever the layer's, so
    // that the track's class among the readings' dots is a line.
    void trackLine(const QString &name)
    {
        startSymbol(name, QStringLiteral("line"));
        // Pass 0, under the dots' pass 1, so that the line does not cover the readings.
        startLayer(QStringLiteral("SimpleLine"), 0);
        options({{QStringLiteral("line_color"), qgisColor(trackColor())},
                 {QStringLiteral("line_style"), QStringLiteral("solid")},
                 {QStringLiteral("line_width"), QStringLiteral("0.8")},
                 {QStringLiteral("line_width_unit"), QStringLiteral("MM")},
                 {QStringLiteral("capstyle"), QStringLiteral("round")},
                 {QStringLiteral("joinstyle"), QStringLiteral("round")}});
        xml.writeEndElement(); // layer
        xml.writeEndElement(); // symbol
    }

    // Open to qgisStyle(), which writes the elements around the symbols through the same writer,
    // so that everything lands in one stream in order.
    QXmlStreamWriter xml;
};

// One row of the legend. `number` is the value classExpression() yields for its features; the
// row's place in the list, not this number, names its symbol.
struct StyleClass {
    int number;
    QString label;
};

} // namespace

// Builds one list of classes and goes through it twice, for the ranges and then for the symbols,
// which are tied together by the index. With three bands the numbers are 2, 1, 0, -1, -2, so band
// 2 uses symbol "0" and the track symbol "4". Without bands only the last two classes are left.
QByteArray qgisStyle(const std::optional<ColorBands> &bands)
{
    std::vector<StyleClass> classes;
    if (bands) {
        // Top down, as the KMZ's legend reads.
        for (int band = bands->count() - 1; band >= 0; --band) {
            classes.push_back({band, bands->rangeText(band)});
        }
    }
    // Labelled as in the KMZ's legend.
    classes.push_back({noValueClass, QStringLiteral("no value")});
    classes.push_back({trackClass, QStringLiteral("GPS track")});

    // Declared before the writer, which fills it through a pointer and so must not outlive it.
    QByteArray out;
    StyleWriter style(&out);
    QXmlStreamWriter &xml = style.xml;
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>"));
    xml.writeStartElement(QStringLiteral("qgis"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("3.22.0"));
    xml.writeAttribute(QStringLiteral("styleCategories"), QStringLiteral("Symbology"));
    xml.writeStartElement(QStringLiteral("renderer-v2"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("graduatedSymbol"));
    xml.writeAttribute(QStringLiteral("graduatedMethod"), QStringLiteral("GraduatedColor"));
    // An expression stands here instead of a field name; writeAttribute() escapes the double
    // quotes in it.
    xml.writeAttribute(QStringLiteral("attr"), classExpression());
    // Without symbol levels the passes given to startLayer() would have no effect on the drawing
    // order.
    xml.writeAttribute(QStringLiteral("symbollevels"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("enableorderby"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("forceraster"), QStringLiteral("0"));
    xml.writeStartElement(QStringLiteral("ranges"));
    for (std::size_t index = 0; index < classes.size(); ++index) {
        xml.writeEmptyElement(QStringLiteral("range"));
        xml.writeAttribute(QStringLiteral("symbol"), QString::number(index));
        xml.writeAttribute(QStringLiteral("label"), classes[index].label);
        // Half a step either side of a whole number: band 2 gets 1.5 to 2.5. Neighbouring ranges
        // share a bound, but the classes are whole numbers, so none falls on one and matches
        // twice.
        xml.writeAttribute(QStringLiteral("lower"), QString::number(classes[index].number - 0.5));
        xml.writeAttribute(QStringLiteral("upper"), QString::number(classes[index].number + 0.5));
        xml.writeAttribute(QStringLiteral("render"), QStringLiteral("true"));
    }
    xml.writeEndElement(); // ranges
    xml.writeStartElement(QStringLiteral("symbols"));
    // Has to use the same list in the same order as the ranges above, or they would point to the
    // wrong colours.
    for (std::size_t index = 0; index < classes.size(); ++index) {
        const int number = classes[index].number;
        const QString name = QString::number(index);
        if (number == trackClass) {
            style.trackLine(name);
        } else {
            // `bands` is read only for numbers from 0 up, and those are in the list only when it
            // holds a value.
            style.dot(name,
                      number == noValueClass ? ColorBands::noValueColor() : bands->color(number));
        }
    }
    xml.writeEndElement(); // symbols
    xml.writeEndElement(); // renderer-v2
    xml.writeEndElement(); // qgis
    xml.writeEndDocument();
    return out;
}
