#ifndef PENDRIX_NMEA_H
#define PENDRIX_NMEA_H

#include "skiplog.h"
#include "track.h"

#include <QByteArray>
#include <optional>
#include <vector>

// True when the line carries an NMEA 0183 sentence ("$" talker and type, then a comma).
bool looksLikeNmea(const QByteArray &line);

// Builds fixes from NMEA 0183 lines. RMC, GGA, GLL and ZDA of any talker count; sentences of
// one epoch (the same time of day) merge into one fix. Dates come from RMC and ZDA, carry
// forward over midnight, and date back the fixes that came before the first one.
class NmeaTrackBuilder {
public:
    explicit NmeaTrackBuilder(SkipLog &skips) : skips(skips) {}

    void addLine(const QByteArray &line, qint64 lineNumber);

    // Ends the log and adds its fixes to `track`. `fallbackDay` (days since 1970) dates a log
    // that never carries a date; without it such a log gives false.
    bool finish(std::optional<qint64> fallbackDay, Track &track);

    bool sawDate() const { return !segments.empty() && segments.front().baseDay.has_value(); }
    qint64 sentencesUsed() const { return used; }

private:
    struct Epoch {
        int timeOfDayMs = -1;
        bool hasPosition = false;
        double latitude = 0;
        double longitude = 0;
        double altitude = std::nan("");
        std::optional<qint64> day;
    };
    struct PendingFix {
        qint64 dayIndex;
        int timeOfDayMs;
        double latitude;
        double longitude;
        double altitude;
    };
    // Fixes from `firstFix` on are dated as baseDay + their day index.
    struct Segment {
        std::size_t firstFix;
        std::optional<qint64> baseDay;
    };

    void addSentence(const QList<QByteArray> &fields, qint64 lineNumber);
    void flushEpoch();
    Epoch &epochAt(int timeOfDayMs);

    SkipLog &skips;
    Epoch current;
    int previousTimeOfDayMs = -1;
    qint64 dayIndex = 0;
    std::vector<PendingFix> fixes;
    std::vector<Segment> segments;
    qint64 used = 0;
};

#endif
