// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpslog.h"

#include "fit.h"
#include "gpsfailures.h"
#include "gpx.h"
#include "kml.h"
#include "nmea.h"
#include "table.h"
#include "tcx.h"
#include "textencoding.h"
#include "textlogfile.h"
#include "ubx.h"
#include "xmlprolog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// When a format is tried: in the order of the list, or after all the formats that are.
enum class Tried { InListOrder, Last };

// A format that is read: its name as the user reads it in the list of formats (the
// unknown-format error, --help and docs/converter.md), its recogniser and reader, and when it is
// tried.
struct ReadableFormat {
    QString name;
    const GpsFormat *format;
    Tried tried;
};

// The one registration point of the formats. The rows are in the order the list names them,
// the common formats first, and the formats are tried in that same order, but for the two that
// take a text by what any line of it holds: NMEA by a sentence on any of its first lines, the
// table by a header, which any text has. A file of another format may hold such a line (a
// GPX description, the text between a UBX log's frames, which the UBX reader reads as well),
// so those two are tried last, NMEA before the table. The others look for a mark that no
// other format's file holds: a root element or a signature of bytes at its start, or UBX's
// checksummed frames.
const auto &readableFormats()
{
    static const std::array formats{
        ReadableFormat{QStringLiteral("NMEA 0183"), &nmeaFormat, Tried::Last},
        ReadableFormat{QStringLiteral("GPX"), &gpxFormat, Tried::InListOrder},
        ReadableFormat{QStringLiteral("TCX"), &tcxFormat, Tried::InListOrder},
        ReadableFormat{QStringLiteral("KML"), &kmlFormat, Tried::InListOrder},
        ReadableFormat{QStringLiteral("KMZ"), &kmzFormat, Tried::InListOrder},
        ReadableFormat{QStringLiteral("FIT"), &fitFormat, Tried::InListOrder},
        ReadableFormat{QStringLiteral("u-blox UBX (alone or mixed with NMEA)"), &ubxFormat,
                       Tried::InListOrder},
        ReadableFormat{
            QStringLiteral("a table with latitude and longitude columns (named %1 and %2)")
                .arg(tableLatitudeColumnNames().join(QLatin1Char('/')),
                     tableLongitudeColumnNames().join(QLatin1Char('/'))),
            &tableFormat, Tried::Last},
    };
    return formats;
}

// The format that recognises the first bytes, and what it calls them; null when none does.
const GpsFormat *recognizedFormat(const QByteArray &start, QString &formatName)
{
    const bool text = !start.contains('\0');
    for (const Tried turn : {Tried::InListOrder, Tried::Last}) {
        for (const ReadableFormat &candidate : readableFormats()) {
            if (candidate.tried != turn ||
                (candidate.format->content == GpsFormat::Content::Text && !text)) {
                continue;
            }
            formatName = candidate.format->recognize(start);
            if (!formatName.isEmpty()) {
                return candidate.format;
            }
        }
    }
    return nullptr;
}

// Handed to the opening, the not-text error and the progress alike, so that they speak of this log
// by one name.
const QString role = QStringLiteral("GPS log");

// Times a log can hold but no time can be written as, such as an NMEA log whose day walks on
// past 9999, are as unreadable as a garbled time.
void dropUnwritableTimes(Track &track, SkipLog &skips)
{
    // Works on the points in place and keeps the order of those that stay.
    std::vector<Fix> &fixes = track.mutablePoints();
    const auto kept = std::remove_if(fixes.begin(), fixes.end(),
                                     [](const Fix &fix) { return !isWritableTime(fix.time); });
    // Counted before erase(), which invalidates `kept`. Of 5 fixes with 2 unwritable, `kept`
    // stands at index 3, and 5 - 3 gives the 2 dropped.
    skips.skipCounted(SkipReason::TimeOutsideWritableYears, qint64(fixes.end() - kept));
    fixes.erase(kept, fixes.end());
}

// A fix more than this far from the median time of the log's fixes is of a damaged record or a
// receiver's clock gone wrong (a FIT file's last record dated decades on), not of the drive: it
// would stretch the track's time range over years. The median stands however many such fixes
// there are, as long as they are fewer than half; a year leaves room for a logger that ran for
// months on end.
constexpr TimeMs farOutsideTheLogMs = TimeMs(366) * 24 * 3600 * 1000;

// On the finished track, which is in time order: the far fixes are at its two ends.
void dropTimesFarOutsideTheLog(Track &track, SkipLog &skips)
{
    std::vector<Fix> &fixes = track.mutablePoints();
    if (fixes.empty()) {
        return;
    }
    const TimeMs median = fixes[fixes.size() / 2].time;
    const auto first = std::find_if(fixes.begin(), fixes.end(), [median](const Fix &fix) {
        return median - fix.time <= farOutsideTheLogMs;
    });
    const auto end = std::find_if(first, fixes.end(), [median](const Fix &fix) {
        return fix.time - median > farOutsideTheLogMs;
    });
    skips.skipCounted(SkipReason::TimeFarOutsideTheLog,
                      qint64(first - fixes.begin()) + qint64(fixes.end() - end));
    fixes.erase(end, fixes.end());
    fixes.erase(fixes.begin(), first);
}

} // namespace

QStringList gpsFormatNames()
{
    QStringList names;
    for (const ReadableFormat &format : readableFormats()) {
        names.append(format.name);
    }
    return names;
}

QString gpsFormatList()
{
    QStringList names = gpsFormatNames();
    // takeLast() needs a list that is not empty, which the fixed table ensures. Three names would
    // give "A, B, or C".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(", or ") + last;
}

QString markedGpsFormat(const QByteArray &start)
{
    QByteArray text = start;
    if (const TextEncoding encoding = encodingByByteOrderMark(start);
        encoding != TextEncoding::Utf8) {
        if (QByteArray decoded = toUtf8(start, encoding); !decoded.contains('\0')) {
            text = std::move(decoded);
        }
    }
    QString formatName;
    const GpsFormat *format = recognizedFormat(text, formatName);
    return format != nullptr && format != &tableFormat ? formatName : QString();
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
    // A UTF-16 table or NMEA log is recognised by its text, as its LineReader reads it.
    if (const TextEncoding encoding = encodingByByteOrderMark(start);
        encoding != TextEncoding::Utf8) {
        if (QByteArray text = toUtf8(start, encoding); !text.contains('\0')) {
            start = std::move(text);
        }
    }
    QString formatName;
    const GpsFormat *format = recognizedFormat(start, formatName);
    if (format == nullptr) {
        error = start.contains('\0') ? notTextLogError(path, role) : unknownGpsFormatError();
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
    // Rows of a 10 Hz logger that writes whole seconds, or records written twice: one fix an
    // instant, and the report says how many were merged.
    skips.skipCounted(SkipReason::TimeOfAnEarlierFix, qint64(track.finish()));
    dropTimesFarOutsideTheLog(track, skips);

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
