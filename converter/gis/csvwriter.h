// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CSVWRITER_H
#define PENDRIX_CSVWRITER_H

#include "giscolumns.h"
#include "matcher.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <optional>
#include <vector>

// Writes NAME.csv as it goes, RFC 4180: a header, then one row a placed reading: its time in
// ISO 8601 UTC, latitude, longitude, altitude, band, then every PX column; CRLF line ends, and a
// field quoted only when it holds a comma, a quote or a line break. UTF-8, decimals with a
// point whatever the locale.
class CsvWriter {
public:
    CsvWriter(QIODevice *device, GisColumns columns);

    // As GeoJsonWriter::writeReading, without the colour.
    void writeReading(const QByteArray &time, const Match &position, int band,
                      const QList<QByteArray> &values,
                      const std::vector<std::optional<double>> &numbers);
    void end();

    bool hasError() const { return writeFailed; }

    // NAME.csvt: the type of each field, by which GDAL's CSV driver reads the file as points in
    // longitude and latitude, numbers as numbers and the time as a time.
    static QByteArray fieldTypes(const GisColumns &columns);
    // NAME.prj: WGS 84, the datum of the positions, for GDAL's CSV driver.
    static QByteArray coordinateSystem();

private:
    void passOn(bool all = false);

    QIODevice *device;
    GisColumns columns;
    QByteArray bytes;
    bool writeFailed = false;
};

// `text` as one CSV field, quoted when it needs to be.
void appendCsvField(QByteArray &out, const QByteArray &text);

#endif
