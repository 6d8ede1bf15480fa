// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PXLOG_H
#define PENDRIX_PXLOG_H

#include "clockcorrection.h"
#include "datazone.h"
#include "delimitedlog.h"
#include "textlogfile.h"
#include "timeparse.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

// The PX log: a delimited-text log of timestamped readings. Every column but the time
// column(s) is a channel. It is opened once: its head (the comments and the header) is read
// first, as its directives are settings for everything else, and its readings may then be
// read more than once.
class PxLog {
public:
    struct Reading {
        TimeMs time = 0; // with the clock correction applied
        QList<QByteArray> fields;
        qint64 lineNumber = 0;
    };

    explicit PxLog(SkipLog &skips) : skips(skips) {}

    // Opens the log and reads its head, giving each "# name=value" line before the header
    // (but the zone's) to `onDirective`. False, with `error`, when the file cannot be read as
    // a text log; a log without a usable header opens, and says so in headerError.
    bool open(const QString &path, const DirectiveHandler &onDirective, QString &error);
    // Why the header could not be read; nullopt when it was.
    std::optional<QString> headerError() const { return missingHeader; }

    // `zones` gives the zone of times without one, together with the log's "# tz=" line; the
    // offset is added to every time. Both before the first reading.
    void setTimeSettings(const ZoneChoice &zones, TimeMs timeOffset);
    // Sync points instead of the offset: after the date settings, as the points' PX times are
    // read by the log's own rules (readTime).
    void setClockCorrection(ClockCorrection correction) { clock = std::move(correction); }
    const ClockCorrection &clockCorrection() const { return clock; }
    // A time as the log writes it, read by its zone and date rules; nullopt when it cannot be.
    std::optional<TimeMs> readTime(const QByteArray &text) const;
    // The earliest and latest time of the readings on their own clock, once the first pass
    // has read them all; nullopt before or without readings.
    std::optional<std::pair<TimeMs, TimeMs>> ownClockSpan() const { return span; }
    // The log's own "# tz=" line: its zone, and the first line whose zone cannot be read.
    std::optional<DataZone> zoneFromLog() const { return log->zoneFromComment(); }
    std::optional<CommentDirective> unreadableZoneLine() const { return log->unreadableZoneLine(); }
    // How dates whose day and month could be either way round are read, and the day of times
    // of day alone; before the first reading. Without an order, the log's own values decide
    // where one of them tells (a look through its rows, only when its first time needs it).
    void setDateSettings(DateOrder order, std::optional<qint64> day);
    // The first time of the log whose date could be read either way round, when neither a
    // setting nor the log's values gave the order; nullopt when none needs it.
    std::optional<QByteArray> timeWithoutDateOrder() const { return undecidedTime; }
    // The time whose date told the order of all, when the log's values gave it.
    std::optional<QByteArray> timeShowingDateOrder() const { return orderShownBy; }
    DateOrder dateOrder() const { return rules.order; }
    // The next reading whose time could be read; the others are skipped and counted.
    bool next(Reading &reading);
    // Back to the first reading, for another pass. Skips are counted on the first pass only.
    // False, with `error`, when the file cannot be read again.
    bool rewind(QString &error);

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
    // The report's line on the encoding the log is read in, when it is not what a log is
    // expected to be in; empty for UTF-8 and UTF-16 with its byte order mark.
    QString encodingLine() const;

private:
    SkipLog &skips;
    TextLogFile file;
    std::unique_ptr<DelimitedLog> log;
    std::optional<QString> missingHeader;
    // The order the log's own dates show, through a reader of its own.
    DateOrder dateOrderOfRows(std::optional<QByteArray> &firstUndecided);
    TimeColumns timeColumns;
    LocalTimes zone{DataZone::utc()};
    TimestampRules rules;
    ClockCorrection clock;
    std::optional<std::pair<TimeMs, TimeMs>> span;
    std::optional<QByteArray> undecidedTime;
    std::optional<QByteArray> orderShownBy;
    QString path;
    bool countsSkips = true;
    mutable QStringList names;
};

// The header's names made unique: an empty one becomes "column N", and a name taken before
// gets the first free " (2)", " (3)", ….
QStringList uniqueColumnNames(const QList<QByteArray> &header);

#endif
