// SPDX-License-Identifier: GPL-3.0-or-later

#include "outputlog.h"

#include <algorithm>

namespace {

// Characters that the pane's document would take for a paragraph break, or a NUL byte: each is
// shown as a replacement character so that one line of output stays one line in the pane.
bool needsReplacement(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0 || code == 0x2029 || code == 0xFDD0 || code == 0xFDD1;
}

} // namespace

OutputLog::OutputLog(int lineLimit) : ring(std::max(lineLimit, 1)) {}

void OutputLog::append(QStringView text)
{
    const QChar *const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0; // first character not yet added to the current line
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && !needsReplacement(c)) {
            if (afterCarriageReturn) {
                // What follows a bare CR replaces the line, as a progress counter expects. The line
                // keeps its memory: a counter may rewrite it millions of times.
                afterCarriageReturn = false;
                current.truncate(0);
            }
            continue;
        }
        addToLine(data + start, i - start);
        start = i + 1;
        if (c == QLatin1Char('\n')) {
            afterCarriageReturn = false;
            completeLine();
        } else if (c == QLatin1Char('\r')) {
            afterCarriageReturn = true;
        } else {
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                current.truncate(0);
            }
            const QChar replacement(QChar::ReplacementCharacter);
            addToLine(&replacement, 1);
        }
    }
    addToLine(data + start, size - start);
}

// A character of two UTF-16 units stays whole on one line.
void OutputLog::addToLine(const QChar *text, qsizetype size)
{
    while (current.size() + size > longestLine) {
        qsizetype room = longestLine - current.size();
        if (room > 0 && text[room - 1].isHighSurrogate()) {
            --room;
        }
        current.append(text, int(room));
        completeLine();
        text += room;
        size -= room;
    }
    current.append(text, int(size));
}

void OutputLog::endLine()
{
    afterCarriageReturn = false;
    if (!current.isEmpty()) {
        completeLine();
    }
}

void OutputLog::skipLines(qint64 count)
{
    std::fill(ring.begin(), ring.end(), QString());
    current.clear();
    afterCarriageReturn = false;
    end += count;
    first = end;
}

void OutputLog::completeLine()
{
    QString &slot = ring[int(end % ring.size())];
    slot.swap(current);
    current.clear();
    ++end;
    first = std::max(first, end - ring.size());
}
