// SPDX-License-Identifier: GPL-3.0-or-later

#include "delimitedlog.h"

#include "numbertext.h"
#include "textbytes.h"
#include "timeparse.h"

#include <algorithm>

namespace {

// Turns the raw lines of a log into a header and rows. nextDataLine pulls lines from the reader
// and drops blank lines, comments and records of other types; readHeader calls it for the header,
// then for up to five rows that it buffers, since the delimiter is judged on header and rows
// together. nextRow hands out that buffer before it reads on, and rewind returns to the offset
// readHeader noted. So readHeader has to succeed before rows are read or columns looked up.
constexpr int rowsForDetection = 5;

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameCharacter(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

struct CommentField {
    QByteArray name;
    char separator = '=';
    QByteArray value;
};

// "# name=value" or "# name: value" of a comment line without white space around it; nullopt
// for any other comment.
std::optional<CommentField> commentField(const QByteArray &comment)
{
    const int size = comment.size();
    int at = 1; // past the "#"
    while (at < size && isSpace(comment[at])) {
        ++at;
    }
    const int nameStart = at;
    if (at == size || !isLetter(comment[at])) {
        return std::nullopt;
    }
    while (at < size && isNameCharacter(comment[at])) {
        ++at;
    }
    const int nameEnd = at;
    while (at < size && isSpace(comment[at])) {
        ++at;
    }
    // Only the first word can be the name: "# my note = 3" stops at "note" and is no field. The
    // value may hold further separators, so "# tz: +02:00" gives "tz" and "+02:00".
    if (at == size || (comment[at] != '=' && comment[at] != ':')) {
        return std::nullopt;
    }
    return CommentField{comment.mid(nameStart, nameEnd - nameStart), comment[at],
                        comment.mid(at + 1).trimmed()};
}

} // namespace

bool DelimitedLog::nextDataLine(QByteArray &line, qint64 &lineNumber)
{
    for (;;) {
        const LineReader::Result result = lines.next(line);
        if (result == LineReader::Result::End) {
            return false;
        }
        lineNumber = lines.lineNumber();
        // The mark has to go before the tests below, or a "#" on the first line would not be seen
        // as the line's start.
        if (lineNumber == 1) {
            removeByteOrderMark(line);
        }
        const QByteArray trimmed = line.trimmed(); // of a line too long: its start
        if (result == LineReader::Result::TooLong) {
            if (!rewound) {
                skips.skip(lineNumber, SkipReason::LineTooLong);
            }
            if (!headerRead && !trimmed.startsWith('#')) {
                // The header itself: the first row must not silently take its place.
                longHeaderLine = lineNumber;
                return false;
            }
            continue;
        }
        if (trimmed.isEmpty()) {
            continue;
        }
        if (trimmed.startsWith('#')) {
            // Asked before readHeadComment, because a header found here ends the search and is
            // returned without its "#".
            if (!headerRead && isHeaderInComment(trimmed)) {
                line = trimmed.mid(1);
                return true;
            }
            if (!headerRead) {
                readHeadComment(trimmed, lineNumber);
            }
            continue;
        }
        if (headerForms.recordTyped && !typedRecord(line, lineNumber)) {
            continue;
        }
        // An ordinary line goes out untrimmed: with tabs as delimiter, a tab at either end marks
        // an empty field.
        return true;
    }
}

namespace {

// The fields of a header line as the delimiters other than white space split it.
QList<QByteArray> headerCandidates(const QByteArray &line, Delimiter &delimiter)
{
    for (const Delimiter candidate : {Delimiter::Tab, Delimiter::Comma, Delimiter::Semicolon}) {
        QList<QByteArray> fields = splitFields(line, candidate);
        if (fields.size() > 1) {
            delimiter = candidate;
            return fields;
        }
    }
    return {};
}

} // namespace

bool DelimitedLog::isHeaderInComment(const QByteArray &comment) const
{
    // isHeader is tested before use, as calling an empty std::function throws.
    if (!headerForms.inComment || !headerForms.isHeader || commentField(comment)) {
        return false;
    }
    Delimiter delimiter = Delimiter::Comma;
    const QList<QByteArray> fields = headerCandidates(comment.mid(1), delimiter);
    return !fields.isEmpty() && headerForms.isHeader(fields);
}

bool DelimitedLog::typedRecord(QByteArray &line, qint64 lineNumber)
{
    const QByteArray trimmed = line.trimmed();
    const int typeEnd = trimmed.indexOf(rowType.isEmpty() ? ',' : rowDelimiter);
    // Without a delimiter typeEnd is -1; the type then becomes empty and matches no row type.
    const QByteArray type = trimmed.left(std::max(typeEnd, 0)).trimmed();
    if (rowType.isEmpty()) {
        // The head: the first "$COL" record whose columns make the header.
        Delimiter delimiter = Delimiter::Comma;
        const QList<QByteArray> fields = headerCandidates(trimmed, delimiter);
        // Three fields are the least a header record needs: "$COL", the row type and one column.
        if (fields.size() < 3 || fields[0] != "$COL" || fields[1].isEmpty() ||
            !headerForms.isHeader || !headerForms.isHeader(fields.mid(2))) {
            return false;
        }
        rowDelimiter = delimiter == Delimiter::Tab     ? '\t'
                       : delimiter == Delimiter::Comma ? ','
                                                       : ';';
        // A filled rowType also marks the head as done, so that later lines are matched as rows.
        // "$COL,GNSS,time,lat" sets it to "$GNSS" and leaves "time,lat", the text after the second
        // delimiter, as the header.
        rowType = '$' + fields[1];
        const int typeAt = trimmed.indexOf(rowDelimiter, trimmed.indexOf(rowDelimiter) + 1);
        line = trimmed.mid(typeAt + 1);
        return true;
    }
    if (typeEnd > 0 && type == rowType) {
        typedRowSeen = true;
        // The type is cut off so that the fields line up with the header's columns, which lost
        // theirs too.
        line = trimmed.mid(typeEnd + 1);
        return true;
    }
    if (typedRowSeen && !rewound) {
        skips.skip(lineNumber, SkipReason::RecordOfAnotherType);
    }
    return false;
}

void DelimitedLog::readHeadComment(const QByteArray &comment, qint64 lineNumber)
{
    const std::optional<CommentField> field = commentField(comment);
    if (!field) {
        return;
    }
    if (field->name.compare("tz", Qt::CaseInsensitive) == 0) {
        // The log's own zone, whatever it holds: a zone that cannot be read is kept apart, as
        // its log is refused for it rather than read in another zone.
        if (std::optional<DataZone> zone = DataZone::parse(field->value)) {
            commentZone = std::move(zone);
        } else if (!badZoneLine) {
            badZoneLine = CommentDirective{field->name, field->value, lineNumber};
        }
    } else if (field->separator == '=' && directiveHandler) {
        // Other comments written with a colon, such as "# note: text", are passed to nobody.
        directiveHandler({field->name, field->value, lineNumber});
    }
}

bool DelimitedLog::readHeader(const DirectiveHandler &onDirective)
{
    directiveHandler = onDirective;
    QByteArray line;
    const bool found = nextDataLine(line, headerLineNumber);
    // Dropped at once, as the handler may refer to locals of the caller that end with this call.
    directiveHandler = nullptr;
    if (!found) {
        return false;
    }
    const QByteArray headerLine = line;
    // Set before rows are fetched: from here on a "# tz=" comment no longer changes the zone, and
    // a line too long is a skipped row rather than a lost header.
    headerRead = true;
    // Taken before the rows below are buffered, or a second pass would start after them.
    firstRowOffset = lines.bytesConsumed();
    QList<QByteArray> firstRows;
    qint64 lineNumber = 0;
    while (lookahead.size() < rowsForDetection && nextDataLine(line, lineNumber)) {
        lookahead.append({line, lineNumber});
        firstRows.append(line);
    }
    separator = detectDelimiter(headerLine, firstRows);
    header = headerFields(headerLine, firstRows, separator);
    return true;
}

bool DelimitedLog::nextRow(Row &row)
{
    // Further calls after the end stop here too, without touching the reader.
    if (firstPassEnd && rowsRead >= firstPassEnd->rows) {
        return false;
    }
    QByteArray line;
    if (!lookahead.isEmpty()) {
        const auto [text, number] = lookahead.takeFirst();
        line = text;
        row.lineNumber = number;
    } else if (!nextDataLine(line, row.lineNumber)) {
        if (!firstPassEnd) {
            // rowsRead includes the buffered rows, so the limit counts what nextRow delivered, not
            // lines read.
            firstPassEnd = PassEnd{lines.bytesConsumed(), rowsRead};
        }
        return false;
    }
    ++rowsRead;
    row.fields = splitFields(line, separator);
    return true;
}

bool DelimitedLog::rewind()
{
    // Rows still buffered would otherwise come twice, once from here and once from the reader.
    // They are gone even when the seek fails.
    lookahead.clear();
    rewound = true;
    rowsRead = 0;
    if (!lines.seek(firstRowOffset, headerLineNumber)) {
        return false;
    }
    if (firstPassEnd) {
        lines.setEnd(firstPassEnd->offset);
    }
    return true;
}

// With three columns, "1,2,3," loses its empty fourth field and fits, while "1,2,3,x" does not. A
// row with too few fields passes unchanged.
bool DelimitedLog::fitToHeader(Row &row) const
{
    while (row.fields.size() > header.size()) {
        if (!row.fields.last().isEmpty()) {
            return false;
        }
        row.fields.removeLast();
    }
    return true;
}

int DelimitedLog::columnNamed(const QByteArray &name) const
{
    // Of columns with the same name, the first wins.
    for (int i = 0; i < header.size(); ++i) {
        if (header[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

TimeColumns DelimitedLog::timeColumns() const
{
    const int date = columnNamed("date");
    const int time = columnNamed("time");
    if (date >= 0 && time >= 0) {
        return {date, time};
    }
    // The order is the preference when several are present. A "date" without a "time" is not among
    // them; with no match the first column is taken.
    for (const char *name : {"time", "timestamp", "datetime", "date_time", "utc", "epoch"}) {
        const int column = columnNamed(name);
        if (column >= 0) {
            return {column, -1};
        }
    }
    return {0, -1};
}

QByteArray DelimitedLog::timeText(const Row &row, const TimeColumns &columns) const
{
    // value() gives an empty text for a column that a short row lacks, where indexing would go out
    // of bounds. Two columns join as "2024-05-01 12:00:00".
    QByteArray text = row.fields.value(columns.first);
    if (columns.second >= 0) {
        text += ' ';
        text += row.fields.value(columns.second);
    }
    return text;
}

std::optional<double> DelimitedLog::number(const QByteArray &field) const
{
    // An empty field is no number, which keeps it apart from a measured 0.
    if (field.isEmpty()) {
        return std::nullopt;
    }
    QByteArray text = field;
    // "47,5" becomes "47.5" here; under other delimiters the comma stays as it is.
    if (separator == Delimiter::Semicolon) {
        text.replace(',', '.');
    }
    return parseDecimal({text.constData(), std::size_t(text.size())});
}
