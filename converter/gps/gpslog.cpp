#include "gpslog.h"

#include "fit.h"
#include "gpx.h"
#include "kml.h"
#include "kmzreader.h"
#include "nmea.h"
#include "table.h"
#include "tcx.h"
#include "textlogfile.h"
#include "ubx.h"
#include "xmlguard.h"
#include "xmlprolog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// A format that is read: its name as the user reads it in the list of formats (the
// unknown-format error, --help and docs/converter.md), and its recogniser and reader.
struct ReadableFormat {
    QString name;
    const GpsFormat *format;
    // Its place in that list, which names the common formats first.
    int listed;
};

// Tried in this order: the more particular formats first; the table of delimited text takes
// any text, so it comes last.
const std::array<ReadableFormat, 8> &readableFormats()
{
    static const std::array<ReadableFormat, 8> formats = {{
        {QStringLiteral("KMZ"), &kmzFormat, 5},
        {QStringLiteral("GPX"), &gpxFormat, 2},
        {QStringLiteral("TCX"), &tcxFormat, 3},
        {QStringLiteral("KML"), &kmlFormat, 4},
        {QStringLiteral("FIT"), &fitFormat, 6},
        {QStringLiteral("u-blox UBX (alone or mixed with NMEA)"), &ubxFormat, 7},
        {QStringLiteral("NMEA 0183"), &nmeaFormat, 1},
        {QStringLiteral("a table with latitude and longitude columns (named %1 and %2)")
             .arg(tableLatitudeColumnNames().join(QLatin1Char('/')),
                  tableLongitudeColumnNames().join(QLatin1Char('/'))),
         &tableFormat, 8},
    }};
    return formats;
}

const QString role = QStringLiteral("GPS log");

QString unknownFormatError()
{
    return QStringLiteral("The GPS log is none of the formats that are read: %1.")
        .arg(gpsFormatList());
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names) {
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

// Paths go into messages through one arg() call with the other values, so that a "%2" in a path
// is never taken for a place to fill.
QString sizeText(qint64 bytes)
{
    return bytes >= (qint64{1} << 30) ? QStringLiteral("%1 GiB").arg(bytes >> 30)
                                      : QStringLiteral("%1 MiB").arg(bytes >> 20);
}

// The GPS log, or the KML document inside it: "x.kmz (its KML document doc.kml)".
QString shownLog(const GpsReadResult &result, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    return result.entry.isEmpty()
               ? shown
               : QStringLiteral("%1 (its KML document %2)").arg(shown, result.entry);
}

// The words for a reader's result; empty when the reading went well.
QString failureText(const GpsReadResult &result, const QString &path, const Track &track,
                    const GpsLogOptions &options)
{
    switch (result.status) {
    case GpsReadResult::Status::XmlTokenTooLong:
        return QStringLiteral("The GPS log %1 holds at line %2 a single XML text, comment or tag "
                              "longer than %3, the longest that is read. Check that it is the "
                              "GPS log you meant; a log of this kind never holds one so long.")
            .arg(shownLog(result, path), QString::number(result.damagedAt),
                 sizeText(longestXmlToken));
    case GpsReadResult::Status::XmlTooDeep:
        return QStringLiteral("The GPS log %1 nests its XML elements deeper than %2 levels at "
                              "line %3, the deepest that is read. Check that it is the GPS log "
                              "you meant.")
            .arg(shownLog(result, path), groupedNumber(deepestXmlNesting),
                 QString::number(result.damagedAt));
    case GpsReadResult::Status::EntryTooLarge:
        return QStringLiteral("The GPS log %1 inflates to more than %2, the most that is read "
                              "from a KMZ. Unpack it and give the KML document itself, or split "
                              "the track.")
            .arg(shownLog(result, path), sizeText(largestKmzEntry));
    case GpsReadResult::Status::EntryEncrypted:
        return QStringLiteral("The GPS log %1 is encrypted, which is not read. Save the KMZ "
                              "again without a password.")
            .arg(shownLog(result, path));
    case GpsReadResult::Status::EntryMethod:
        return QStringLiteral("The GPS log %1 is compressed with a method this program does not "
                              "read (zip method %2). Save the KMZ again as an ordinary zip "
                              "archive (deflate).")
            .arg(shownLog(result, path), QString::number(result.damagedAt));
    case GpsReadResult::Status::EntryChecksum:
        return QStringLiteral("The GPS log %1 is damaged: its content does not match its "
                              "checksum (CRC), so none of it can be trusted. Check that it was "
                              "copied completely.")
            .arg(shownLog(result, path));
    case GpsReadResult::Status::Read:
        return {};
    case GpsReadResult::Status::NoDate:
        return QStringLiteral("The GPS log carries no date (it has no RMC or ZDA sentence with "
                              "a valid fix), so its times of day cannot be placed. Give the day "
                              "the log was recorded with %1.")
            .arg(options.dateAdvice);
    case GpsReadResult::Status::NoHeader:
        return QStringLiteral("The GPS log has neither NMEA sentences nor a header line.");
    case GpsReadResult::Status::NoPositionColumns:
        return unknownFormatError();
    case GpsReadResult::Status::NotAnArchive:
        return QStringLiteral("The GPS log %1 starts as a KMZ (zip) archive but cannot be read "
                              "as one; it may have been cut short. Check that it was copied "
                              "completely.")
            .arg(QDir::toNativeSeparators(path));
    case GpsReadResult::Status::NoKmlInArchive:
        return QStringLiteral("The GPS log %1 is a zip archive without a KML document, so it is "
                              "no KMZ. %2")
            .arg(QDir::toNativeSeparators(path), unknownFormatError());
    case GpsReadResult::Status::NoTimeColumn:
        return QStringLiteral("The GPS log %1 is a table with latitude and longitude columns, but "
                              "none of its columns can be the time. Its header: %2. A time "
                              "column is named %3 (any case), or is a \"date\" column with a "
                              "\"time\" column; else it is the first column whose values are "
                              "dates and times (such as 2026-06-03T08:00:00Z) or epoch seconds or "
                              "milliseconds of the years 2000 to 2100. Name the time column so.")
            .arg(QDir::toNativeSeparators(path), quotedList(result.columns),
                 quotedList(tableTimeColumnNames()));
    case GpsReadResult::Status::DeviceTimeOnly:
        if (track.isEmpty()) {
            return QStringLiteral("The GPS log %1 holds no fix with a date: its %2 records are "
                                  "timed by the device's own clock (seconds since it was "
                                  "switched on), and the file has no timestamp_correlation "
                                  "message that ties that clock to UTC. Devices write one once "
                                  "they have GPS time; use a log the device recorded after it "
                                  "had a fix.")
                .arg(QDir::toNativeSeparators(path), groupedNumber(result.undatable));
        }
        return {};
    case GpsReadResult::Status::Damaged:
        if (track.isEmpty()) {
            return QStringLiteral("The GPS log %1 is damaged (%2) and holds no fix before the "
                                  "damage. Check that it was written completely.")
                .arg(QDir::toNativeSeparators(path), result.damage);
        }
        return {};
    }
    return {};
}

QString damageText(const GpsReadResult &result, const QString &fileName, const Track &track)
{
    const QString where = result.damagedAtByte
                              ? QStringLiteral("%1, byte %2").arg(fileName).arg(result.damagedAt)
                              : QStringLiteral("%1:%2").arg(fileName).arg(result.damagedAt);
    const QString used = track.size() == 1 ? QStringLiteral("the fix before it is used")
                                           : QStringLiteral("the %1 fixes before it are used")
                                                 .arg(groupedNumber(qint64(track.size())));
    return QStringLiteral("  The log is damaged at %1 (%2); %3.").arg(where, result.damage, used);
}

// "  Columns read: time "t" (epoch milliseconds), latitude "lat", longitude "lon", no altitude"
QString tableColumnsLine(const GpsReadResult &result)
{
    QString time =
        QStringLiteral("time ") +
        quotedList(result.timeColumns).replace(QStringLiteral(", "), QStringLiteral(" and "));
    if (!result.epochUnit.isEmpty()) {
        time += QStringLiteral(" (epoch %1)").arg(result.epochUnit);
    }
    const QString altitude = result.altitudeColumn.isEmpty()
                                 ? QStringLiteral("no altitude")
                                 : QStringLiteral("altitude \"%1\"").arg(result.altitudeColumn);
    return QStringLiteral("  Columns read: %1, latitude \"%2\", longitude \"%3\", %4")
        .arg(time, result.latitudeColumn, result.longitudeColumn, altitude);
}

// Times a log can hold but no time can be written as, such as an NMEA log whose day walks on
// past 9999, are as unreadable as a garbled time.
void dropUnwritableTimes(Track &track, SkipLog &skips)
{
    std::vector<Fix> &fixes = track.mutablePoints();
    const auto kept = std::remove_if(fixes.begin(), fixes.end(),
                                     [](const Fix &fix) { return !isWritableTime(fix.time); });
    skips.skipCounted(SkipReason::TimeOutsideWritableYears, qint64(fixes.end() - kept));
    fixes.erase(kept, fixes.end());
}

} // namespace

QStringList gpsFormatNames()
{
    std::vector<const ReadableFormat *> listed;
    for (const ReadableFormat &format : readableFormats()) {
        listed.push_back(&format);
    }
    std::sort(listed.begin(), listed.end(), [](const ReadableFormat *a, const ReadableFormat *b) {
        return a->listed < b->listed;
    });
    QStringList names;
    for (const ReadableFormat *format : listed) {
        names.append(format->name);
    }
    return names;
}

QString gpsFormatList()
{
    QStringList names = gpsFormatNames();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(", or ") + last;
}

bool readGpsLog(const QString &path, const GpsLogOptions &options, Report &report, Track &track,
                QString &error)
{
    QFile file;
    QByteArray start;
    if (!openLogFile(file, path, role, start, error)) {
        return false;
    }
    if (isUtf16Xml(start)) {
        error = QStringLiteral("The GPS log %1 is a UTF-16 XML file, which is not read. Save it "
                               "as UTF-8 (the encoding GPX, TCX and KML files are written in).")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    const bool text = !start.contains('\0');
    const GpsFormat *format = nullptr;
    QString formatName;
    for (const ReadableFormat &candidate : readableFormats()) {
        if (candidate.format->content == GpsFormat::Content::Text && !text) {
            continue;
        }
        formatName = candidate.format->recognize(start);
        if (!formatName.isEmpty()) {
            format = candidate.format;
            break;
        }
    }
    if (format == nullptr) {
        error = text ? unknownFormatError() : notTextLogError(path, role);
        return false;
    }

    report.line(QStringLiteral("Reading the GPS log %1 (%2)")
                    .arg(QDir::toNativeSeparators(path), formatName));
    const QString fileName = QFileInfo(path).fileName();
    SkipLog skips(fileName);
    skips.setCountsLines(format->skipsLines);
    GpsSource source(file, start, options, skips,
                     [&report](int percent) { report.progress(role, percent); });
    const GpsReadResult result = format->read(source, track);
    dropUnwritableTimes(track, skips);
    track.finish();

    QString summary =
        QStringLiteral("GPS log %1: %2 fixes").arg(fileName, groupedNumber(qint64(track.size())));
    if (!track.isEmpty()) {
        summary += QStringLiteral(" from %1 to %2")
                       .arg(formatReadableUtc(track.points().front().time),
                            formatReadableUtc(track.points().back().time));
    }
    report.line(summary);
    if (!result.timeColumns.isEmpty()) {
        report.line(tableColumnsLine(result));
    }
    report.skipped(skips);
    if (result.skippedBytes > 0) {
        report.line(QStringLiteral("  %1 bytes that belong to no sentence or frame skipped")
                        .arg(groupedNumber(result.skippedBytes)));
    }
    error = failureText(result, path, track, options);
    if (!error.isEmpty()) {
        return false;
    }
    if (result.status == GpsReadResult::Status::Damaged) {
        report.line(damageText(result, fileName, track));
    }
    if (track.isEmpty() && result.linesWithoutTimes > 0) {
        error = QStringLiteral("The GPS log %1 holds %2 without a time for each of its points "
                               "(at most a time span for the whole line) and no point with a "
                               "time, so no reading can be placed on it. Export the track with a "
                               "time per point (a KML gx:Track, or GPX).")
                    .arg(QDir::toNativeSeparators(path),
                         result.linesWithoutTimes == 1
                             ? QStringLiteral("a line (LineString)")
                             : QStringLiteral("%1 lines (LineString)")
                                   .arg(groupedNumber(result.linesWithoutTimes)));
        return false;
    }
    if (track.isEmpty()) {
        error = QStringLiteral("The GPS log %1 holds no valid fix. Check that it is the log of "
                               "the receiver and that the receiver had a fix while it recorded.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
