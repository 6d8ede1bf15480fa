// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PATHTEXT_H
#define PENDRIX_PATHTEXT_H

#include <QString>

// On Linux a path is any string of bytes, UTF-8 or not. Qt turns paths into QString and back
// through the locale's codec, which replaces bytes that are not UTF-8 and so would open (or
// write) another file than the one given. After this call, such a byte stands in a QString as
// the lone surrogate U+DC80 + (byte − 0x80) and turns back into the same byte, so that
// QFile::decodeName and QFile::encodeName round-trip every path. Call it once, after the
// application object is made and before any path is decoded. Elsewhere it changes nothing.
void useByteExactPaths();

// Text for a report line that shows what it holds and stays one line: control characters as
// \n, \t, \r or \xNN, line separators as \uNNNN, and a path's bytes that are not UTF-8 as
// \xNN (a path such as "px\nError: x.txt" must not start a line of its own).
QString printableText(const QString &text);

#endif
