// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PATHLINEFORMAT_H
#define PENDRIX_PATHLINEFORMAT_H

#include <QByteArray>
#include <QString>
#include <optional>

// One line of path.ini: KEY=VALUE ended by a line feed.
struct PathLine {
    QString key;
    QString value;
};

// Reads one line as the file holds it (line end included). Returns nothing for a line without
// "=". The key is the text before the first "=", the value all after it, both trimmed.
std::optional<PathLine> parsePathLine(const QByteArray &bytes);

// The bytes of one line: Latin-1 where that reads back unchanged, otherwise UTF-8.
QByteArray encodePathLine(const PathLine &line);

#endif
