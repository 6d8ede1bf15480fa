#ifndef PENDRIX_GPSFORMAT_H
#define PENDRIX_GPSFORMAT_H

// One GPS log format behind one small interface.
//
// gpslog.cpp opens the GPS log once, reads its first bytes (GpsSource::start(), up to 64 KiB)
// and offers them to the formats of its reader table, in order; the first one that recognises
// them reads the whole file from the same open file. To add a format:
//
//   1. Write myformat.h/.cpp with one `extern const GpsFormat myFormat;` that gives
//      - recognize(start): what the report shows of this file ("Reading the GPS log …
//        (GPX 1.1)"), or an empty string when the bytes are not of this format. Judge the
//        content only, never the file name.
//      - read(source, track): appends the fixes to `track` (Fix::at; set Fix::startsSegment
//        where the log itself breaks the track) in any order (gpslog sorts and merges them
//        afterwards through Track::finish()), passes over what it cannot use through
//        source.skip() or source.skipAtByte() with a SkipReason (text/skipreasons.h: a new
//        reason is a code there and its words in skipReasonText()), calls source.progress()
//        every few thousand fixes, and returns a GpsReadResult.
//      - content: Binary formats are offered every file; Text formats only files without NUL
//        bytes in their first 64 KiB.
//      - skipsLines: whether source.skip() counts lines of text or items (points, records).
//   2. Add a row to the reader table in gpslog.cpp: the format's name as the user reads it,
//      the format, and its place in the list the user reads. Its place in the table is the
//      order it is tried in (the more particular formats first). The unknown-format error and
//      --help list the names from the table; add the name as a row of the table of formats in
//      docs/converter.md (tst_converter compares the two). Add the files to
//      converter/gps/CMakeLists.txt.
//
// What the user reads is worded outside the readers: gpslog.cpp words the report's lines and
// the errors from the result's status and counts, and text/skipreasons.cpp the skip reasons.
// The one exception is GpsReadResult::damage, a few words on what is damaged that the reader
// knows best (Qt's XML error, the FIT file's checksum), which gpslog.cpp puts into its message.
// A reader keeps the work per fix free of heap allocation, and its memory free of the file's
// size: it reads the file in pieces (a line at a time, or through a ByteWindow), never the
// whole file at once.

#include "skiplog.h"
#include "track.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>

struct GpsLogOptions {
    // Days since 1970 for NMEA logs that never carry a date.
    std::optional<qint64> fallbackDay;
    // Zone of times without one in a delimited-text GPS log, in minutes east of UTC, when the
    // log has no "# tz=" line of its own.
    int defaultZoneMinutes = 0;
    // A zone given on the command line, which wins over the log's own "# tz=" line.
    std::optional<int> commandLineZoneMinutes;
    // How the user gives the day of an NMEA log that carries none, for the message that asks
    // for it: the settings are worded where they are defined, above the readers.
    QString dateAdvice;
};

// The open GPS log as a reader sees it, with the ways back to the report.
class GpsSource {
public:
    GpsSource(QFile &file, QByteArray start, const GpsLogOptions &options, SkipLog &skips,
              std::function<void(int)> progress)
        : openFile(file), startBytes(std::move(start)), logOptions(options), skips(skips),
          reportProgress(std::move(progress))
    {}

    // Open for reading and at its start.
    QFile &file() { return openFile; }
    qint64 size() const { return openFile.size(); }
    // The first bytes, as recognize() saw them.
    const QByteArray &start() const { return startBytes; }
    const GpsLogOptions &options() const { return logOptions; }

    void skip(qint64 lineNumber, SkipReason reason) { skips.skip(lineNumber, reason); }
    void skipAtByte(qint64 offset, SkipReason reason) { skips.skipAtByte(offset, reason); }
    // For parts that count their skips themselves.
    SkipLog &skipLog() { return skips; }
    // Share of the file read so far, in percent; shown at most twice a second.
    void progress(int percent) { reportProgress(percent); }
    void progressAt(qint64 bytesRead)
    {
        reportProgress(size() > 0 ? int(bytesRead * 100 / size()) : 100);
    }

private:
    QFile &openFile;
    QByteArray startBytes;
    const GpsLogOptions &logOptions;
    SkipLog &skips;
    std::function<void(int)> reportProgress;
};

// How a reader ended. The fixes it added stay in the track whatever the status.
struct GpsReadResult {
    enum class Status {
        Read,              // read to its end
        Damaged,           // ends in damage at `damagedAt`; the fixes before it count
        NoDate,            // NMEA times of day only, and no --date
        NoHeader,          // delimited text without a header line
        NoPositionColumns, // delimited text whose header names no latitude and longitude
        NotAnArchive,      // starts as a zip archive but cannot be read as one
        NoKmlInArchive,    // a zip archive without a KML document
        // FIT records timed only by the device's own clock, with nothing that dates them; the
        // count is in `undatable`.
        DeviceTimeOnly,
        NoTimeColumn, // a table none of whose columns can be the time; `columns` holds its header
        // The limits of what is read (xmlguard.h, kmzreader.h), at line `damagedAt`.
        XmlTokenTooLong, // one text, comment, tag or declaration longer than longestXmlToken
        XmlTooDeep,      // elements nested deeper than deepestXmlNesting
        // The KML document in a KMZ, `entry`:
        EntryTooLarge,  // inflates to more than largestKmzEntry
        EntryEncrypted, // is encrypted
        EntryMethod,    // is compressed with a method that is not read (`damagedAt`)
        EntryChecksum,  // does not match its CRC
    };
    Status status = Status::Read;
    // For Damaged: what is wrong, in a few words (for example Qt's XML error), and where: a
    // line number, or a byte offset when `damagedAtByte`.
    QString damage;
    qint64 damagedAt = 0;
    bool damagedAtByte = false;
    // Bytes that belong to no sentence or frame (logs mixing binary frames and text).
    qint64 skippedBytes = 0;
    qint64 undatable = 0;
    // For tables: the header, and the columns read for time (one, or a date and a time),
    // latitude, longitude and altitude (empty when none), in the file's own words.
    QStringList columns;
    QStringList timeColumns;
    // "seconds" or "milliseconds" for epoch numbers; empty for dates and times as text.
    QString epochUnit;
    QString latitudeColumn;
    QString longitudeColumn;
    QString altitudeColumn;
    // The name of the KML document inside a KMZ, for the messages about it.
    QString entry;
    // KML lines (LineString) whose points have no time each, which cannot be used.
    qint64 linesWithoutTimes = 0;

    static GpsReadResult stopped(Status status, qint64 where)
    {
        GpsReadResult result;
        result.status = status;
        result.damagedAt = where;
        return result;
    }
    static GpsReadResult damaged(const QString &what, qint64 where, bool atByte = false)
    {
        GpsReadResult result;
        result.status = Status::Damaged;
        result.damage = what;
        result.damagedAt = where;
        result.damagedAtByte = atByte;
        return result;
    }
};

struct GpsFormat {
    enum class Content { Binary, Text };
    Content content;
    // Whether the skip counts are of lines of text, or of items (points, records, frames).
    bool skipsLines;
    QString (*recognize)(const QByteArray &start);
    GpsReadResult (*read)(GpsSource &source, Track &track);
};

#endif
