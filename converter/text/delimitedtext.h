// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_DELIMITEDTEXT_H
#define PENDRIX_DELIMITEDTEXT_H

#include <QByteArray>
#include <QList>

enum class Delimiter { Tab, Comma, Semicolon, Pipe, Whitespace };

// Splits one line into fields. Double quotes group a field (a doubled quote inside stands for
// one quote); white space around fields is trimmed. Whitespace splits at runs of blanks.
QList<QByteArray> splitFields(const QByteArray &line, Delimiter delimiter);

// The delimiter that splits the header and the first rows into the same number of fields,
// more than one: tab, comma, semicolon or "|", tried in that order; else runs of white space.
// A header that ends with the delimiter, one empty field more than every row (as some loggers
// export their tables), counts as splitting alike, and so do rows that end with it.
Delimiter detectDelimiter(const QByteArray &header, const QList<QByteArray> &firstRows);

// The header's column names: its fields, without an empty last one when the rows have one field
// fewer (the header ends with the delimiter).
QList<QByteArray> headerFields(const QByteArray &header, const QList<QByteArray> &firstRows,
                               Delimiter delimiter);

#endif
