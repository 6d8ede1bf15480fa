// libFuzzer target: arbitrary bytes as a delimited-text log (header and its names made unique,
// rows, times, numbers).
#include "delimitedlog.h"
#include "linereader.h"
#include "pxlog.h"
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
    LineReader lines(buffer, 4096, 1024);
    SkipLog skips(QStringLiteral("fuzz.txt"));
    DelimitedLog log(lines, skips);
    if (!log.readHeader()) {
        return 0;
    }
    const QStringList names = uniqueColumnNames(log.columns());
    if (QSet<QString>(names.cbegin(), names.cend()).size() != names.size()) {
        __builtin_trap();
    }
    const TimeColumns time = log.timeColumns();
    const int zone = log.zoneFromComment().value_or(0);
    DelimitedLog::Row row;
    while (log.nextRow(row)) {
        if (const std::optional<TimeMs> t = parseTimestamp(log.timeText(row, time), zone)) {
            formatIsoUtc(*t);
        }
        for (const QByteArray &field : row.fields) {
            log.number(field);
        }
    }
    return 0;
}
