/*
 * Reads a GPS log that is a table of delimited text into a track. The header gives the columns for
 * position, altitude and time, then each row becomes a fix or is skipped with a reason. A log
 * without a header or without position columns ends early with a status, before anything is added
 * to the track.
 */
#include "tablegpslog.h"

#include "delimitedlog.h"
#include "linereader.h"

#include <cmath>

namespace {

constexpr int progressEvery = 8192;
// Half a year at 1 Hz; longer logs still work, their track then grows as it goes.
constexpr qint64 maxReservedFixes = 16'000'000;

QString recognizeTable(const QByteArray & /*start*/)
{
    return QStringLiteral("delimited text");
}

GpsReadResult readTable(GpsSource &source, Track &track)
{
    GpsReadResult result;
    LineReader lines(source.file());
    DelimitedLog log(lines, source.skipLog());
    if (!log.readHeader()) {
        result.status = GpsReadResult::Status::NoHeader;
        return result;
    }
    int latitude = -1;
    for (const char *name : {"lat", "latitude"}) {
        // Once a column is found, later names leave it alone, so the order of the list is the
        // preference: with both "lat" and "latitude" present, "lat" is taken.
        latitude = latitude >= 0 ? latitude : log.columnNamed(name);
    }
    int longitude = -1;
    for (const char *name : {"lon", "lng", "long", "longitude"}) {
        longitude = longitude >= 0 ? longitude : log.columnNamed(name);
    }
    int altitude = -1;
    for (const char *name : {"alt", "altitude", "ele", "elevation"}) {
        altitude = altitude >= 0 ? altitude : log.columnNamed(name);
    }
    if (latitude < 0 || longitude < 0) {
        result.status = GpsReadResult::Status::NoPositionColumns;
        return result;
    }
    // A row with a time and a position takes more than 16 bytes.
    track.reserve(std::size_t(qMin<qint64>(source.size() / 16, maxReservedFixes)));
    const TimeColumns timeColumns = log.timeColumns();
    // The zone comment stands before the header, so this has to follow readHeader. One zone then
    // serves the whole log.
    const int zone =
        ZoneChoice{source.options().commandLineZoneMinutes, source.options().defaultZoneMinutes}
            .forLog(log.zoneFromComment());
    DelimitedLog::Row row;
    while (log.nextRow(row)) {
        const std::optional<TimeMs> time = parseTimestamp(log.timeText(row, timeColumns), zone);
        if (!time) {
            source.skip(row.lineNumber, QStringLiteral("time not understood"));
            continue;
        }
        // value() gives an empty field when the row is too short, and number() turns that into no
        // value, so a cut-off row is skipped below.
        const std::optional<double> lat = log.number(row.fields.value(latitude));
        const std::optional<double> lon = log.number(row.fields.value(longitude));
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) {
            source.skip(row.lineNumber, QStringLiteral("no valid position"));
            continue;
        }
        // Altitude is optional: without a column or a readable number it is NaN, and the fix is
        // still kept.
        const double alt = altitude >= 0
                               ? log.number(row.fields.value(altitude)).value_or(std::nan(""))
                               : std::nan("");
        track.add(Fix::at(*time, *lat, *lon, alt));
        if (row.lineNumber % progressEvery == 0) {
            source.progressAt(lines.bytesConsumed());
        }
    }
    return result;
}

} // namespace

const GpsFormat tableFormat{GpsFormat::Content::Text, true, recognizeTable, readTable};
