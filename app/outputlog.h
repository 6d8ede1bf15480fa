// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_OUTPUTLOG_H
#define PENDRIX_OUTPUTLOG_H

#include <QString>
#include <QStringView>
#include <QVector>

// The converter's report as lines, the way a terminal would show it: LF and CR LF end a line, a
// bare CR starts the current line over, a very long line is cut into several, and only the most
// recent lines are kept. Every line ever
// completed has a serial number, so a reader can tell which lines it has already taken.
class OutputLog {
public:
    explicit OutputLog(int lineLimit);

    // Longer lines go on over as many lines as they take: megabytes without a line end would
    // otherwise make one line that the pane lays out anew at each change, and the kept lines
    // could hold any amount of text. Longer than any line the converter means to write.
    static constexpr int longestLine = 512;

    // Decoded text, in any pieces; a line or a CR LF may be split between two calls.
    void append(QStringView text);
    // Ends the current line if it holds anything, so that what follows starts on a line of its own.
    void endLine();
    // Counts `count` lines as passed without their text and forgets everything kept so far: for
    // lines that at least `lineLimit` newer lines are known to follow.
    void skipLines(qint64 count);

    int lineLimit() const { return static_cast<int>(ring.size()); }
    // Serial of the oldest complete line still kept.
    qint64 firstLine() const { return first; }
    // One past the serial of the newest complete line.
    qint64 endOfLines() const { return end; }
    const QString &line(qint64 serial) const { return ring[int(serial % ring.size())]; }
    // The line still being written; empty when the last line has ended.
    const QString &currentLine() const { return current; }

private:
    // Adds text without line ends to the current line, which it ends where it grows too long.
    void addToLine(const QChar *text, qsizetype size);
    void completeLine();

    QVector<QString> ring;
    qint64 first = 0;
    qint64 end = 0;
    QString current;
    // A CR was the last character: the next one decides between a line end (LF) and a new start.
    bool afterCarriageReturn = false;
};

#endif
