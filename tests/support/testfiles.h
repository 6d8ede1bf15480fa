// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_TESTFILES_H
#define PENDRIX_TESTS_TESTFILES_H

#include <QByteArray>
#include <QString>

// Scratch files of the tests. False when the file cannot be written in full.
bool writeFile(const QString &path, const QByteArray &bytes);
// Empty when the file cannot be read.
QByteArray readFile(const QString &path);
// `text` as a spreadsheet's "Unicode Text" writes it: UTF-16 after its byte order mark, in
// either byte order.
QByteArray utf16WithByteOrderMark(const QString &text, bool bigEndian = false);

#endif
