// SPDX-License-Identifier: GPL-3.0-or-later

#include "pxlog.h"

#include "linereader.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>

bool PxLog::open(const QString &path, const DirectiveHandler &onDirective, QString &error)
{
    this->path = path;
    if (!file.open(path, QStringLiteral("PX log"), error)) {
        return false;
    }
    log = std::make_unique<DelimitedLog>(file.lines(), skips);
    if (!log->readHeader(onDirective)) {
        if (const qint64 line = log->headerTooLongAt()) {
            missingHeader =
                QStringLiteral("Line %1 of the PX log %2, its header line, is longer than %3. "
                               "Check that you chose the PX log.")
                    .arg(QString::number(line), QDir::toNativeSeparators(path), longestLineText());
        } else {
            missingHeader = QStringLiteral("The PX log has no header line: its first line that "
                                           "is not a comment must name the columns.");
        }
        return true;
    }
    timeColumns = log->timeColumns();
    return true;
}

void PxLog::setTimeSettings(const ZoneChoice &zones, TimeMs timeOffset)
{
    zone = LocalTimes(zones.forLog(log->zoneFromComment()));
    clock = ClockCorrection(timeOffset);
}

std::optional<TimeMs> PxLog::readTime(const QByteArray &text) const
{
    LocalTimes ownZone = zone;
    ownZone.restart();
    return parseTimestamp(text, rules, ownZone);
}

void PxLog::setDateSettings(DateOrder order, std::optional<qint64> day)
{
    rules.order = order;
    rules.day = day;
    undecidedTime.reset();
    orderShownBy.reset();
    if (order == DateOrder::Unknown) {
        rules.order = dateOrderOfRows(undecidedTime);
        // The look through the rows read times in the log's zone; the readings start afresh.
        zone.restart();
    }
}

DateOrder PxLog::dateOrderOfRows(std::optional<QByteArray> &firstUndecided)
{
    // A reader of its own, so that the passes over the readings stay as they are; its skips
    // are counted by the first pass.
    TextLogFile scanFile;
    QString error;
    SkipLog ignored(QString(), 0);
    if (!scanFile.open(path, QStringLiteral("PX log"), error)) {
        return DateOrder::Unknown;
    }
    DelimitedLog scan(scanFile.lines(), ignored);
    if (!scan.readHeader()) {
        return DateOrder::Unknown;
    }
    DelimitedLog::Row row;
    while (scan.nextRow(row)) {
        const QByteArray text = scan.timeText(row, timeColumns);
        const std::optional<DateOrder> shown = dateOrderShown(text);
        if (!shown) {
            // Most logs show at their first readable time that no order is needed: they are
            // not read on.
            if (!firstUndecided && parseTimestamp(text, rules, zone)) {
                return DateOrder::Unknown;
            }
            continue;
        }
        if (*shown != DateOrder::Unknown) {
            firstUndecided.reset();
            orderShownBy = text.trimmed();
            return *shown;
        }
        if (!firstUndecided) {
            firstUndecided = text.trimmed();
        }
    }
    return DateOrder::Unknown;
}

bool PxLog::rewind(QString &error)
{
    countsSkips = false;
    zone.restart();
    if (!log->rewind()) {
        error = file.errorString();
        return false;
    }
    return true;
}

const QStringList &PxLog::columnNames() const
{
    if (names.isEmpty()) {
        names = uniqueColumnNames(log->columns());
    }
    return names;
}

QStringList uniqueColumnNames(const QList<QByteArray> &header)
{
    QStringList names;
    QSet<QString> taken;
    // For each name, the number its next copy tries first: so that a header of thousands of
    // equal names takes linear time, not a search from "(2)" up for every one of them.
    QHash<QString, int> nextCopy;
    for (int i = 0; i < header.size(); ++i) {
        QString name = QString::fromUtf8(header[i]).trimmed();
        if (name.isEmpty()) {
            name = QStringLiteral("column %1").arg(i + 1);
        }
        QString unique = name;
        if (taken.contains(unique)) {
            int &n = nextCopy[name];
            // A name's first copy starts at 2. The header "a", "a", "a (2)", "a" becomes "a", "a
            // (2)", "a (2) (2)", "a (3)"; the loop steps over numbers that a column's own name has
            // taken.
            n = qMax(n, 2);
            do {
                unique = QStringLiteral("%1 (%2)").arg(name).arg(n++);
            } while (taken.contains(unique));
        }
        taken.insert(unique);
        names.append(unique);
    }
    return names;
}

bool PxLog::next(Reading &reading)
{
    DelimitedLog::Row row;
    while (log->nextRow(row)) {
        // A stray delimiter, or a decimal comma where the comma is the delimiter: no field
        // can be trusted to be in its column.
        if (!log->fitToHeader(row)) {
            if (countsSkips) {
                skips.skip(row.lineNumber, SkipReason::MoreFieldsThanHeader);
            }
            continue;
        }
        const QByteArray timeText = log->timeText(row, timeColumns);
        const std::optional<TimeMs> time = parseTimestamp(timeText, rules, zone);
        if (!time) {
            if (countsSkips) {
                skips.skip(row.lineNumber, SkipReason::TimeNotUnderstood, timeText);
            }
            continue;
        }
        const TimeMs corrected = clock.toGps(*time);
        if (!isWritableTime(corrected)) {
            if (countsSkips) {
                skips.skip(row.lineNumber, SkipReason::TimeOutsideWritableYearsWithOffset);
            }
            continue;
        }
        if (countsSkips) {
            span = span ? std::pair{std::min(span->first, *time), std::max(span->second, *time)}
                        : std::pair{*time, *time};
        }
        reading.time = corrected;
        reading.fields = std::move(row.fields);
        reading.lineNumber = row.lineNumber;
        return true;
    }
    return false;
}

QString PxLog::encodingLine() const
{
    if (file.encoding() != TextEncoding::Windows1252) {
        return {};
    }
    return QStringLiteral("  The PX log is not UTF-8; read as %1.")
        .arg(encodingName(file.encoding()));
}

QString PxLog::timeColumnsText() const
{
    const QStringList &shown = columnNames();
    QString text = QLatin1Char('"') + shown.value(timeColumns.first) + QLatin1Char('"');
    // A negative second column means that one column holds the whole time; otherwise the text
    // reads like "Date" and "Time", quotes included.
    if (timeColumns.second >= 0) {
        text += QStringLiteral(" and \"") + shown.value(timeColumns.second) + QLatin1Char('"');
    }
    return text;
}
