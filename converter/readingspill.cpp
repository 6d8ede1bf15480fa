// SPDX-License-Identifier: GPL-3.0-or-later

#include "readingspill.h"

#include <cstring>

namespace {

// Large enough that the file is written and read in few calls.
constexpr std::size_t bufferSize = 1 << 18;

} // namespace

bool ReadingSpill::open(int columns)
{
    // Fixes the record size for writing and reading alike: one TimeMs and then `width` doubles,
    // with nothing between records.
    width = columns;
    buffer.resize(bufferSize);
    at = held = 0;
    written = 0;
    broken = !file.open();
    return !broken;
}

// `values` must hold at least `width` numbers. A failed write is not reported here: it sets
// `broken`, later calls do nothing, and rewind() returns false.
void ReadingSpill::add(TimeMs time, const std::vector<double> &values)
{
    const std::size_t record = sizeof(TimeMs) + sizeof(double) * std::size_t(width);
    if (broken || (held + record > buffer.size() && !flush())) {
        return;
    }
    // Only a record wider than the whole buffer gets here, and the flush above has just emptied
    // the buffer, so growing it makes room for that one record.
    if (record > buffer.size()) {
        buffer.resize(record);
    }
    std::memcpy(buffer.data() + held, &time, sizeof time);
    if (width > 0) {
        std::memcpy(buffer.data() + held + sizeof time, values.data(),
                    sizeof(double) * std::size_t(width));
    }
    held += record;
}

bool ReadingSpill::flush()
{
    if (held > 0 && file.write(buffer.data(), qint64(held)) != qint64(held)) {
        broken = true;
    }
    written += qint64(held);
    held = 0;
    return !broken;
}

bool ReadingSpill::rewind()
{
    // The order matters: our buffer goes to the file, then the file's own buffer is written out,
    // and only then does the position move to the start.
    if (!flush() || !file.flush() || !file.seek(0)) {
        broken = true;
        return false;
    }
    at = held = 0;
    return true;
}

bool ReadingSpill::next(TimeMs &time, std::vector<double> &values)
{
    const std::size_t record = sizeof(TimeMs) + sizeof(double) * std::size_t(width);
    if (broken) {
        return false;
    }
    // Records may straddle two reads: with 24-byte records, 262144 bytes hold 10922 of them and 16
    // bytes of the next, which are moved to the front before the rest is read in behind them.
    if (held - at < record) {
        // The part of a record left at the end of the buffer goes to its start.
        std::memmove(buffer.data(), buffer.data() + at, held - at);
        held -= at;
        at = 0;
        const qint64 read = file.read(buffer.data() + held, qint64(buffer.size() - held));
        if (read < 0) {
            broken = true;
            return false;
        }
        held += std::size_t(read);
        // Too few bytes for a record means the end of the data; `broken` stays false, which tells
        // this from a read error.
        if (held < record) {
            return false;
        }
    }
    values.resize(std::size_t(width));
    std::memcpy(&time, buffer.data() + at, sizeof time);
    if (width > 0) {
        std::memcpy(values.data(), buffer.data() + at + sizeof time,
                    sizeof(double) * std::size_t(width));
    }
    at += record;
    return true;
}
