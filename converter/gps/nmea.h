// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_NMEA_H
#define PENDRIX_NMEA_H

#include "gpsformat.h"
#include "skiplog.h"
#include "track.h"

#include <QByteArray>
#include <optional>
#include <vector>

// NMEA 0183 text: a sentence ("$GPRMC,…") among the first lines.
extern const GpsFormat nmeaFormat;

// The error for NMEA times of day that nothing dates, alone or between binary frames.
QString nmeaWithoutDateError(const GpsLogOptions &options);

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
    // The fields of one sentence, its address first; those past its end read as empty.
    struct Sentence {
        const Field *fields;
        int count;
        Field operator[](int index) const { return index < count ? fields[index] : Field(); }
    };
    enum class SentenceType { Rmc, Gga, Gll, Zda };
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
    void addDate(const Sentence &zda, int timeOfDayMs, qint64 lineNumber);
    void addFix(SentenceType type, const Sentence &sentence, int timeOfDayMs, qint64 lineNumber);
    static std::optional<SentenceType> typeOf(const Field &address);
    static std::optional<SkipReason> withoutFix(SentenceType type, const Sentence &sentence);
    static std::optional<double> coordinate(const Field &value, const Field &side, int degreeDigits,
                                            char positive, char negative);
    static std::optional<qint64> rmcDay(const Field &date);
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
