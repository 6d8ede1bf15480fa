#include "delimitedlog.h"

#include "numbertext.h"
#include "textbytes.h"
#include "timeparse.h"

namespace {

constexpr int rowsForDetection = 5;

std::optional<int> zoneComment(const QByteArray &line)
{
    QByteArray body = line.mid(1).trimmed();
    if (!body.toLower().startsWith("tz")) {
        return std::nullopt;
    }
    body = body.mid(2).trimmed();
    if (!body.startsWith('=') && !body.startsWith(':')) {
        return std::nullopt;
    }
    return parseZoneOffset(body.mid(1));
}

} // namespace

bool DelimitedLog::nextDataLine(QByteArray &line, qint64 &lineNumber)
{
    for (;;) {
        const LineReader::Result result = lines.next(line);
        if (result == LineReader::Result::End) {
            return false;
        }
        lineNumber = lines.lineNumber();
        if (lineNumber == 1) {
            removeByteOrderMark(line);
        }
        const QByteArray trimmed = line.trimmed(); // of a line too long: its start
        if (result == LineReader::Result::TooLong) {
            skips.skip(lineNumber, SkipReason::LineTooLong);
            if (!headerRead && !trimmed.startsWith('#')) {
                // The header itself: the first row must not silently take its place.
                longHeaderLine = lineNumber;
                return false;
            }
            continue;
        }
        if (trimmed.isEmpty()) {
            continue;
        }
        if (trimmed.startsWith('#')) {
            if (!headerRead) {
                if (const std::optional<int> zone = zoneComment(trimmed)) {
                    commentZone = zone;
                }
            }
            continue;
        }
        return true;
    }
}

bool DelimitedLog::readHeader()
{
    QByteArray line;
    qint64 headerLineNumber = 0;
    if (!nextDataLine(line, headerLineNumber)) {
        return false;
    }
    const QByteArray headerLine = line;
    headerRead = true;
    QList<QByteArray> firstRows;
    qint64 lineNumber = 0;
    while (lookahead.size() < rowsForDetection && nextDataLine(line, lineNumber)) {
        lookahead.append({line, lineNumber});
        firstRows.append(line);
    }
    separator = detectDelimiter(headerLine, firstRows);
    header = headerFields(headerLine, firstRows, separator);
    return true;
}

bool DelimitedLog::nextRow(Row &row)
{
    QByteArray line;
    if (!lookahead.isEmpty()) {
        const auto [text, number] = lookahead.takeFirst();
        line = text;
        row.lineNumber = number;
    } else if (!nextDataLine(line, row.lineNumber)) {
        return false;
    }
    row.fields = splitFields(line, separator);
    return true;
}

int DelimitedLog::columnNamed(const QByteArray &name) const
{
    for (int i = 0; i < header.size(); ++i) {
        if (header[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

TimeColumns DelimitedLog::timeColumns() const
{
    const int date = columnNamed("date");
    const int time = columnNamed("time");
    if (date >= 0 && time >= 0) {
        return {date, time};
    }
    for (const char *name : {"time", "timestamp", "datetime", "date_time", "utc", "epoch"}) {
        const int column = columnNamed(name);
        if (column >= 0) {
            return {column, -1};
        }
    }
    return {0, -1};
}

QByteArray DelimitedLog::timeText(const Row &row, const TimeColumns &columns) const
{
    QByteArray text = row.fields.value(columns.first);
    if (columns.second >= 0) {
        text += ' ';
        text += row.fields.value(columns.second);
    }
    return text;
}

std::optional<double> DelimitedLog::number(const QByteArray &field) const
{
    if (field.isEmpty()) {
        return std::nullopt;
    }
    QByteArray text = field;
    if (separator == Delimiter::Semicolon) {
        text.replace(',', '.');
    }
    return parseDecimal({text.constData(), std::size_t(text.size())});
}
