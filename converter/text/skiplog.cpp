// SPDX-License-Identifier: GPL-3.0-or-later

#include "skiplog.h"

#include <algorithm>
#include <utility>
#include <vector>

// Every skip is counted in total and by reason, and the first few are also kept as worded
// examples. The skip methods that know a place hand record() a function that words the example;
// record() calls it only while there is room, so further skips cost no more than counting.
// skipCounted() adds to the same counts but leaves no example. summary() turns the counts into one
// sentence.
template <typename Example> void SkipLog::record(SkipReason reason, const Example &example)
{
    ++count;
    ++byReason[reason];
    if (kept.size() < examplesKept) {
        kept.append(example());
    }
}

void SkipLog::skip(qint64 lineNumber, SkipReason reason)
{
    record(reason, [&] {
        return QStringLiteral("%1:%2: %3")
            .arg(fileName)
            .arg(lineNumber)
            .arg(skipReasonText(reason));
    });
}

void SkipLog::skip(qint64 lineNumber, SkipReason reason, const QByteArray &value)
{
    // Enough to tell the value by, not a whole line of a log that is no log.
    constexpr int longestQuoted = 40;
    record(reason, [&] {
        QString quoted = QString::fromUtf8(value.trimmed());
        if (quoted.size() > longestQuoted) {
            // 39 characters and the ellipsis, so the quoted text is never longer than 40.
            quoted = quoted.left(longestQuoted - 1) + QChar(0x2026);
        }
        // The value goes in with the last arg() call, so a "%1" inside it is not taken for a place
        // to fill.
        return QStringLiteral("%1:%2: %3: \"%4\"")
            .arg(fileName)
            .arg(lineNumber)
            .arg(skipReasonText(reason), quoted);
    });
}

void SkipLog::skipAtByte(qint64 offset, SkipReason reason)
{
    record(reason, [&] {
        return QStringLiteral("%1, byte %2: %3")
            .arg(fileName)
            .arg(offset)
            .arg(skipReasonText(reason));
    });
}

void SkipLog::skipCounted(SkipReason reason, qint64 times)
{
    // A zero would add an entry for the reason, and summary() would then list it as "0 ...".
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
    // In the order of their words, so that the summary reads the same whatever the codes.
    std::vector<std::pair<QString, qint64>> worded;
    for (const auto &[reason, times] : byReason) {
        worded.emplace_back(skipReasonText(reason), times);
    }
    std::sort(worded.begin(), worded.end());
    QStringList parts;
    for (const auto &[words, times] : worded) {
        parts.append(QStringLiteral("%1 %2").arg(times).arg(words));
    }
    return QStringLiteral("%1 %2 skipped: %3")
        .arg(count)
        .arg(count == 1 ? (countsLines ? QStringLiteral("line") : QStringLiteral("item"))
                        : (countsLines ? QStringLiteral("lines") : QStringLiteral("items")),
             parts.join(QStringLiteral(", ")));
}
