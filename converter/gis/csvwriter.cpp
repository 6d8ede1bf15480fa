// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvwriter.h"

#include "gistext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Builds the CSV text of the placed readings in one byte buffer, which passOn() hands towards the
// device with this constant as its size limit. The constructor only buffers the header, so end()
// must follow the last reading, even when there were none. Header, rows and fieldTypes() must keep
// the same field order, as position alone ties a value to its name and type.
constexpr int enough = 64 * 1024;

} // namespace

void appendCsvField(QByteArray &out, const QByteArray &text)
{
    const QByteArray valid = validUtf8(text);
    // Testing single bytes is enough: in UTF-8 these ASCII characters never occur inside a longer
    // sequence.
    const bool quoted = std::any_of(valid.cbegin(), valid.cend(), [](char c) {
        return c == ',' || c == '"' || c == '\n' || c == '\r';
    });
    if (!quoted) {
        out += valid;
        return;
    }
    out += '"';
    for (const char c : valid) {
        // A quote inside the field is doubled: a"b goes out as "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

CsvWriter::CsvWriter(QIODevice *device, GisColumns columnsOfLog)
    : device(device), columns(std::move(columnsOfLog))
{
    // Room for a piece and the reading that ends it, so that the text never grows past it.
    bytes.reserve(enough + 64 * 1024);
    bytes += gisfield::time;
    bytes += ',';
    bytes += gisfield::latitude;
    bytes += ',';
    bytes += gisfield::longitude;
    bytes += ',';
    bytes += gisfield::altitude;
    bytes += ',';
    bytes += gisfield::band;
    for (const QString &name : columns.names) {
        bytes += ',';
        appendCsvField(bytes, name.toUtf8());
    }
    bytes += "\r\n";
}

void CsvWriter::writeReading(const QByteArray &time, const Match &position, int band,
                             const QList<QByteArray> &values,
                             const std::vector<std::optional<double>> &numbers)
{
    if (writeFailed) {
        return;
    }
    bytes += time;
    bytes += ',';
    // Degrees become whole units of 1e-7, about 1 cm of latitude: 47.12345678 rounds to 471234568.
    appendFixedDecimal(bytes, std::llround(position.latitude * 1e7), 7);
    bytes += ',';
    appendFixedDecimal(bytes, std::llround(position.longitude * 1e7), 7);
    bytes += ',';
    // An unknown altitude leaves its field empty but keeps the commas. The bound also rules out
    // infinity and keeps the product within what llround can return.
    if (!std::isnan(position.altitude) && std::fabs(position.altitude) < 1e12) {
        appendFixedDecimal(bytes, std::llround(position.altitude * 10), 1);
    }
    bytes += ',';
    if (band >= 0) {
        bytes += QByteArray::number(band);
    }
    // `numbers` needs an entry for every column, as it is indexed unchecked, while a missing entry
    // of `values` gives an empty field.
    for (std::size_t column = 0; column < columns.numeric.size(); ++column) {
        bytes += ',';
        if (columns.numeric[column]) {
            if (const std::optional<double> number = numbers[column]) {
                appendNumber(bytes, *number);
            }
        } else {
            appendCsvField(bytes, values.value(int(column)));
        }
    }
    bytes += "\r\n";
    passOn();
}

void CsvWriter::end()
{
    passOn(true);
}

QByteArray CsvWriter::fieldTypes(const GisColumns &columns)
{
    // CoordY comes before CoordX because latitude precedes longitude in the header.
    QByteArray types = R"("DateTime","CoordY","CoordX","Real","Integer")";
    for (const bool numeric : columns.numeric) {
        types += numeric ? ",\"Real\"" : ",\"String\"";
    }
    return types + "\r\n";
}

QByteArray CsvWriter::coordinateSystem()
{
    return "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
           "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
}

void CsvWriter::passOn(bool all)
{
    passOnBytes(*device, bytes, enough, all, writeFailed);
}
