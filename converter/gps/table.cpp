// SPDX-License-Identifier: GPL-3.0-or-later

#include "table.h"

#include "delimitedlog.h"
#include "gpsfailures.h"
#include "linereader.h"
#include "numbertext.h"
#include "position.h"
#include "readprogress.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QString recognizeTable(const QByteArray & /*start*/)
{
    return QStringLiteral("delimited text");
}

// Names of the position columns, compared without case; the first of them a header holds is read.
const std::array<const char *, 2> latitudeNames = {"lat", "latitude"};
const std::array<const char *, 4> longitudeNames = {"lon", "lng", "long", "longitude"};
// "hMSL" (height above mean sea level) as FlySight and u-blox name it.
const std::array<const char *, 5> altitudeNames = {"alt", "altitude", "ele", "elevation", "hmsl"};

// Names of a time column, compared without case. The epoch forms hold seconds, or milliseconds
// when their name says so or their numbers are too large for seconds.
const std::array<const char *, 16> timeNames = {
    "time",     "timestamp", "datetime",   "date_time",       "utc",     "epoch",        "unix",
    "unixtime", "unix_time", "epoch_time", "timestamp_epoch", "time_ms", "timestamp_ms", "epoch_ms",
    "unix_ms",  "time_utc"};

bool namesMilliseconds(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower.endsWith("_ms") || lower.contains("millis") || lower == "timestamp_epoch";
}

// Epoch numbers that can only be a time: seconds or milliseconds of the years 2000 to 2100.
bool isPlausibleEpoch(double value)
{
    constexpr double from = 946684800; // 2000-01-01
    constexpr double to = 4102444800;  // 2100-01-01
    return (value >= from && value < to) || (value >= from * 1000 && value < to * 1000);
}

// Whether a field reads as a time by itself: a date and time, or a number that only an epoch
// time can be. A plain number such as a distance is no time here.
bool readsAsTime(const QByteArray &field, LocalTimes &zone)
{
    const QByteArray text = field.trimmed();
    if (const std::optional<double> number =
            parseDecimal({text.constData(), std::size_t(text.size())})) {
        return isPlausibleEpoch(*number);
    }
    return parseTimestamp(text, zone).has_value();
}

struct TimeChoice {
    TimeColumns columns;
    bool milliseconds = false;
};

// The time column by its name; else the first column whose values in the first rows all read
// as times; none when no column can be the time.
std::optional<TimeChoice> chooseTimeColumn(const DelimitedLog &log,
                                           const QList<DelimitedLog::Row> &firstRows,
                                           const DataZone &zone,
                                           const std::array<int, 3> &positionColumns)
{
    const int date = log.columnNamed("date");
    const int time = log.columnNamed("time");
    if (date >= 0 && time >= 0) {
        return TimeChoice{{date, time}, false};
    }
    for (const char *name : timeNames) {
        const int column = log.columnNamed(name);
        if (column >= 0) {
            return TimeChoice{{column, -1}, namesMilliseconds(name)};
        }
    }
    for (int column = 0; column < log.columns().size(); ++column) {
        if (std::find(positionColumns.begin(), positionColumns.end(), column) !=
            positionColumns.end()) {
            continue;
        }
        int times = 0;
        bool all = true;
        LocalTimes columnZone(zone);
        for (const DelimitedLog::Row &row : firstRows) {
            const QByteArray field = row.fields.value(column);
            if (field.trimmed().isEmpty()) {
                continue;
            }
            all = all && readsAsTime(field, columnZone);
            ++times;
        }
        if (all && times > 0) {
            return TimeChoice{{column, -1}, namesMilliseconds(log.columns()[column])};
        }
    }
    return std::nullopt;
}

std::optional<TimeMs> rowTime(const QByteArray &text, LocalTimes &zone, bool milliseconds)
{
    if (!milliseconds) {
        return parseTimestamp(text, zone);
    }
    const QByteArray trimmed = text.trimmed();
    const std::optional<double> ms =
        parseDecimal({trimmed.constData(), std::size_t(trimmed.size())});
    if (!ms || *ms < 0 || !isWritableTime(TimeMs(std::min(*ms, 1e15)))) {
        return std::nullopt;
    }
    return TimeMs(std::llround(*ms));
}

// The unit of epoch numbers, by the column's name, else by their size as parseTimestamp tells
// them apart; empty for dates and times as text.
QString epochUnitOf(const QList<DelimitedLog::Row> &firstRows, const TimeChoice &choice)
{
    if (choice.milliseconds) {
        return QStringLiteral("milliseconds");
    }
    if (choice.columns.second >= 0) {
        return {};
    }
    constexpr double millisecondsFrom = 1e11;
    for (const DelimitedLog::Row &row : firstRows) {
        const QByteArray text = row.fields.value(choice.columns.first).trimmed();
        if (text.isEmpty()) {
            continue;
        }
        const std::optional<double> number =
            parseDecimal({text.constData(), std::size_t(text.size())});
        if (!number) {
            return {};
        }
        return *number >= millisecondsFrom ? QStringLiteral("milliseconds")
                                           : QStringLiteral("seconds");
    }
    return {};
}

template <std::size_t count>
int firstColumnNamed(const DelimitedLog &log, const std::array<const char *, count> &names)
{
    for (const char *name : names) {
        const int column = log.columnNamed(name);
        if (column >= 0) {
            return column;
        }
    }
    return -1;
}

template <std::size_t count>
bool holdsName(const QList<QByteArray> &fields, const std::array<const char *, count> &names)
{
    return std::any_of(fields.begin(), fields.end(), [&names](const QByteArray &field) {
        return std::any_of(names.begin(), names.end(), [&field](const char *name) {
            return field.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
    });
}

// A header where a table may have one besides its first plain line: the fields name a latitude
// and a longitude column.
bool namesPositionColumns(const QList<QByteArray> &fields)
{
    return holdsName(fields, latitudeNames) && holdsName(fields, longitudeNames);
}

// A log of typed records has a "$COL" record as its header (FlySight's "$COL,GNSS,time,…").
bool holdsTypedRecordHeader(const QByteArray &start)
{
    return start.startsWith("$COL,") || start.contains("\n$COL,") ||
           start.startsWith("\xEF\xBB\xBF$COL,");
}

template <std::size_t count> QStringList nameList(const std::array<const char *, count> &names)
{
    QStringList list;
    for (const char *name : names) {
        list.append(QString::fromLatin1(name));
    }
    return list;
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names) {
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

QString noTimeColumnError(const QString &shownLog, const QStringList &header)
{
    return QStringLiteral("The GPS log %1 is a table with latitude and longitude columns, but "
                          "none of its columns can be the time. Its header: %2. A time column is "
                          "named %3 (any case), or is a \"date\" column with a \"time\" column; "
                          "else it is the first column whose values are dates and times (such as "
                          "2026-06-03T08:00:00Z) or epoch seconds or milliseconds of the years "
                          "2000 to 2100. Name the time column so.")
        .arg(shownLog, quotedList(header), quotedList(nameList(timeNames)));
}

// "  Columns read: time "t" (epoch milliseconds), latitude "lat", longitude "lon", no altitude"
QString columnsReadLine(const QStringList &timeColumns, const QString &epochUnit,
                        const QString &latitude, const QString &longitude, const QString &altitude)
{
    QString time = QStringLiteral("time ") +
                   quotedList(timeColumns).replace(QStringLiteral(", "), QStringLiteral(" and "));
    if (!epochUnit.isEmpty()) {
        time += QStringLiteral(" (epoch %1)").arg(epochUnit);
    }
    const QString altitudeText = altitude.isEmpty()
                                     ? QStringLiteral("no altitude")
                                     : QStringLiteral("altitude \"%1\"").arg(altitude);
    return QStringLiteral("  Columns read: %1, latitude \"%2\", longitude \"%3\", %4")
        .arg(time, latitude, longitude, altitudeText);
}

GpsReadResult readTable(GpsSource &source, Track &track)
{
    LineReader lines(source.file());
    DelimitedLog log(lines, source.skipLog());
    log.setHeaderForms({true, holdsTypedRecordHeader(source.start()), namesPositionColumns});
    if (!log.readHeader()) {
        return GpsReadResult::failed(
            QStringLiteral("The GPS log has neither NMEA sentences nor a header line."));
    }
    const int latitude = firstColumnNamed(log, latitudeNames);
    const int longitude = firstColumnNamed(log, longitudeNames);
    const int altitude = firstColumnNamed(log, altitudeNames);
    // Any text is offered to the table last: without position columns it is of no format.
    if (latitude < 0 || longitude < 0) {
        return GpsReadResult::failed(unknownGpsFormatError());
    }
    if (const std::optional<CommentDirective> line = log.unreadableZoneLine()) {
        return GpsReadResult::failed(unreadableZoneLineMessage(
            QStringLiteral("GPS log"), source.shownName(), line->lineNumber, line->value));
    }
    const DataZone dataZone =
        ZoneChoice{source.options().commandLineZone, source.options().defaultZone}.forLog(
            log.zoneFromComment());
    LocalTimes zone(dataZone);
    // The first rows tell a time column without a name by its values.
    constexpr int rowsForTheTime = 5;
    QList<DelimitedLog::Row> firstRows;
    DelimitedLog::Row row;
    while (firstRows.size() < rowsForTheTime && log.nextRow(row)) {
        firstRows.append(row);
    }
    const auto name = [&log](int column) {
        return column >= 0 ? QString::fromUtf8(log.columns().value(column)) : QString();
    };
    const std::optional<TimeChoice> time =
        chooseTimeColumn(log, firstRows, dataZone, {latitude, longitude, altitude});
    if (!time) {
        QStringList header;
        for (int column = 0; column < log.columns().size(); ++column) {
            header.append(name(column));
        }
        return GpsReadResult::failed(noTimeColumnError(source.shownName(), header));
    }
    QStringList timeColumns{name(time->columns.first)};
    if (time->columns.second >= 0) {
        timeColumns.append(name(time->columns.second));
    }
    GpsReadResult result;
    result.notes.append(columnsReadLine(timeColumns, epochUnitOf(firstRows, *time), name(latitude),
                                        name(longitude), name(altitude)));

    // A row with a time and a position takes more than 16 bytes.
    track.reserveFor(source.size(), 16);
    const auto readRow = [&](const DelimitedLog::Row &row) {
        const QByteArray timeText = log.timeText(row, time->columns);
        const std::optional<TimeMs> when = rowTime(timeText, zone, time->milliseconds);
        if (!when) {
            source.skip(row.lineNumber, SkipReason::TimeNotUnderstood, timeText);
            return;
        }
        const std::optional<double> lat = log.number(row.fields.value(latitude));
        const std::optional<double> lon = log.number(row.fields.value(longitude));
        if (!lat || !lon || !isValidPosition(*lat, *lon)) {
            source.skip(row.lineNumber, SkipReason::NoValidPosition);
            return;
        }
        const double alt = altitude >= 0
                               ? log.number(row.fields.value(altitude)).value_or(std::nan(""))
                               : std::nan("");
        track.add(Fix::at(*when, *lat, *lon, alt));
        if (row.lineNumber % progressEvery == 0) {
            source.progressAt(lines.deviceBytesRead());
        }
    };
    for (const DelimitedLog::Row &first : firstRows) {
        readRow(first);
    }
    while (log.nextRow(row)) {
        readRow(row);
    }
    return result;
}

} // namespace

QStringList tableLatitudeColumnNames()
{
    return nameList(latitudeNames);
}

QStringList tableLongitudeColumnNames()
{
    return nameList(longitudeNames);
}

const GpsFormat tableFormat{GpsFormat::Content::Text, true, recognizeTable, readTable};
