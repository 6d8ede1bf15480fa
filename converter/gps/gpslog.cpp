#include "gpslog.h"

#include "fit.h"
#include "gpsfailures.h"
#include "gpx.h"
#include "kml.h"
#include "nmea.h"
#include "table.h"
#include "tcx.h"
#include "textlogfile.h"
#include "ubx.h"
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
    const QString shown = QDir::toNativeSeparators(path);
    if (isUtf16Xml(start)) {
        error = QStringLiteral("The GPS log %1 is a UTF-16 XML file, which is not read. Save it "
                               "as UTF-8 (the encoding GPX, TCX and KML files are written in).")
                    .arg(shown);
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
        error = text ? unknownGpsFormatError() : notTextLogError(path, role);
        return false;
    }

    report.line(QStringLiteral("Reading the GPS log %1 (%2)").arg(shown, formatName));
    const QString fileName = QFileInfo(path).fileName();
    SkipLog skips(fileName);
    skips.setCountsLines(format->skipsLines);
    GpsSource source(
        file, start, options, skips, [&report](int percent) { report.progress(role, percent); },
        path);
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
    for (const QString &note : result.notes) {
        report.line(note);
    }
    report.skipped(skips);
    if (result.skippedBytes > 0) {
        report.line(QStringLiteral("  %1 bytes that belong to no sentence or frame skipped")
                        .arg(groupedNumber(result.skippedBytes)));
    }
    switch (result.status) {
    case GpsReadResult::Status::Failed:
        error = result.message;
        return false;
    case GpsReadResult::Status::Damaged:
        if (track.isEmpty()) {
            error = damagedBeforeAnyFixError(shown, result);
            return false;
        }
        report.line(damageLine(result, fileName, track));
        break;
    case GpsReadResult::Status::Read:
        break;
    }
    if (track.isEmpty()) {
        error = result.whyNoFix.isEmpty() ? noValidFixError(shown) : result.whyNoFix;
        return false;
    }
    return true;
}
