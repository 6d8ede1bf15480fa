#include "skiplog.h"

template <typename Example> void SkipLog::record(const QString &reason, const Example &example)
{
    ++count;
    ++byReason[reason];
    if (kept.size() < examplesKept) {
        kept.append(example());
    }
}

void SkipLog::skip(qint64 lineNumber, const QString &reason)
{
    record(reason,
           [&] { return QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNumber).arg(reason); });
}

void SkipLog::skipAtByte(qint64 offset, const QString &reason)
{
    record(reason,
           [&] { return QStringLiteral("%1, byte %2: %3").arg(fileName).arg(offset).arg(reason); });
}

void SkipLog::skipCounted(const QString &reason, qint64 times)
{
    if (times > 0) {
        count += times;
        byReason[reason] += times;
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
    return QStringLiteral("%1 %2 skipped: %3")
        .arg(count)
        .arg(count == 1 ? (countsLines ? QStringLiteral("line") : QStringLiteral("item"))
                        : (countsLines ? QStringLiteral("lines") : QStringLiteral("items")),
             parts.join(QStringLiteral(", ")));
}
