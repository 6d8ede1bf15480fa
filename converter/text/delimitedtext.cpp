// SPDX-License-Identifier: GPL-3.0-or-later

#include "delimitedtext.h"

#include "textbytes.h"

#include <algorithm>

namespace {

// The field that starts with a double quote at `i`; a doubled quote inside stands for one.
// Leaves `i` after the closing quote.
QByteArray quotedField(const QByteArray &line, int &i)
{
    QByteArray field;
    const int size = line.size();
    // Steps over the opening quote. For "a ""b""" the two doubled quotes each add one quote and
    // the last one closes the field, giving a "b". Without a closing quote the field runs to the
    // end of the line.
    ++i;
    while (i < size) {
        if (line.at(i) == '"') {
            if (i + 1 < size && line.at(i + 1) == '"') {
                field += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        field += line.at(i++);
    }
    return field;
}

QList<QByteArray> splitOnRuns(const QByteArray &line)
{
    QList<QByteArray> fields;
    int i = 0;
    const int size = line.size();
    while (i < size) {
        while (i < size && isBlank(line.at(i))) {
            ++i;
        }
        // Blanks at the end of the line add no empty field: "  1  2 " gives just 1 and 2.
        if (i >= size) {
            break;
        }
        QByteArray field;
        if (line.at(i) == '"') {
            field = quotedField(line, i);
        } else {
            const int start = i;
            while (i < size && !isBlank(line.at(i))) {
                ++i;
            }
            field = line.mid(start, i - start);
        }
        fields.append(field);
    }
    return fields;
}

char separatorOf(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Tab:
        return '\t';
    case Delimiter::Comma:
        return ',';
    case Delimiter::Semicolon:
        return ';';
    case Delimiter::Pipe:
        return '|';
    // splitFields handles this case before it asks for a separator; it is listed to keep the
    // switch complete.
    case Delimiter::Whitespace:
        break;
    }
    return ' ';
}

} // namespace

QList<QByteArray> splitFields(const QByteArray &line, Delimiter delimiter)
{
    if (delimiter == Delimiter::Whitespace) {
        return splitOnRuns(line);
    }
    const char separator = separatorOf(delimiter);
    QList<QByteArray> fields;
    const int size = line.size();
    int i = 0;
    for (;;) {
        // One field: optional blanks, then quoted or plain text, up to the separator.
        while (i < size && line.at(i) == ' ') {
            // Only spaces are passed over, because a tab may be the separator itself, and skipping
            // it would lose an empty field.
            ++i;
        }
        QByteArray field;
        if (i < size && line.at(i) == '"') {
            field = quotedField(line, i);
            // Text between the closing quote and the separator is dropped: "a" x,b gives a and b.
            while (i < size && line.at(i) != separator) {
                ++i;
            }
        } else {
            const int start = i;
            while (i < size && line.at(i) != separator) {
                ++i;
            }
            field = line.mid(start, i - start).trimmed();
        }
        fields.append(field);
        // Tested after the append, so a trailing separator yields a last empty field: "a," gives
        // two fields, and an empty line gives one.
        if (i >= size) {
            break;
        }
        ++i; // the separator
    }
    return fields;
}

namespace {

// Whether every row splits into `count` fields.
bool rowsSplitInto(const QList<QByteArray> &rows, Delimiter delimiter, int count)
{
    // Also true when there are no rows, so a header on its own takes the first delimiter that
    // splits it.
    return std::all_of(rows.cbegin(), rows.cend(), [&](const QByteArray &row) {
        return splitFields(row, delimiter).size() == count;
    });
}

// The same, where a row may also end with the delimiter, one empty field more, as the rows of
// many loggers do whether their header does or not. A row with more fields still (a decimal
// comma, a stray field) is skipped when the log is read, so it does not make a short log's
// delimiter unknown, as long as most rows split alike and none splits into fewer fields.
bool rowsSplitAlike(const QList<QByteArray> &rows, Delimiter delimiter, int count)
{
    int alike = 0;
    for (const QByteArray &row : rows) {
        const QList<QByteArray> fields = splitFields(row, delimiter);
        if (fields.size() == count || (fields.size() == count + 1 && fields.last().isEmpty())) {
            ++alike;
        } else if (fields.size() < count) {
            return false;
        }
    }
    return alike * 2 > rows.size() || rows.isEmpty();
}

// A header that ends with the delimiter: an empty last field that no row has.
bool endsWithExtraField(const QList<QByteArray> &header, const QList<QByteArray> &firstRows,
                        Delimiter delimiter)
{
    // The header "time,cpm," has three fields and the row "1,20" two, so the last one is extra.
    // More than two are required so that at least two columns remain, and without rows nothing
    // shows that the empty field is extra.
    return header.size() > 2 && header.last().isEmpty() && !firstRows.isEmpty() &&
           rowsSplitInto(firstRows, delimiter, int(header.size()) - 1);
}

} // namespace

Delimiter detectDelimiter(const QByteArray &header, const QList<QByteArray> &firstRows)
{
    for (const Delimiter candidate :
         {Delimiter::Tab, Delimiter::Comma, Delimiter::Semicolon, Delimiter::Pipe}) {
        const QList<QByteArray> fields = splitFields(header, candidate);
        if (fields.size() < 2) {
            continue;
        }
        if (rowsSplitAlike(firstRows, candidate, int(fields.size())) ||
            endsWithExtraField(fields, firstRows, candidate)) {
            return candidate;
        }
    }
    return Delimiter::Whitespace;
}

QList<QByteArray> headerFields(const QByteArray &header, const QList<QByteArray> &firstRows,
                               Delimiter delimiter)
{
    QList<QByteArray> fields = splitFields(header, delimiter);
    // The same test as in detection, so a header accepted there for its extra field loses that
    // field here.
    if (endsWithExtraField(fields, firstRows, delimiter)) {
        fields.removeLast();
    }
    return fields;
}
