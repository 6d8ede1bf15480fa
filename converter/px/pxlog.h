#ifndef PENDRIX_PXLOG_H
#define PENDRIX_PXLOG_H

#include "delimitedlog.h"
#include "textlogfile.h"
#include "timeparse.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The PX log: a delimited-text log of timestamped readings. Every column but the time
// column(s) is a channel.
class PxLog {
public:
    struct Reading {
        TimeMs time = 0; // with the time offset applied
        QList<QByteArray> fields;
        qint64 lineNumber = 0;
    };

    // `zones` gives the zone of times without one, together with the log's "# tz=" line.
    PxLog(ZoneChoice zones, TimeMs timeOffset, SkipLog &skips)
        : zones(zones), offset(timeOffset), skips(skips)
    {}

    bool open(const QString &path, QString &error);
    // The next reading whose time could be read; the others are skipped and counted.
    bool next(Reading &reading);

    // Column names as shown to the user: never empty, and unique. Worked out on first use, so
    // that a second pass over the log does not repeat it.
    const QStringList &columnNames() const;
    bool isTimeColumn(int column) const
    {
        return column == timeColumns.first || column == timeColumns.second;
    }
    QString timeColumnsText() const;
    std::optional<double> number(const QByteArray &field) const { return log->number(field); }
    int percentRead() const { return file.percentRead(); }

private:
    ZoneChoice zones;
    TimeMs offset;
    SkipLog &skips;
    TextLogFile file;
    std::unique_ptr<DelimitedLog> log;
    TimeColumns timeColumns;
    int zone = 0;
    mutable QStringList names;
};

// The header's names made unique: an empty one becomes "column N", and a name taken before
// gets the first free " (2)", " (3)", ….
QStringList uniqueColumnNames(const QList<QByteArray> &header);

#endif
