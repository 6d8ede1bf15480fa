// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TEXTBYTES_H
#define PENDRIX_TEXTBYTES_H

#include <QByteArray>
#include <string_view>

// The bytes of text as the readers look at them, before any decoding.

// The blanks between and around values: spaces, tabs and the line ends (what XML calls white
// space; lines of text have lost their line ends before they are split).
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `text` without the blanks before and after it.
constexpr std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The UTF-8 byte order mark that some editors write before the first line of a text.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

inline bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith(utf8ByteOrderMark.data());
}

// The first line of a text without its byte order mark, if it has one.
inline void removeByteOrderMark(QByteArray &firstLine)
{
    if (startsWithByteOrderMark(firstLine)) {
        firstLine.remove(0, int(utf8ByteOrderMark.size()));
    }
}

#endif
