// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_READINGSPILL_H
#define PENDRIX_READINGSPILL_H

#include "timeparse.h"

#include <QTemporaryFile>
#include <vector>

// The time and the numbers of each placed reading, put aside in a temporary file on the first
// pass over the PX log and read back once after it. What needs each reading's band (the time
// in each band, the time above an alarm level) is known only once the first pass has given
// the bands; this keeps memory the same for any length of log and needs no third pass.
// A value that is no number is NaN.
class ReadingSpill {
public:
    // `columns` values follow each time. False when no temporary file can be made.
    bool open(int columns);
    int columns() const { return width; }
    void add(TimeMs time, const std::vector<double> &values);
    // Ends the writing and goes back to the first record. False when the file failed.
    bool rewind();
    // The next record; false after the last one or when the file fails (then failed() says so).
    bool next(TimeMs &time, std::vector<double> &values);
    bool failed() const { return broken; }
    QString errorString() const { return file.errorString(); }
    qint64 bytes() const { return written; }

private:
    bool flush();

    QTemporaryFile file;
    int width = 0;
    std::vector<char> buffer;
    std::size_t at = 0;   // where the next record is read from the buffer
    std::size_t held = 0; // bytes of the buffer filled
    qint64 written = 0;
    bool broken = false;
};

#endif
