// SPDX-License-Identifier: GPL-3.0-or-later

#include "logroles.h"

#include "diskfile.h"
#include "gpslog.h"
#include "inputfile.h"
#include "pxlog.h"
#include "table.h"

#include <QDir>
#include <algorithm>

namespace {

// As much as the formats' marks need.
constexpr qint64 headBytes = qint64{64} * 1024;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What kindOf() found out about a file. It stops at the first answer, so at most one of the last
// three fields is set; a readable file with none of them is of unknown kind and gives no ground
// for an error by itself.
struct LogKind {
    bool readable = false;
    QString gpsFormat;            // a GPS format shown by its mark
    bool positionColumns = false; // a table with latitude and longitude columns
    bool timedReadings = false;   // a table with a reading whose time reads
};

// One name of each kind must be present: a table with a latitude column alone does not count. Case
// and surrounding blanks are ignored.
bool namesPosition(const QStringList &columns)
{
    const auto holdsOneOf = [&columns](const QStringList &names) {
        return std::any_of(columns.cbegin(), columns.cend(), [&names](const QString &column) {
            return names.contains(column.trimmed(), Qt::CaseInsensitive);
        });
    };
    return holdsOneOf(tableLatitudeColumnNames()) && holdsOneOf(tableLongitudeColumnNames());
}

LogKind kindOf(const QString &path)
{
    LogKind kind;
    QFile file;
    QString why;
    // The reason in `why` is dropped here; the caller sees `readable` false and stays silent.
    if (path.isEmpty() || openRegularFile(file, path, why) != InputOpen::Opened) {
        return kind;
    }
    kind.readable = true;
    kind.gpsFormat = markedGpsFormat(file.read(headBytes));
    file.close();
    // A mark settles the kind, so a marked file is never tried as a table.
    if (!kind.gpsFormat.isEmpty()) {
        return kind;
    }
    // The trial reading gets a SkipLog of its own, which ends with this function.
    SkipLog skips(path);
    PxLog table(skips);
    QString error;
    if (!table.open(path, {}, error) || table.headerError()) {
        return kind;
    }
    kind.positionColumns = namesPosition(table.columnNames());
    // Position columns come first: a table that has them as well as timed readings counts as
    // positions, and its rows are not read.
    if (!kind.positionColumns) {
        table.setTimeSettings(ZoneChoice{}, 0);
        table.setDateSettings(DateOrder::DayFirst, 0);
        PxLog::Reading reading;
        // Only whether a reading comes out matters; the reading itself, and with it the exact time
        // these settings give, is thrown away.
        kind.timedReadings = table.next(reading);
    }
    return kind;
}

const QString putRight = QStringLiteral(
    "Put the receiver's GPS log in the GPS field and the PX log of readings in the PX field.");

} // namespace

std::optional<QString> logRolesError(const QString &gpsPath, const QString &pxPath)
{
    const LogKind gps = kindOf(gpsPath);
    const LogKind px = kindOf(pxPath);
    if (!gps.readable || !px.readable) {
        return std::nullopt;
    }
    const bool sameFile = diskFile(gpsPath).isSameFileAs(diskFile(pxPath));
    const bool gpsIsGpsLog = !gps.gpsFormat.isEmpty() || gps.positionColumns;
    const bool gpsIsPxLog = gps.gpsFormat.isEmpty() && !gps.positionColumns && gps.timedReadings;
    // Only a format's mark tells against the PX log here. Position columns in it do not, and
    // matter further down only when the GPS field holds timed readings.
    if (!px.gpsFormat.isEmpty()) {
        // Asked before the swap, since exchanging one file with itself would change nothing.
        if (sameFile) {
            return QStringLiteral("The same file %1 is given as the GPS log and as the PX log: it "
                                  "is a GPS log (%2). Choose the PX log of readings in the PX "
                                  "field.")
                .arg(shown(pxPath), px.gpsFormat);
        }
        // A swap is suggested only when the GPS field lacks a GPS log. With GPS logs in both
        // fields, swapping would not help, so the message below asks for another PX log instead.
        if (!gpsIsGpsLog) {
            return QStringLiteral("The two fields look swapped: the PX log %1 is a GPS log (%2), "
                                  "and the GPS log %3 %4. %5")
                .arg(shown(pxPath), px.gpsFormat, shown(gpsPath),
                     gpsIsPxLog ? QStringLiteral("looks like a PX log")
                                : QStringLiteral("is not one"),
                     putRight);
        }
        return QStringLiteral("The PX log %1 is a GPS log (%2), not a log of readings. Choose "
                              "the PX log of readings in the PX field.")
            .arg(shown(pxPath), px.gpsFormat);
    }
    // From here on the PX log carries no GPS mark, so a swap shows only through its position
    // columns.
    if (gpsIsPxLog) {
        if (sameFile) {
            return QStringLiteral("The same file %1 is given as the GPS log and as the PX log: it "
                                  "is a PX log of readings, with no latitude and longitude "
                                  "columns. Choose the receiver's GPS log in the GPS field.")
                .arg(shown(gpsPath));
        }
        if (px.positionColumns) {
            return QStringLiteral("The two fields look swapped: the GPS log %1 looks like a PX "
                                  "log (readings with times, no latitude and longitude "
                                  "columns), and the PX log %2 is a table of positions. %3")
                .arg(shown(gpsPath), shown(pxPath), putRight);
        }
        // Nothing shows the PX log to hold positions, so the swap is offered as a possibility, not
        // stated.
        return QStringLiteral("The GPS log %1 looks like a PX log: readings with times, but no "
                              "latitude and longitude columns. If the two fields are swapped, "
                              "swap them; else choose the receiver's GPS log in the GPS field.")
            .arg(shown(gpsPath));
    }
    return std::nullopt;
}
