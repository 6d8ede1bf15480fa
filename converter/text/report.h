// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_REPORT_H
#define PENDRIX_REPORT_H

#include "skiplog.h"

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

// The converter's messages for the user, on standard output in UTF-8, one line at a time and
// flushed at once so that the window shows them while the conversion runs.
class Report {
public:
    explicit Report(QIODevice *device);

    // One line, whatever `text` holds: see printableText.
    void line(const QString &text);
    void error(const QString &text) { line(QStringLiteral("Error: ") + text); }
    // How many lines of a log were skipped and why, with the first few of them.
    void skipped(const SkipLog &skips);
    // A progress line, at most every half second.
    void progress(const QString &what, int percent);

private:
    QTextStream out;
    QElapsedTimer sinceProgress;
};

// "1,234,567"
QString groupedNumber(qint64 value);

#endif
