// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SKIPLOG_H
#define PENDRIX_SKIPLOG_H

#include "skipreasons.h"

#include <QString>
#include <QStringList>
#include <map>

// Lines of a log that were passed over, counted by reason, with the first few kept as
// "file:line: reason" so the user can look them up. Readers give the reason as a code; it is
// worded here, when the report is written.
class SkipLog {
public:
    explicit SkipLog(QString fileName, int examplesKept = 5)
        : fileName(std::move(fileName)), examplesKept(examplesKept)
    {}

    void skip(qint64 lineNumber, SkipReason reason);
    // With the value that could not be read, quoted ("file:3: time not understood: "…"").
    void skip(qint64 lineNumber, SkipReason reason, const QByteArray &value);
    // For binary logs, whose places are byte offsets ("file, byte 1234: reason").
    void skipAtByte(qint64 offset, SkipReason reason);
    // Items a reader only counted, without a place to show.
    void skipCounted(SkipReason reason, qint64 times);

    // What was skipped are lines of text (the default), or items of a structured log.
    void setCountsLines(bool lines) { countsLines = lines; }

    qint64 total() const { return count; }
    qint64 skippedFor(SkipReason reason) const
    {
        const auto found = byReason.find(reason);
        return found != byReason.end() ? found->second : 0;
    }
    // "12 lines skipped: 10 invalid fix, 2 checksum mismatch"; empty when none were.
    QString summary() const;
    const QStringList &examples() const { return kept; }

private:
    template <typename Example> void record(SkipReason reason, const Example &example);

    QString fileName;
    int examplesKept;
    bool countsLines = true;
    qint64 count = 0;
    std::map<SkipReason, qint64> byReason;
    QStringList kept;
};

#endif
