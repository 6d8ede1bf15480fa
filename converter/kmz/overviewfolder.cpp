// SPDX-License-Identifier: GPL-3.0-or-later

#include "overviewfolder.h"

#include "kmltext.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// A cell's square leaves this share of its side free on each side, so that neighbouring cells
// of the same colour still read as squares.
constexpr double cellMargin = 0.05;
// Drawn a little transparent, so that the map stays readable under the cells.
constexpr int cellAlpha = 0xcc;

// Text for XML element content: no control characters, which XML 1.0 cannot carry, and markup
// escaped.
QByteArray xmlText(QString text)
{
    // Compiled once: a few thousand cells each ask for it several times.
    static const QRegularExpression notXml(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F]"));
    text.remove(notXml);
    return text.toHtmlEscaped().toUtf8();
}

QString valueText(double value)
{
    return QString::number(value, 'g', 15);
}

QByteArray corner(double longitude, double latitude)
{
    return QByteArray::number(longitude, 'f', 7) + ',' + QByteArray::number(latitude, 'f', 7);
}

void appendCell(QByteArray &out, const OverviewGrid &grid, int row, int column,
                const std::optional<ColorBands> &bands, const QString &channelName)
{
    const OverviewCell &cell = grid.cell(row, column);
    const bool anyValue = cell.values > 0;
    QString name = QStringLiteral("%1 readings").arg(cell.readings);
    QStringList lines{QStringLiteral("Readings: %1").arg(cell.readings)};
    if (anyValue) {
        name += QStringLiteral(", highest %1").arg(valueText(cell.maximum));
        lines.append(QStringLiteral("%1 minimum: %2, mean: %3, maximum: %4")
                         .arg(channelName.toHtmlEscaped(), valueText(cell.minimum),
                              QString::number(cell.mean(), 'g', 6), valueText(cell.maximum)));
    }
    lines.append(QStringLiteral("First: %1").arg(formatReadableUtc(cell.first)));
    lines.append(QStringLiteral("Last: %1").arg(formatReadableUtc(cell.last)));
    out += "<Placemark>";
    appendKmlElement(out, "name", xmlText(name));
    // Balloons show the description as HTML.
    appendKmlElement(out, "description", xmlText(lines.join(QStringLiteral("<br>"))));
    const int band = overviewBand(cell, bands);
    // A style of the cell's own rather than a shared one: the document's shared styles are the
    // readings', and a few thousand cells at a hundred bytes each are nothing beside them.
    out += "<Style><LabelStyle><color>00000000</color><scale>0</scale></LabelStyle>"
           "<PolyStyle><color>";
    out +=
        kmlColor(band >= 0 ? bands->color(band) : ColorBands::noValueColor(), cellAlpha).toLatin1();
    out += "</color><outline>0</outline></PolyStyle></Style>";
    const GeoBox box = grid.cellBox(row, column);
    appendRegion(out, box, RegionLod{});
    // The figures again as fields, for the GIS readers' attribute tables.
    out += "<ExtendedData>";
    const auto data = [&out](const char *field, const QString &value) {
        out += "<Data name=\"";
        out += field;
        out += "\">";
        appendKmlElement(out, "value", xmlText(value));
        out += "</Data>";
    };
    data("readings", QString::number(cell.readings));
    if (anyValue) {
        data("minimum", valueText(cell.minimum));
        data("mean", QString::number(cell.mean(), 'g', 6));
        data("maximum", valueText(cell.maximum));
    }
    data("first", formatIsoUtc(cell.first));
    data("last", formatIsoUtc(cell.last));
    out += "</ExtendedData>";
    const double inLatitude = (box.north - box.south) * cellMargin;
    const double inLongitude = (box.east - box.west) * cellMargin;
    const double south = box.south + inLatitude;
    const double north = box.north - inLatitude;
    const double west = box.west + inLongitude;
    const double east = box.east - inLongitude;
    // Counter-clockwise, as KML asks of an outer boundary.
    out += "<Polygon><outerBoundaryIs><LinearRing><coordinates>";
    out += corner(west, south) + ' ' + corner(east, south) + ' ' + corner(east, north) + ' ' +
           corner(west, north) + ' ' + corner(west, south);
    out += "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>";
}

} // namespace

RegionLod readingsLod(const OverviewGrid &grid)
{
    const double across = std::sqrt(double(grid.rows()) * grid.columns());
    return {int(std::lround(overviewCellPixels * across)), -1};
}

RegionLod overviewLod(const OverviewGrid &grid)
{
    return {0, readingsLod(grid).minPixels};
}

QString cellSideText(double metres)
{
    return metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000)
                          : QStringLiteral("%1 m").arg(metres);
}

int overviewBand(const OverviewCell &cell, const std::optional<ColorBands> &bands)
{
    return bands && cell.values > 0 ? bands->bandOf(cell.maximum) : -1;
}

void writeOverviewFolder(const OverviewGrid &grid, const std::optional<ColorBands> &bands,
                         const QString &channelName,
                         const std::function<void(const QByteArray &)> &write)
{
    QByteArray out = "<Folder><name>Overview</name>";
    QString about = QStringLiteral("Cells of %1, each holding the readings that fall in it")
                        .arg(cellSideText(grid.cellMetres()));
    if (bands) {
        about += QStringLiteral(", coloured by the highest reading of %1").arg(channelName);
    }
    appendKmlElement(out, "description", xmlText(about));
    appendRegion(out, grid.box(), overviewLod(grid));
    for (int row = 0; row < grid.rows(); ++row) {
        for (int column = 0; column < grid.columns(); ++column) {
            if (grid.cell(row, column).readings > 0) {
                appendCell(out, grid, row, column, bands, channelName);
                write(out);
                out.clear();
            }
        }
    }
    out += "</Folder>";
    write(out);
}
