#ifndef PENDRIX_DELIMITEDLOG_H
#define PENDRIX_DELIMITEDLOG_H

#include "delimitedtext.h"
#include "linereader.h"
#include "skiplog.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// The columns that give a row's time: one column, or a date column joined with a time column.
struct TimeColumns {
    int first = 0;
    int second = -1;
};

// A delimited-text log: UTF-8 (a byte-order mark is dropped), "#" comment lines, a header line
// and rows. A comment "# tz=+02:00" before the header gives the zone of times without one.
class DelimitedLog {
public:
    struct Row {
        QList<QByteArray> fields;
        qint64 lineNumber = 0;
    };

    DelimitedLog(LineReader &lines, SkipLog &skips) : lines(lines), skips(skips) {}

    // Reads the header and detects the delimiter. False when the log has no header, or when
    // its header line is longer than the longest line that is read (see headerTooLongAt).
    bool readHeader();
    // The number of the header line when it was too long to be read, else 0.
    qint64 headerTooLongAt() const { return longHeaderLine; }
    bool nextRow(Row &row);

    const QList<QByteArray> &columns() const { return header; }
    Delimiter delimiter() const { return separator; }
    std::optional<int> zoneFromComment() const { return commentZone; }

    // The column named `name`, compared without case; -1 when there is none.
    int columnNamed(const QByteArray &name) const;
    TimeColumns timeColumns() const;
    QByteArray timeText(const Row &row, const TimeColumns &columns) const;
    // A number of a field; with ";" as delimiter a decimal comma is accepted.
    std::optional<double> number(const QByteArray &field) const;

private:
    // The next line that is neither empty nor a comment.
    bool nextDataLine(QByteArray &line, qint64 &lineNumber);

    LineReader &lines;
    SkipLog &skips;
    QList<QByteArray> header;
    bool headerRead = false;
    qint64 longHeaderLine = 0;
    Delimiter separator = Delimiter::Whitespace;
    std::optional<int> commentZone;
    QList<QPair<QByteArray, qint64>> lookahead;
};

#endif
