/*
 * Splits a line of a table into fields and finds out which delimiter a table uses. splitFields has
 * two ways: runs of blanks go to splitOnRuns, where empty fields cannot occur unless quoted, while
 * a single separator character keeps empty fields. Both read quoted text through quotedField,
 * which moves the shared position past the closing quote. detectDelimiter tries the separators by
 * splitting the header and some rows with splitFields itself, so quoted separators do not mislead
 * it.
 */
#include "delimitedtext.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The field that starts with a double quote at `i`; a doubled quote inside stands for one.
// Leaves `i` after the closing quote.
QByteArray quotedField(const QByteArray &line, int &i)
{
    QByteArray field;
    const int size = line.size();
    ++i;
    // The text "a""b" in quotes gives a"b. Without a closing quote the field runs to the end of
    // the line.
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
    case Delimiter::Whitespace:
        break;
    }
    return ' ';
}

} // namespace

// An empty line gives one empty field, and "a,,b" gives three.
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
            ++i;
        }
        QByteArray field;
        if (i < size && line.at(i) == '"') {
            field = quotedField(line, i);
            // Text between the closing quote and the separator is dropped.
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
        if (i >= size) {
            break;
        }
        // After a separator at the end of the line the loop runs once more and adds an empty
        // field, so "a," has two fields.
        ++i; // the separator
    }
    return fields;
}

// Takes the first candidate that splits the header into two or more fields and every row into as
// many. With the header "a;b" and the row "1,5;2,5", the comma fails on the header and the
// semicolon fits with two. Without rows the header alone decides.
Delimiter detectDelimiter(const QByteArray &header, const QList<QByteArray> &firstRows)
{
    for (const Delimiter candidate :
         {Delimiter::Tab, Delimiter::Comma, Delimiter::Semicolon, Delimiter::Pipe}) {
        const int count = splitFields(header, candidate).size();
        if (count < 2) {
            continue;
        }
        bool consistent = true;
        for (const QByteArray &row : firstRows) {
            if (splitFields(row, candidate).size() != count) {
                consistent = false;
                break;
            }
        }
        if (consistent) {
            return candidate;
        }
    }
    return Delimiter::Whitespace;
}
