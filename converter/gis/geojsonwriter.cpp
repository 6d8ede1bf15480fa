// SPDX-License-Identifier: GPL-3.0-or-later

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
    const char *const hexDigits = "0123456789abcdef";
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
    timeKey = QByteArray(R"(]},"properties":{")") + gisfield::time + R"(":")";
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
    bytes += R"("type":"Feature","geometry":{"type":"Point","coordinates":[)";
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
    // The track in pieces of at most this many fixes, each piece beginning with the fix that
    // ended the one before: GDAL refuses a feature that takes it more than 200 MB to hold, as
    // one of a million fixes does.
    constexpr std::size_t mostFixesInPiece = 5000;
    std::size_t inPiece = 0; // fixes of the piece being written, 0 for none open
    const auto endPiece = [this] {
        // The time and band of no reading, and the track's own colour.
        bytes += R"(]]},"properties":{")";
        bytes += gisfield::time;
        bytes += "\":null,\"";
        bytes += gisfield::band;
        bytes += "\":null,\"";
        bytes += gisfield::bandColor;
        bytes += "\":\"";
        bytes += hexColor(trackColor());
        bytes += "\"}}";
    };
    const auto appendFix = [this](const Fix &fix) {
        bytes += '[';
        appendPosition(bytes, fix.latitude(), fix.longitude(), double(fix.altitude), ',');
        bytes += ']';
    };
    std::size_t start = 0;
    while (start < fixes.size() && !writeFailed) {
        std::size_t end = start + 1;
        while (end < fixes.size() && !fixes[end].startsSegment &&
               fixes[end].time - fixes[end - 1].time <= maxGap) {
            ++end;
        }
        // A lone fix between two breaks is no line.
        for (std::size_t i = start; end - start > 1 && i < end; ++i) {
            // A line begins in a piece with room for two of its fixes at least, so that no line
            // of one fix is left behind.
            const bool full = i == start ? inPiece + 2 > mostFixesInPiece
                                         : i > start + 1 && inPiece >= mostFixesInPiece;
            if (full) {
                endPiece();
                inPiece = 0;
            }
            if (inPiece == 0) {
                bytes += first ? "{" : ",\n{";
                first = false;
                bytes += "\"type\":\"Feature\",\"geometry\":{\"type\":\"MultiLineString\","
                         "\"coordinates\":[[";
                if (i > start) {
                    appendFix(fixes[i - 1]);
                    bytes += ',';
                    ++inPiece;
                }
            } else {
                bytes += i == start ? "],[" : ",";
            }
            appendFix(fixes[i]);
            ++inPiece;
            passOn();
        }
        start = end;
    }
    if (inPiece > 0) {
        endPiece();
    }
    bytes += "\n]}\n";
    passOn(true);
}

void GeoJsonWriter::passOn(bool all)
{
    passOnBytes(*device, bytes, enough, all, writeFailed);
}
