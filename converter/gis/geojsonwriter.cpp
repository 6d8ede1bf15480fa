#include "geojsonwriter.h"

#include "gistext.h"
#include "kmlwriter.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int enough = 64 * 1024;

} // namespace

void appendJsonString(QByteArray &out, const QByteArray &text)
{
    // Nearly every value of a log is plain printable ASCII, and goes out as it is.
    if (std::all_of(text.cbegin(), text.cend(),
                    [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; })) {
        out += text;
        return;
    }
    static const char hexDigits[] = "0123456789abcdef";
    for (const char c : validUtf8(text)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += hexDigits[uchar(c) >> 4];
                out += hexDigits[uchar(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
}

GeoJsonWriter::GeoJsonWriter(QIODevice *device, GisColumns columnsOfLog)
    : device(device), columns(std::move(columnsOfLog))
{
    // Room for a piece and the reading that ends it, so that the text never grows past it.
    bytes.reserve(enough + 64 * 1024);
    for (const QString &name : columns.names) {
        QByteArray key = ",\"";
        appendJsonString(key, name.toUtf8());
        key += "\":";
        keys.push_back(key);
    }
    timeKey = QByteArray("]},\"properties\":{\"") + gisfield::time + "\":\"";
    bandKey = QByteArray("\",\"") + gisfield::band + "\":";
    colorKey = QByteArray(",\"") + gisfield::bandColor + "\":\"";
    bytes += "{\"type\":\"FeatureCollection\",\"features\":[\n";
}

void GeoJsonWriter::writeReading(const QByteArray &time, const Match &position, int band,
                                 const QByteArray &color, const QList<QByteArray> &values,
                                 const std::vector<std::optional<double>> &numbers)
{
    if (writeFailed) {
        return;
    }
    bytes += first ? "{" : ",\n{";
    first = false;
    bytes += "\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    appendPosition(bytes, position.latitude, position.longitude, position.altitude, ',');
    bytes += timeKey;
    bytes += time;
    bytes += bandKey;
    if (band >= 0) {
        bytes += QByteArray::number(band);
    } else {
        bytes += "null";
    }
    bytes += colorKey;
    bytes += color;
    bytes += '"';
    for (std::size_t column = 0; column < keys.size(); ++column) {
        bytes += keys[column];
        if (columns.numeric[column]) {
            if (const std::optional<double> number = numbers[column]) {
                appendNumber(bytes, *number);
            } else {
                bytes += "null";
            }
            continue;
        }
        const QByteArray &value = values.value(int(column));
        if (value.isEmpty()) {
            bytes += "null";
        } else {
            bytes += '"';
            appendJsonString(bytes, value);
            bytes += '"';
        }
    }
    bytes += "}}";
    passOn();
}

void GeoJsonWriter::end(const std::vector<Fix> &fixes, TimeMs maxGap)
{
    bool anyLine = false;
    std::size_t start = 0;
    while (start < fixes.size() && !writeFailed) {
        std::size_t end = start + 1;
        while (end < fixes.size() && !fixes[end].startsSegment &&
               fixes[end].time - fixes[end - 1].time <= maxGap) {
            ++end;
        }
        if (end - start > 1) {
            if (!anyLine) {
                bytes += first ? "{" : ",\n{";
                bytes += "\"type\":\"Feature\",\"geometry\":{\"type\":\"MultiLineString\","
                         "\"coordinates\":[";
            } else {
                bytes += ',';
            }
            anyLine = true;
            bytes += '[';
            for (std::size_t i = start; i < end; ++i) {
                bytes += i > start ? ",[" : "[";
                appendPosition(bytes, fixes[i].latitude(), fixes[i].longitude(),
                               double(fixes[i].altitude), ',');
                bytes += ']';
                passOn();
            }
            bytes += ']';
        }
        start = end;
    }
    if (anyLine) {
        // The time and band of no reading, and the track's own colour.
        bytes += "]},\"properties\":{\"";
        bytes += gisfield::time;
        bytes += "\":null,\"";
        bytes += gisfield::band;
        bytes += "\":null,\"";
        bytes += gisfield::bandColor;
        bytes += "\":\"";
        bytes += hexColor(trackColor());
        bytes += "\"}}";
    }
    bytes += "\n]}\n";
    passOn(true);
}

void GeoJsonWriter::passOn(bool all)
{
    if (writeFailed) {
        bytes.resize(0);
        return;
    }
    if (bytes.size() >= enough || (all && !bytes.isEmpty())) {
        writeFailed = device->write(bytes) != bytes.size();
        bytes.resize(0);
    }
}
