// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_DELIMITEDLOG_H
#define PENDRIX_DELIMITEDLOG_H

#include "datazone.h"
#include "delimitedtext.h"
#include "linereader.h"
#include "skiplog.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// The columns that give a row's time: one column, or a date column joined with a time column.
struct TimeColumns {
    int first = 0;
    int second = -1;
};

// A comment line "# name=value" before a log's header: a setting or a note the logger wrote
// ("# serial=0042"). The name is a letter followed by letters, digits, "_", "." or "-".
struct CommentDirective {
    QByteArray name;  // as written
    QByteArray value; // without the white space around it
    qint64 lineNumber = 0;
};
using DirectiveHandler = std::function<void(const CommentDirective &)>;

// A delimited-text log: UTF-8 (a byte-order mark is dropped), "#" comment lines, a header line
// and rows. A comment "# tz=+02:00" (or "# tz: +02:00", "# tz=Europe/Zurich") before the header
// gives the zone of times without one; the other "# name=value" comments before it are the
// log's directives.
class DelimitedLog {
public:
    struct Row {
        QList<QByteArray> fields;
        qint64 lineNumber = 0;
    };

    DelimitedLog(LineReader &lines, SkipLog &skips) : lines(lines), skips(skips) {}

    // Where a GPS table's header may stand besides on its first plain line; both ways are
    // judged by `isHeader`, given the header's fields split at a comma, tab or semicolon.
    struct HeaderForms {
        // A "#" line before the header that is the header itself ("#time,lat,lon,…", as some
        // phone apps export), when it is no "# name=value" directive.
        bool inComment = false;
        // Each line starts with its record type, the header a record of its own
        // ("$COL,GNSS,time,lat,lon,…", then rows "$GNSS,…", as FlySight loggers write). The
        // lines before the first row are the log's head; later records of another type are
        // skipped and counted.
        bool recordTyped = false;
        std::function<bool(const QList<QByteArray> &)> isHeader;
    };
    void setHeaderForms(HeaderForms forms) { headerForms = std::move(forms); }

    // Reads the comments before the header, giving each directive but the zone's to
    // `onDirective`, then the header, and detects the delimiter. False when the log has no
    // header, or when its header line is longer than the longest line that is read (see
    // headerTooLongAt).
    bool readHeader(const DirectiveHandler &onDirective = {});
    // The number of the header line when it was too long to be read, else 0.
    qint64 headerTooLongAt() const { return longHeaderLine; }
    bool nextRow(Row &row);
    // Back to the first row after the header, for another pass over the rows. That pass
    // counts no skipped lines: the first one counted them all. Once the first pass has come to
    // the end, a later one ends where it did, at the same byte and after as many rows, so that
    // rows a logger adds meanwhile are not read by one pass alone. False when the input cannot
    // seek back.
    bool rewind();
    // Drops the empty fields past the header's last column, as a row that ends with the
    // delimiter has; false when one of them holds text, which no column can take.
    bool fitToHeader(Row &row) const;

    const QList<QByteArray> &columns() const { return header; }
    Delimiter delimiter() const { return separator; }
    // The zone of the last "# tz=" line that could be read.
    std::optional<DataZone> zoneFromComment() const { return commentZone; }
    // The first "# tz=" line whose zone cannot be read, for the error that refuses the log.
    std::optional<CommentDirective> unreadableZoneLine() const { return badZoneLine; }

    // The column named `name`, compared without case; -1 when there is none.
    int columnNamed(const QByteArray &name) const;
    TimeColumns timeColumns() const;
    QByteArray timeText(const Row &row, const TimeColumns &columns) const;
    // A number of a field; with ";" as delimiter a decimal comma is accepted.
    std::optional<double> number(const QByteArray &field) const;

private:
    // The next line that is neither empty nor a comment.
    bool nextDataLine(QByteArray &line, qint64 &lineNumber);
    // A comment line before the header: the zone, a directive or neither.
    void readHeadComment(const QByteArray &comment, qint64 lineNumber);
    // Whether a comment line before the header is the header itself.
    bool isHeaderInComment(const QByteArray &comment) const;
    // A line of a log of typed records as the rest of the log reads it: the header's fields,
    // a row's without its type, or false for a line of the head or of another type.
    bool typedRecord(QByteArray &line, qint64 lineNumber);

    LineReader &lines;
    SkipLog &skips;
    QList<QByteArray> header;
    bool headerRead = false;
    bool rewound = false;
    qint64 longHeaderLine = 0;
    qint64 headerLineNumber = 0;
    qint64 firstRowOffset = 0;
    qint64 rowsRead = 0; // in this pass
    struct PassEnd {
        qint64 offset = 0;
        qint64 rows = 0;
    };
    std::optional<PassEnd> firstPassEnd; // once the first pass came to the end
    DirectiveHandler directiveHandler;   // while the header is read
    Delimiter separator = Delimiter::Whitespace;
    std::optional<DataZone> commentZone;
    std::optional<CommentDirective> badZoneLine;
    QList<QPair<QByteArray, qint64>> lookahead;
    HeaderForms headerForms;
    QByteArray rowType; // "$GNSS" once the header of typed records is read
    char rowDelimiter = ',';
    bool typedRowSeen = false;
};

#endif
