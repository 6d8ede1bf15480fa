#ifndef PENDRIX_NMEA_H
#define PENDRIX_NMEA_H

#include "skiplog.h"
#include "track.h"

#include <QByteArray>
#include <optional>
#include <vector>

// True when the line carries an NMEA 0183 sentence ("$" talker and type, then a comma).
bool looksLikeNmea(const char *data, int size);
inline bool looksLikeNmea(const QByteArray &line)
{
    return looksLikeNmea(line.constData(), line.size());
}

// Builds fixes from NMEA 0183 lines into a track. RMC, GGA, GLL and ZDA of any talker count;
// sentences of one epoch (the same time of day) merge into one fix. Dates come from RMC and
// ZDA, carry forward over midnight, and date back the fixes that came before the first one.
class NmeaTrackBuilder {
public:
    NmeaTrackBuilder(SkipLog &skips, Track &track) : skips(skips), track(track) {}

    void addLine(const char *data, int size, qint64 lineNumber);
    void addLine(const QByteArray &line, qint64 lineNumber)
    {
        addLine(line.constData(), line.size(), lineNumber);
    }

    // Ends the log and settles the fixes' dates. `fallbackDay` (days since 1970) dates a log
    // that never carries a date; without it such a log gives false.
    bool finish(std::optional<qint64> fallbackDay);

private:
    struct Field {
        const char *data = nullptr;
        int size = 0;
        bool isEmpty() const { return size == 0; }
        bool is(const char *text) const;
    };
    struct Epoch {
        int timeOfDayMs = -1;
        bool hasPosition = false;
        double latitude = 0;
        double longitude = 0;
        double altitude = std::nan("");
        std::optional<qint64> day;
    };
    // Fixes from `firstFix` on are dated as baseDay + their day index.
    struct Segment {
        std::size_t firstFix;
        std::optional<qint64> baseDay;
    };
    static constexpr int maxFields = 32;

    void addSentence(const Field *fields, int count, qint64 lineNumber);
    void flushEpoch();
    Epoch &epochAt(int timeOfDayMs);

    SkipLog &skips;
    Track &track;
    Epoch current;
    int previousTimeOfDayMs = -1;
    qint64 dayIndex = 0;
    std::vector<Segment> segments;
};

#endif
