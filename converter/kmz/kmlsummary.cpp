// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmlsummary.h"

#include "kmltext.h"
#include "kmlwriter.h"
#include "report.h"

namespace {

constexpr double alarmDotScale = 1.1;
constexpr double markerScale = 1.6;

// Escaping leaves control characters in place, so they are dropped first. The result goes into
// CDATA, which the XML writer does not escape, and is read as HTML from there: without this a "<"
// in a column name would start a tag.
QString html(const QString &text)
{
    return xmlSafeText(text).toHtmlEscaped();
}

// Escapes each cell itself, so callers pass plain text; markup or text that is already escaped
// would show literally.
QString row(const QStringList &cells, bool head = false)
{
    const QString cell = head ? QStringLiteral("th") : QStringLiteral("td");
    QString text = QStringLiteral("<tr>");
    for (const QString &content : cells) {
        // Both arguments go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%1" or "%2" inside a cell's content could be taken for a marker.
        text += QStringLiteral("<%1 align=\"left\">%2</%1>").arg(cell, html(content));
    }
    return text + QStringLiteral("</tr>");
}

// Builds up to four tables in a row: the totals, which are there in every case, then channels,
// bands and alarm, each left out when the summary has nothing for it.
QString summaryTable(const SurveySummary &summary)
{
    QString text = QStringLiteral("<table cellpadding=\"2\">");
    text += row({QStringLiteral("Readings placed"), groupedNumber(summary.placed)});
    text += row({QStringLiteral("Left out"), groupedNumber(summary.leftOut)});
    text += row({QStringLiteral("From"), formatReadableUtc(summary.first)});
    text += row({QStringLiteral("To"), formatReadableUtc(summary.last)});
    text += row({QStringLiteral("Duration"), durationText(summary.last - summary.first)});
    text += row({QStringLiteral("Distance"), distanceText(summary.metres)});
    text += QStringLiteral("</table>");
    if (!summary.channels.empty()) {
        text += QStringLiteral("<table cellpadding=\"2\">");
        text += row({QStringLiteral("Channel"), QStringLiteral("Lowest"), QStringLiteral("Mean"),
                     QStringLiteral("Highest"), QStringLiteral("Highest at")},
                    true);
        for (const ChannelSummary &channel : listedChannels(summary)) {
            text += row({channel.name, valueText(channel.minimum, channel.unit),
                         valueText(channel.mean, channel.unit, true),
                         valueText(channel.maximum, channel.unit),
                         formatReadableUtc(channel.highest.time) + QStringLiteral(", ") +
                             positionText(channel.highest.position)});
        }
        // One cell under a heading of five: the text stands in the first column, and the rest of
        // the row stays empty.
        if (const QString more = moreChannelsText(summary); !more.isEmpty()) {
            text += row({more});
        }
        text += QStringLiteral("</table>");
    }
    // The first channel's name heads this table, so the channels are checked as well as the bands:
    // front() on an empty vector is undefined.
    if (!summary.bands.empty() && !summary.channels.empty()) {
        // The one total behind every share below, the "no value" row included.
        const TimeMs whole = summary.timeAccounted();
        text += QStringLiteral("<table cellpadding=\"2\">");
        text += row(
            {summary.channels.front().name, QStringLiteral("Time"), QStringLiteral("Share")}, true);
        // Walked from the back, so the last band in the vector becomes the top row.
        for (auto band = summary.bands.crbegin(); band != summary.bands.crend(); ++band) {
            text += row({band->label, durationText(band->time), shareText(band->time, whole)});
        }
        if (summary.noValueTime > 0) {
            text += row({QStringLiteral("no value"), durationText(summary.noValueTime),
                         shareText(summary.noValueTime, whole)});
        }
        text += QStringLiteral("</table>");
    }
    // The alarm is optional, and its heading takes the unit of the first channel, hence both
    // conditions.
    if (summary.alarm && !summary.channels.empty()) {
        const AlarmSummary &alarm = *summary.alarm;
        text += QStringLiteral("<table cellpadding=\"2\">");
        text += row({alarmFolderName(alarm.levelText, summary.channels.front().unit),
                     groupedNumber(alarm.count) + QStringLiteral(" readings")},
                    true);
        // With no reading at the level the table is just its heading row, ending in "0 readings";
        // there is no first or last time to give.
        if (alarm.count > 0) {
            text += row({QStringLiteral("Time above"), durationText(alarm.timeAbove)});
            text += row({QStringLiteral("First"), formatReadableUtc(alarm.first)});
            text += row({QStringLiteral("Last"), formatReadableUtc(alarm.last)});
        }
        text += QStringLiteral("</table>");
    }
    return text;
}

// Pairs names and values by their index, so both must be in the same column order. A column with
// an empty value still gets its row.
QString readingTable(const SummaryReading &reading, const QStringList &columnNames)
{
    QString text = QStringLiteral("<table cellpadding=\"2\">");
    text += row({QStringLiteral("Time"), formatReadableUtc(reading.time)});
    text += row({QStringLiteral("Position"), positionText(reading.position)});
    for (int column = 0; column < columnNames.size(); ++column) {
        text += row({columnNames[column], QString::fromUtf8(reading.fields.value(column))});
    }
    return text + QStringLiteral("</table>");
}

// Needs at least one channel, since it takes the first without asking; writeSummaryFolder checks
// that before it calls. The elements follow the order of KML's schema: name, description, time,
// style, geometry.
void writeExtreme(QXmlStreamWriter &xml, bool highest, const SurveySummary &summary)
{
    const ChannelSummary &channel = summary.channels.front();
    const SummaryReading &reading = highest ? channel.highest : channel.lowest;
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), xmlSafeText(extremeName(highest, channel)));
    xml.writeStartElement(QStringLiteral("description"));
    xml.writeCDATA(readingTable(reading, summary.columnNames));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("TimeStamp"));
    xml.writeTextElement(QStringLiteral("when"), formatIsoUtc(reading.time));
    xml.writeEndElement();
    // Its own style, inline: the marker of the summary and a label that shows.
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeStartElement(QStringLiteral("IconStyle"));
    // Alpha, blue, green, red: "ff2020e0" has red e0 and is a red marker for the highest,
    // "ffe07020" has blue e0 and is a blue one for the lowest.
    xml.writeTextElement(QStringLiteral("color"),
                         highest ? QStringLiteral("ff2020e0") : QStringLiteral("ffe07020"));
    xml.writeTextElement(QStringLiteral("scale"), QString::number(markerScale));
    xml.writeStartElement(QStringLiteral("Icon"));
    xml.writeTextElement(QStringLiteral("href"), QString::fromLatin1(summaryMarkerPath));
    xml.writeEndElement();
    xml.writeEndElement(); // IconStyle
    xml.writeEndElement(); // Style
    xml.writeStartElement(QStringLiteral("Point"));
    // KML wants the longitude first, the other way round from the usual "latitude, longitude".
    QString coordinates = QString::number(reading.position.longitude, 'f', 7) + QLatin1Char(',') +
                          QString::number(reading.position.latitude, 'f', 7);
    // NaN stands for no altitude. The third number is then left out, as "nan" would not be a valid
    // coordinate.
    if (!std::isnan(reading.position.altitude)) {
        coordinates += QLatin1Char(',') + QString::number(reading.position.altitude, 'f', 1);
    }
    xml.writeTextElement(QStringLiteral("coordinates"), coordinates);
    xml.writeEndElement(); // Point
    xml.writeEndElement(); // Placemark
}

} // namespace

void writeSummaryHead(QXmlStreamWriter &xml, const SurveySummary &summary)
{
    xml.writeStartElement(QStringLiteral("Snippet"));
    xml.writeAttribute(QStringLiteral("maxLines"), QStringLiteral("1"));
    // The XML writer escapes this text, so it must not go through html() as well; an "&" would
    // then show as "&amp;".
    xml.writeCharacters(xmlSafeText(summarySnippet(summary)));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("description"));
    xml.writeCDATA(summaryTable(summary));
    xml.writeEndElement();
}

void writeSummaryFolder(QXmlStreamWriter &xml, const SurveySummary &summary)
{
    // Returns before the folder is opened, so no empty folder is left behind, and writeExtreme can
    // rely on a first channel.
    if (summary.channels.empty()) {
        return;
    }
    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Summary"));
    xml.writeTextElement(QStringLiteral("open"), QStringLiteral("1"));
    writeExtreme(xml, true, summary);
    writeExtreme(xml, false, summary);
    xml.writeEndElement();
}

void writeAlarmStyles(QXmlStreamWriter &xml, const ColorBands *bands, const QString &balloon)
{
    const auto style = [&xml, &balloon](const QString &id, const QColor &color) {
        xml.writeStartElement(QStringLiteral("Style"));
        // KmlWriter::writeReading builds its styleUrl from its prefix and "band-N" or "no-value".
        // The ids here must come out the same, or the placemarks point to no style.
        xml.writeAttribute(QStringLiteral("id"), QString::fromLatin1(alarmStylePrefix) + id);
        xml.writeStartElement(QStringLiteral("IconStyle"));
        xml.writeTextElement(QStringLiteral("color"), kmlColor(color));
        xml.writeTextElement(QStringLiteral("scale"), QString::number(alarmDotScale));
        xml.writeStartElement(QStringLiteral("Icon"));
        xml.writeTextElement(QStringLiteral("href"), QString::fromLatin1(dotImagePath));
        xml.writeEndElement();
        xml.writeEndElement(); // IconStyle
        xml.writeStartElement(QStringLiteral("LabelStyle"));
        xml.writeTextElement(QStringLiteral("color"), QStringLiteral("00000000"));
        xml.writeTextElement(QStringLiteral("scale"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("BalloonStyle"));
        // `balloon` comes in unescaped: the writer escapes any markup in it, and the viewer gets
        // it back when it reads the XML.
        xml.writeTextElement(QStringLiteral("text"), xmlSafeText(balloon));
        xml.writeEndElement();
        xml.writeEndElement(); // Style
    };
    // `bands` may be null; then only the style for readings without a band is written.
    if (bands != nullptr) {
        for (int band = 0; band < bands->count(); ++band) {
            style(QStringLiteral("band-%1").arg(band), bands->color(band));
        }
    }
    // Outside the condition, because a reading with a negative band refers to this style whether
    // there are bands or not.
    style(QStringLiteral("no-value"), ColorBands::noValueColor());
}

QString alarmFolderName(const QString &levelText, const QString &unit)
{
    return QStringLiteral("At or above ") + withUnit(levelText, unit);
}
