/*
 * Counts skipped lines in total and by reason, and keeps the first few as examples with file and
 * line. summary() makes one sentence of the counts.
 */
#include "skiplog.h"

void SkipLog::skip(qint64 lineNumber, const QString &reason)
{
    ++count;
    ++byReason[reason];
    if (kept.size() < examplesKept) {
        kept.append(QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNumber).arg(reason));
    }
}

QString SkipLog::summary() const
{
    if (count == 0) {
        return {};
    }
    QStringList parts;
    for (const auto &[reason, times] : byReason) {
        parts.append(QStringLiteral("%1 %2").arg(times).arg(reason));
    }
    // For example "3 lines skipped: 2 reason, 1 other".
    return QStringLiteral("%1 %2 skipped: %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             parts.join(QStringLiteral(", ")));
}
