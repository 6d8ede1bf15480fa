#ifndef PENDRIX_PXREADINGS_H
#define PENDRIX_PXREADINGS_H

#include "pxlog.h"
#include "readahead.h"
#include "skiplog.h"

#include <optional>

// The readings of a PX log, parsed on a second core a few thousand ahead of their use: reading
// the PX log overlaps with reading the GPS log, and parsing its lines with placing the readings.
class PxReadings {
public:
    PxReadings(ZoneChoice zones, TimeMs timeOffset, SkipLog skips)
        : skipped(std::move(skips)), pxLog(zones, timeOffset, skipped)
    {}

    // Reads the header and starts reading the readings.
    bool open(const QString &path, QString &error);
    bool next(PxLog::Reading &reading) { return ahead->next(reading); }
    int percentRead() const { return ahead->percentRead(); }

    // Column names, time columns and numbers: what does not change while readings are read.
    const PxLog &log() const { return pxLog; }
    // Complete only once next() has returned false.
    const SkipLog &skips() const { return skipped; }

private:
    SkipLog skipped;
    PxLog pxLog;
    std::optional<ReadAhead<PxLog::Reading>> ahead;
};

#endif
