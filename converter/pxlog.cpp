/*
 * Turns the rows of a delimited PX log into timestamped readings. open() has to succeed before
 * next() is called: it reads the header, settles the time zone and fills the column names that
 * timeColumnsText() looks up. Rows whose time cannot be used are noted in `skips`, not reported as
 * errors.
 */
#include "pxlog.h"

#include <QSet>

bool PxLog::open(const QString &path, QString &error)
{
    if (!file.open(path, QStringLiteral("PX log"), error)) {
        return false;
    }
    log = std::make_unique<DelimitedLog>(file.lines(), skips);
    if (!log->readHeader()) {
        error = QStringLiteral("The PX log has no header line: its first line that is not a "
                               "comment must name the columns.");
        return false;
    }
    timeColumns = log->timeColumns();
    zone = zones.forLog(log->zoneFromComment());
    const QList<QByteArray> &header = log->columns();
    QSet<QString> taken; // a log may have thousands of columns
    for (int i = 0; i < header.size(); ++i) {
        QString name = QString::fromUtf8(header[i]).trimmed();
        if (name.isEmpty()) {
            name = QStringLiteral("column %1").arg(i + 1);
        }
        // A repeated name takes the first free number: for the columns "a", "a (2)", "a" the third
        // becomes "a (3)", because "a (2)" is already taken.
        QString unique = name;
        for (int n = 2; taken.contains(unique); ++n) {
            unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
        }
        taken.insert(unique);
        names.append(unique);
    }
    return true;
}

// Unusable rows are passed over inside the loop, so false means that the rows have run out.
bool PxLog::next(Reading &reading)
{
    DelimitedLog::Row row;
    while (log->nextRow(row)) {
        const std::optional<TimeMs> time = parseTimestamp(log->timeText(row, timeColumns), zone);
        if (!time) {
            skips.skip(row.lineNumber, QStringLiteral("time not understood"));
            continue;
        }
        // Checked with the offset added, since the shifted time is the one handed out.
        if (!isWritableTime(*time + offset)) {
            skips.skip(row.lineNumber, QStringLiteral("time outside the years 1 to 9999 with the "
                                                      "time offset"));
            continue;
        }
        reading.time = *time + offset;
        reading.fields = std::move(row.fields);
        reading.lineNumber = row.lineNumber;
        return true;
    }
    return false;
}

QString PxLog::timeColumnsText() const
{
    QString text = QLatin1Char('"') + names.value(timeColumns.first) + QLatin1Char('"');
    if (timeColumns.second >= 0) {
        text += QStringLiteral(" and \"") + names.value(timeColumns.second) + QLatin1Char('"');
    }
    return text;
}
