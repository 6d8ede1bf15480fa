// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a delimited-text log (directives, header and its names
// made unique, rows, times, numbers), and a second pass after a rewind that must see the same
// rows. Read in the encoding its start shows, as the PX log is: UTF-16 and Windows-1252 are
// decoded on the way, the way back included.
#include "delimitedlog.h"
#include "linereader.h"
#include "pxlog.h"
#include "textencoding.h"
#include "timeparse.h"

#include <QBuffer>
#include <QSet>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader lines(buffer, guessedEncoding(bytes.left(64 * 1024)), 4096, 1024);
    SkipLog skips(QStringLiteral("fuzz.txt"));
    DelimitedLog log(lines, skips);
    const auto onDirective = [](const CommentDirective &directive) {
        if (directive.name.isEmpty() || directive.lineNumber < 1) {
            __builtin_trap();
        }
    };
    if (!log.readHeader(onDirective)) {
        return 0;
    }
    const QStringList names = uniqueColumnNames(log.columns());
    if (QSet<QString>(names.cbegin(), names.cend()).size() != names.size()) {
        __builtin_trap();
    }
    const TimeColumns time = log.timeColumns();
    LocalTimes zone(log.zoneFromComment().value_or(DataZone::utc()));
    QList<DelimitedLog::Row> firstPass;
    DelimitedLog::Row row;
    while (log.nextRow(row)) {
        if (const std::optional<TimeMs> t = parseTimestamp(log.timeText(row, time), zone)) {
            formatIsoUtc(*t);
        }
        for (const QByteArray &field : row.fields) {
            log.number(field);
        }
        firstPass.append(row);
    }
    const qint64 skipped = skips.total();
    if (!log.rewind()) {
        __builtin_trap();
    }
    for (const DelimitedLog::Row &first : firstPass) {
        if (!log.nextRow(row) || row.lineNumber != first.lineNumber || row.fields != first.fields) {
            __builtin_trap();
        }
    }
    if (log.nextRow(row) || skips.total() != skipped) {
        __builtin_trap();
    }
    return 0;
}
