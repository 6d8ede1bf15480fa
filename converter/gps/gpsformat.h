// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GPSFORMAT_H
#define PENDRIX_GPSFORMAT_H

// One GPS log format behind one small interface.
//
// gpslog.cpp opens the GPS log once, reads its first bytes (GpsSource::start(), up to 64 KiB)
// and offers them to the formats of its reader table; the first one that recognises them reads
// the whole file from the same open file.
//
// A format words its own failures. Its reader returns how it ended: read to the end, damaged
// at a place (the fixes before it are used), or failed with the whole message the user reads,
// as a KeePassXC reader raises its error and a GDAL driver reports its own. The words several
// formats share are helpers in gpsfailures.h and xmlgps.h; gpslog.cpp words only what needs
// the finished track (the damage line counts its fixes) and what belongs to no format. So a
// new format and its messages are written in its own file, with no central list of failures
// and no switch over them to grow, and a message is read where the reader finds its cause.
//
// To add a format, here GeoJSON, these are all the places it touches:
//   1. converter/gps/geojson.h and geojson.cpp, named by the format. The header declares
//      `extern const GpsFormat geojsonFormat;` and only what tests or fuzz targets call
//      besides; the rest stays in the anonymous namespace of the .cpp. A GpsFormat gives:
//      - content: Binary formats are offered every file; Text formats only files without NUL
//        bytes in their first 64 KiB.
//      - skipsLines: whether source.skip() counts lines of text or items (points, records).
//      - recognize(start): what the report shows of this file ("Reading the GPS log …
//        (GPX 1.1)"), or an empty string when the bytes are not of this format. Judge the
//        content only, never the file name.
//      - read(source, track): appends the fixes to `track` (Fix::at; set Fix::startsSegment
//        where the log itself breaks the track) in any order (gpslog sorts and merges them
//        afterwards through Track::finish(), counting the fixes merged into an earlier one of
//        the same time, and drops the times far outside the rest of the log, so no reader
//        judges those itself), passes over what it cannot use through
//        source.skip() or source.skipAtByte() with a SkipReason, calls source.progress() every
//        few thousand fixes, and returns a GpsReadResult: {} when read to the end,
//        GpsReadResult::damaged() with a few words on the damage and its line or byte, or
//        GpsReadResult::failed() with the error in its own words (shownName() names the log).
//      The skeleton of a text format, to start from; readTable() in table.cpp reads lines as
//      this does, readFitFormat() in fit.cpp bytes through a ByteWindow, and tcx.cpp XML
//      through the scanner with the QXmlStreamReader fallback (xmlgps.h):
//
//        namespace {
//        QString recognizeGeoJson(const QByteArray &start)
//        {
//            return looksLikeGeoJson(start) ? QStringLiteral("GeoJSON") : QString();
//        }
//        GpsReadResult readGeoJson(GpsSource &source, Track &track)
//        {
//            LineReader lines(source.file());
//            // for each point: track.add(Fix::at(time, latitude, longitude, altitude));
//            // one it cannot use: source.skip(lineNumber, SkipReason::TimeNotUnderstood);
//            // damage: return GpsReadResult::damaged(QStringLiteral("…"), lineNumber);
//            // a failure of its own: return GpsReadResult::failed(
//            //     QStringLiteral("The GPS log %1 …").arg(source.shownName()));
//            return {};
//        }
//        } // namespace
//        const GpsFormat geojsonFormat{GpsFormat::Content::Text, true, recognizeGeoJson,
//                                      readGeoJson};
//
//   2. A row of the reader table in gpslog.cpp, at the place the list of formats is to name
//      it: the name as the user reads it, the format, and when it is tried (InListOrder, unless
//      recognize() takes a text by what any line of it holds; the comment there says why).
//      The unknown-format error and --help list the names from the table.
//   3. The files in converter/gps/CMakeLists.txt.
//   4. A row by the same name in the table of formats of docs/converter.md, and a paragraph on
//      what is read of it (tst_converter compares that table with the reader table).
//   5. Skip reasons, if none of text/skipreasons.h fits: a code there and its words in
//      skipReasonText().
//   6. A fuzz target: tests/fuzz/fuzz_geojson.cpp and its seeds in tests/fuzz/corpus/geojson/
//      (the targets are found by that pair), and a seed in tests/fuzz/corpus/gpslog/ for the
//      whole reading.
//   7. Tests: a file for the format in tests/converter/, as the other formats have.
//   8. The window needs nothing: its file dialog offers "Log Files (*.txt)" and "All Files (*)"
//      by design, and a log of any other format is chosen through All Files.
//
// A reader keeps the work per fix free of heap allocation, and its memory free of the file's
// size: it reads the file in pieces (a line at a time, or through a ByteWindow), never the
// whole file at once.

#include "datazone.h"
#include "skiplog.h"
#include "track.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct GpsLogOptions {
    // Days since 1970 for NMEA logs that never carry a date.
    std::optional<qint64> fallbackDay;
    // Zone of times without one in a delimited-text GPS log, when the log has no "# tz=" line
    // of its own.
    DataZone defaultZone = DataZone::utc();
    // A zone given on the command line, which wins over the log's own "# tz=" line.
    std::optional<DataZone> commandLineZone;
    // How the user gives the day of an NMEA log that carries none, for the message that asks
    // for it: the settings are worded where they are defined, above the readers.
    QString dateAdvice;
};

// The open GPS log as a reader sees it, with the ways back to the report.
class GpsSource {
public:
    // `path` names the log in messages; a file opened from a descriptor no longer knows it.
    // Tests that read from a buffer leave it empty.
    GpsSource(QFile &file, QByteArray start, const GpsLogOptions &options, SkipLog &skips,
              std::function<void(int)> progress, QString path = QString())
        : openFile(file), startBytes(std::move(start)), logOptions(options), skips(skips),
          reportProgress(std::move(progress)), path(std::move(path))
    {}

    // Open for reading and at its start.
    QFile &file() { return openFile; }
    qint64 size() const { return openFile.size(); }
    // The first bytes, as recognize() saw them.
    const QByteArray &start() const { return startBytes; }
    // The log as its messages name it: its path, with the system's separators.
    QString shownName() const { return QDir::toNativeSeparators(path); }
    const GpsLogOptions &options() const { return logOptions; }

    void skip(qint64 lineNumber, SkipReason reason) { skips.skip(lineNumber, reason); }
    void skip(qint64 lineNumber, SkipReason reason, const QByteArray &value)
    {
        skips.skip(lineNumber, reason, value);
    }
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
    QString path;
};

// How a reader ended. The fixes it added stay in the track whatever the ending.
struct GpsReadResult {
    enum class Status {
        Read,    // read to its end
        Damaged, // ends in damage at `damagedAt`; the fixes before it count
        Failed,  // stopped with `message`, the error the user reads
    };
    Status status = Status::Read;
    // For Damaged: what is wrong, in a few words (for example Qt's XML error), and where: a
    // line number, or a byte offset when `damagedAtByte`. gpslog.cpp words the rest, since only
    // the finished track tells whether any fix came before it.
    QString damage;
    qint64 damagedAt = 0;
    bool damagedAtByte = false;
    // For Failed: the whole message, in the reader's words (gpsfailures.h holds the shared ones).
    QString message;
    // The error for a reading that leaves no fix, where the reader knows why better than "holds
    // no valid fix" (records timed only by the device's clock, lines without times).
    QString whyNoFix;
    // Lines the report shows after the count of fixes, such as the columns a table was read by.
    QStringList notes;
    // Bytes that belong to no sentence or frame (logs mixing binary frames and text).
    qint64 skippedBytes = 0;

    static GpsReadResult failed(const QString &message)
    {
        GpsReadResult result;
        result.status = Status::Failed;
        result.message = message;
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
