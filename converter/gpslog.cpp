/*
 * Turns a GPS log file into a track of fixes, taking it either as NMEA sentences or as a table
 * with named columns. The start of the file decides which of the two readers runs, and both fill
 * the same track and put unusable lines in the same skip log. The track is finished after reading,
 * then summed up in the report. A false return comes with an error text for the user, while a bad
 * line costs only itself.
 */
#include "gpslog.h"

#include "delimitedlog.h"
#include "messages.h"
#include "nmea.h"
#include "textlogfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A log whose first recognisable sentence comes after this many lines is read as a table.
constexpr int linesForDetection = 200;
constexpr int progressEvery = 8192;
// Half a year at 1 Hz; longer logs still work, their track then grows as it goes.
constexpr qint64 maxReservedFixes = 16'000'000;

// Opens the log a second time, so that the caller's own file still stands at its first line when
// the real reading starts. A failed open counts as "not NMEA" and its message is dropped.
bool isNmeaLog(const QString &path)
{
    TextLogFile file;
    QString ignored;
    if (!file.open(path, QString(), ignored)) {
        return false;
    }
    QByteArray line;
    for (int i = 0; i < linesForDetection; ++i) {
        const LineReader::Result result = file.lines().next(line);
        if (result == LineReader::Result::End) {
            break;
        }
        // An overlong line is no evidence either way, but it uses up one of the lines looked at.
        if (result == LineReader::Result::Line && looksLikeNmea(line)) {
            return true;
        }
    }
    return false;
}

bool readNmea(TextLogFile &file, const GpsLogOptions &options, Report &report, SkipLog &skips,
              Track &track, QString &error)
{
    // An NMEA sentence with a position takes more than 40 bytes.
    track.reserve(std::size_t(qMin<qint64>(file.size() / 40, maxReservedFixes)));
    NmeaTrackBuilder builder(skips, track);
    const QString progressLabel = QStringLiteral("GPS log");
    const char *data = nullptr;
    int size = 0;
    for (;;) {
        const LineReader::Result result = file.lines().next(data, size);
        if (result == LineReader::Result::End) {
            break;
        }
        const qint64 number = file.lines().lineNumber();
        if (result == LineReader::Result::TooLong) {
            skips.skip(number, QStringLiteral("line too long"));
        } else {
            builder.addLine(data, size, number);
        }
        if (number % progressEvery == 0) {
            report.progress(progressLabel, file.percentRead());
        }
    }
    // Must follow the last line, since the day may have to come from the options when no sentence
    // gave one.
    if (!builder.finish(options.fallbackDay)) {
        error = QStringLiteral("The GPS log carries no date (it has no RMC or ZDA sentence with "
                               "a valid fix), so its times of day cannot be placed. Give the day "
                               "the log was recorded with %1.")
                    .arg(settingAdvice(QStringLiteral("date")));
        return false;
    }
    return true;
}

bool readDelimited(TextLogFile &file, const GpsLogOptions &options, Report &report, SkipLog &skips,
                   Track &track, QString &error)
{
    DelimitedLog log(file.lines(), skips);
    if (!log.readHeader()) {
        error = QStringLiteral("The GPS log has neither NMEA sentences nor a header line.");
        return false;
    }
    // Stays -1 until a name matches, after which later names no longer count: with both "lat" and
    // "latitude" in the header, "lat" wins.
    int latitude = -1;
    for (const char *name : {"lat", "latitude"}) {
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
        error =
            QStringLiteral("The GPS log is neither NMEA 0183 nor a table with latitude and "
                           "longitude columns (named lat/latitude and lon/lng/long/longitude).");
        return false;
    }
    // A row with a time and a position takes more than 16 bytes.
    track.reserve(std::size_t(qMin<qint64>(file.size() / 16, maxReservedFixes)));
    // The time columns and the zone are settled once, before the first row, and hold for the whole
    // log.
    const TimeColumns timeColumns = log.timeColumns();
    const int zone = ZoneChoice{options.commandLineZoneMinutes, options.defaultZoneMinutes}.forLog(
        log.zoneFromComment());
    DelimitedLog::Row row;
    while (log.nextRow(row)) {
        const std::optional<TimeMs> time = parseTimestamp(log.timeText(row, timeColumns), zone);
        if (!time) {
            skips.skip(row.lineNumber, QStringLiteral("time not understood"));
            continue;
        }
        const std::optional<double> lat = log.number(row.fields.value(latitude));
        const std::optional<double> lon = log.number(row.fields.value(longitude));
        // The limits themselves are valid: latitude 90 is kept, 90.1 is skipped.
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) {
            skips.skip(row.lineNumber, QStringLiteral("no valid position"));
            continue;
        }
        // Altitude is optional: without the column, or with a field that is no number, the fix is
        // kept with NaN as its altitude.
        const double alt = altitude >= 0
                               ? log.number(row.fields.value(altitude)).value_or(std::nan(""))
                               : std::nan("");
        track.add(Fix::at(*time, *lat, *lon, alt));
        // Reached only by rows that gave a fix, so a skipped row at a multiple of the interval
        // reports no progress.
        if (row.lineNumber % progressEvery == 0) {
            report.progress(QStringLiteral("GPS log"), file.percentRead());
        }
    }
    return true;
}

} // namespace

bool readGpsLog(const QString &path, const GpsLogOptions &options, Report &report, Track &track,
                QString &error)
{
    const QString role = QStringLiteral("GPS log");
    TextLogFile file;
    if (!file.open(path, role, error)) {
        return false;
    }
    const bool nmea = isNmeaLog(path);
    report.line(QStringLiteral("Reading the GPS log %1 (%2)")
                    .arg(QDir::toNativeSeparators(path),
                         nmea ? QStringLiteral("NMEA 0183") : QStringLiteral("delimited text")));
    const QString fileName = QFileInfo(path).fileName();
    SkipLog skips(fileName);
    const bool read = nmea ? readNmea(file, options, report, skips, track, error)
                           : readDelimited(file, options, report, skips, track, error);
    // Done even when reading failed, because the summary below looks at the track in either case.
    track.finish();

    QString summary =
        QStringLiteral("GPS log %1: %2 fixes").arg(fileName, groupedNumber(qint64(track.size())));
    if (!track.isEmpty()) {
        summary += QStringLiteral(" from %1 to %2")
                       .arg(formatReadableUtc(track.points().front().time),
                            formatReadableUtc(track.points().back().time));
    }
    report.line(summary);
    // Reported before the result is checked, so that the user sees what was skipped even when the
    // log is then refused.
    report.skipped(skips);
    if (!read) {
        return false;
    }
    // Reading can succeed without a single fix, for example when every row was skipped; that too
    // is a failure for the caller.
    if (track.isEmpty()) {
        error = QStringLiteral("The GPS log %1 holds no valid fix. Check that it is the log of "
                               "the receiver and that the receiver had a fix while it recorded.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
