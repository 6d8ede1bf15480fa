// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_GISOUTPUTS_H
#define PENDRIX_GISOUTPUTS_H

#include "colorbands.h"
#include "csvwriter.h"
#include "geojsonwriter.h"
#include "giscolumns.h"
#include "partialfile.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The files written beside the KMZ for GIS, under its name: NAME.geojson with its QGIS style
// NAME.qml, and NAME.csv with NAME.csvt and NAME.prj. Each goes through a PartialFile, so that
// nothing replaces an old file before everything is written: prepare() puts every file on the
// disk under its own name, and only then commit() puts them in their targets' places, each file
// before the one that it describes.
//
// The readings are formatted and written on a thread of their own, in batches handed over from
// the conversion's, so that the files cost the conversion little more than the time to hand the
// readings over: a long survey has a million of them.
class GisOutputs {
public:
    using NumberReader = std::function<std::optional<double>(const QByteArray &)>;

    GisOutputs(const QString &kmzPath, bool geoJson, bool csv);
    ~GisOutputs();
    GisOutputs(const GisOutputs &) = delete;
    GisOutputs &operator=(const GisOutputs &) = delete;

    // The paths the files will have, for the checks made before anything is written.
    static QStringList paths(const QString &kmzPath, bool geoJson, bool csv);

    // Whether every file can be written; false with the reason, naming the file.
    bool open();
    // Before the first reading: the columns, how their values are read as numbers (called on
    // the writing thread, beside the caller's), and the colour bands (empty when no column holds
    // numbers).
    void begin(GisColumns columns, NumberReader number, const std::optional<ColorBands> &bands);
    // `band` is -1 for a reading without a value of the colour channel.
    bool writeReading(TimeMs time, const Match &position, int band,
                      const QList<QByteArray> &values);
    // The track, the style and the CSV's descriptions written, and every file prepared.
    bool prepare(const std::vector<Fix> &fixes, TimeMs maxGap);
    bool commit();
    // Drops every file not committed yet.
    void cancel();

    // After a failure: the file that failed, as shown to the user, and why.
    QString failedPath() const { return errorPath; }
    QString errorString() const { return error; }
    // The files in their places, with their sizes in bytes.
    std::vector<std::pair<QString, qint64>> committed() const { return done; }

private:
    struct Output {
        explicit Output(const QString &path) : file(path) {}
        PartialFile file;
        QString shownPath;
    };

    struct PendingReading {
        TimeMs time;
        Match position;
        int band;
        int firstField; // in Batch::fieldEnds
        int fieldCount;
    };
    // The readings' values are copied into one text rather than shared: freed on another
    // thread than the one that made them, a million small values would cost more than the
    // copy.
    struct Batch {
        std::vector<PendingReading> readings;
        QByteArray text;
        std::vector<int> fieldEnds;
    };

    Output *add(const QString &path);
    // On the conversion's thread: hands the batch over, waiting while enough are waiting already.
    bool handOver();
    // Waits for the writing thread to write everything handed over, and to end.
    bool finishWriting();
    // On the writing thread.
    void writeBatches();
    bool format(const PendingReading &reading, const QList<QByteArray> &values);
    bool writeWhole(Output *output, const QByteArray &bytes);
    bool failed(const Output *output, const QString &why);

    // In the order they are committed in: a file after the files that describe it.
    std::vector<std::unique_ptr<Output>> outputs;
    Output *csvTypes = nullptr;
    Output *csvSystem = nullptr;
    Output *csv = nullptr;
    Output *style = nullptr;
    Output *geoJson = nullptr;
    std::unique_ptr<CsvWriter> csvWriter;
    std::unique_ptr<GeoJsonWriter> geoJsonWriter;
    GisColumns columns;
    NumberReader number;
    std::optional<ColorBands> bands;
    std::vector<std::optional<double>> numbers;
    std::vector<QByteArray> bandColors; // "#rrggbb" of each band, then of no value
    Batch batch;
    std::deque<Batch> waiting;
    std::mutex waitingMutex;
    std::condition_variable waitingChanged;
    bool noMoreBatches = false;
    // Set by the writing thread when a write failed, after it set `error`.
    std::atomic<bool> writingFailed{false};
    std::thread writer;
    std::vector<std::pair<QString, qint64>> done;
    QString errorPath;
    QString error;
};

#endif
