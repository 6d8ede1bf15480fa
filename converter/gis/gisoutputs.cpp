// SPDX-License-Identifier: GPL-3.0-or-later

#include "gisoutputs.h"

#include "gistext.h"
#include "qgisstyle.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Turns readings into the CSV and GeoJSON beside a KMZ, with their companion files. Calls go in
// the order open(), begin(), writeReading() for each reading, prepare(), commit(). Readings gather
// in `batch`, pass through the `waiting` queue under `waitingMutex` and are formatted by
// writeBatches() on its own thread, which starts with the first reading. finishWriting() joins
// that thread, after which the caller's thread has the files to itself and writes the closing
// parts. A failure leaves its path and reason in `errorPath` and `error` and cancels the files.
constexpr std::size_t batchSize = 512;
// Enough to keep the writing thread busy; the memory they take stays small.
constexpr std::size_t mostWaitingBatches = 3;

// NAME.suffix for NAME.kmz; a KMZ named otherwise keeps its whole name.
QString besideKmz(const QString &kmzPath, const char *suffix)
{
    const bool kmz = kmzPath.endsWith(QLatin1String(".kmz"), Qt::CaseInsensitive);
    // "survey.KMZ" gives "survey.csv", while "survey.zip" gives "survey.zip.csv".
    return (kmz ? kmzPath.chopped(4) : kmzPath) + QLatin1Char('.') + QLatin1String(suffix);
}

} // namespace

// The order of this list is a contract: the constructor takes the paths by position, and commit()
// goes through the outputs in the same order.
QStringList GisOutputs::paths(const QString &kmzPath, bool geoJson, bool csv)
{
    QStringList list;
    if (csv) {
        list << besideKmz(kmzPath, "csvt") << besideKmz(kmzPath, "prj")
             << besideKmz(kmzPath, "csv");
    }
    if (geoJson) {
        list << besideKmz(kmzPath, "qml") << besideKmz(kmzPath, "geojson");
    }
    return list;
}

GisOutputs::GisOutputs(const QString &kmzPath, bool geoJson, bool csv)
{
    // `next` steps through the list in the order paths() built it, so a change there has to be
    // made here too. The parameters hide the members `csv` and `geoJson`, hence `this->`.
    const QStringList all = paths(kmzPath, geoJson, csv);
    int next = 0;
    if (csv) {
        csvTypes = add(all[next++]);
        csvSystem = add(all[next++]);
        this->csv = add(all[next++]);
    }
    if (geoJson) {
        style = add(all[next++]);
        this->geoJson = add(all[next++]);
    }
}

GisOutputs::~GisOutputs()
{
    // Joined first, because the thread uses the members about to be destroyed, and destroying a
    // std::thread that is still joinable ends the program.
    finishWriting();
    cancel();
}

GisOutputs::Output *GisOutputs::add(const QString &path)
{
    outputs.push_back(std::make_unique<Output>(path));
    outputs.back()->shownPath = QDir::toNativeSeparators(path);
    // The pointer stays good as `outputs` grows, since the vector moves its unique_ptrs and not
    // the Output objects.
    return outputs.back().get();
}

// Returns false in every case, so that a caller can record the failure, cancel all the files and
// return in one statement.
bool GisOutputs::failed(const Output *output, const QString &why)
{
    errorPath = output->shownPath;
    error = why;
    cancel();
    return false;
}

bool GisOutputs::open()
{
    for (const auto &output : outputs) {
        // Found here, a folder in the target's place stops the work before any reading is written
        // rather than at the commit.
        if (QFileInfo(output->file.targetPath()).isDir()) {
            return failed(output.get(), QStringLiteral("it is a folder"));
        }
        if (!output->file.open(QIODevice::WriteOnly)) {
            return failed(output.get(), output->file.errorString());
        }
    }
    return true;
}

void GisOutputs::begin(GisColumns columnsOfLog, NumberReader numberOf,
                       const std::optional<ColorBands> &bandsOfChannel)
{
    bands = bandsOfChannel;
    for (int band = 0; bands && band < bands->count(); ++band) {
        bandColors.push_back(hexColor(bands->color(band)));
    }
    // Comes after the bands' colours, so that format() finds it with back() however many bands
    // there are, even none.
    bandColors.push_back(hexColor(ColorBands::noValueColor()));
    columns = std::move(columnsOfLog);
    number = std::move(numberOf);
    // One slot per column, reused for each reading. Sized here, before the writing thread starts,
    // and from then on used by that thread alone.
    numbers.resize(columns.numeric.size());
    if (csv != nullptr) {
        csvWriter = std::make_unique<CsvWriter>(&csv->file, columns);
    }
    if (geoJson != nullptr) {
        geoJsonWriter = std::make_unique<GeoJsonWriter>(&geoJson->file, columns);
    }
}

bool GisOutputs::writeReading(TimeMs time, const Match &position, int band,
                              const QList<QByteArray> &values)
{
    // A failed write shows up here at a later reading than the one that caused it. The thread is
    // joined before cancel() touches the files it was writing to.
    if (writingFailed.load(std::memory_order_acquire)) {
        finishWriting();
        cancel();
        return false;
    }
    if (!writer.joinable()) {
        writer = std::thread(&GisOutputs::writeBatches, this);
    }
    // `firstField` is taken before this reading's ends are added. After a first reading with the
    // values "12", "" and "7.5", `fieldEnds` is 2, 2, 5 and the next reading starts at field 3.
    batch.readings.push_back(
        {time, position, band, int(batch.fieldEnds.size()), int(values.size())});
    for (const QByteArray &value : values) {
        batch.text += value;
        batch.fieldEnds.push_back(int(batch.text.size()));
    }
    // Only the reading that fills the batch, the 512th, calls handOver(), so the lock is taken
    // once per batch.
    return batch.readings.size() < batchSize || handOver();
}

bool GisOutputs::handOver()
{
    std::unique_lock<std::mutex> lock(waitingMutex);
    // A failure ends the wait too: the writing thread is gone by then and would never make room.
    waitingChanged.wait(
        lock, [this] { return waiting.size() < mostWaitingBatches || writingFailed.load(); });
    waiting.push_back(std::move(batch));
    // A moved-from batch has no promised content, so a new one takes its place before the next
    // reading is added.
    batch = Batch();
    batch.readings.reserve(batchSize);
    waitingChanged.notify_all();
    return true;
}

bool GisOutputs::finishWriting()
{
    // Not joinable when no reading came or when the thread was joined before, so that prepare()
    // and the destructor can both call this.
    if (writer.joinable()) {
        if (!batch.readings.empty()) {
            handOver();
        }
        {
            const std::lock_guard<std::mutex> lock(waitingMutex);
            // Set under the mutex, or the thread could miss it between testing its condition and
            // going to sleep. It is never reset, so no reading may follow.
            noMoreBatches = true;
        }
        waitingChanged.notify_all();
        writer.join();
    }
    return !writingFailed.load(std::memory_order_acquire);
}

void GisOutputs::writeBatches()
{
    QList<QByteArray> values;
    for (;;) {
        Batch next;
        {
            std::unique_lock<std::mutex> lock(waitingMutex);
            waitingChanged.wait(lock, [this] { return !waiting.empty() || noMoreBatches; });
            // An empty queue after the wait means that no more batches will come. Those still
            // queued when the flag was set are written first.
            if (waiting.empty()) {
                return;
            }
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        // Room was made in the queue. The formatting below runs without the lock, so the
        // conversion can queue more meanwhile.
        waitingChanged.notify_all();
        for (const PendingReading &reading : next.readings) {
            values.clear();
            for (int field = reading.firstField; field < reading.firstField + reading.fieldCount;
                 ++field) {
                // Each value starts where the one before it ended, across readings too. With the
                // ends 2, 2, 5, field 2 starts at 2 and is 3 bytes long. The values only point
                // into `next.text`, which outlives the loop over its readings.
                const int start = field > 0 ? next.fieldEnds[std::size_t(field) - 1] : 0;
                values.append(QByteArray::fromRawData(next.text.constData() + start,
                                                      next.fieldEnds[std::size_t(field)] - start));
            }
            if (!format(reading, values)) {
                {
                    // Wakes the conversion's thread should it wait for room.
                    const std::lock_guard<std::mutex> lock(waitingMutex);
                    // The release pairs with the acquire loads on the other thread, so whoever
                    // sees the flag also sees the path and reason that format() stored.
                    writingFailed.store(true, std::memory_order_release);
                    waiting.clear();
                }
                waitingChanged.notify_all();
                return;
            }
        }
    }
}

bool GisOutputs::format(const PendingReading &reading, const QList<QByteArray> &values)
{
    const QByteArray time = formatIsoUtc(reading.time).toLatin1();
    const int band = reading.band;
    const QByteArray &color = band >= 0 ? bandColors[std::size_t(band)] : bandColors.back();
    for (std::size_t column = 0; column < numbers.size(); ++column) {
        // value() gives an empty array when a reading has fewer values than there are columns.
        // Text columns stay without a number.
        numbers[column] =
            columns.numeric[column] ? number(values.value(int(column))) : std::nullopt;
    }
    if (csvWriter) {
        csvWriter->writeReading(time, reading.position, band, values, numbers);
        if (csvWriter->hasError()) {
            // Stored directly rather than through failed(), which would cancel the files from this
            // thread. The conversion's thread cancels them after the join.
            errorPath = csv->shownPath;
            error = csv->file.errorString();
            return false;
        }
    }
    if (geoJsonWriter) {
        geoJsonWriter->writeReading(time, reading.position, band, color, values, numbers);
        if (geoJsonWriter->hasError()) {
            errorPath = geoJson->shownPath;
            error = geoJson->file.errorString();
            return false;
        }
    }
    return true;
}

bool GisOutputs::writeWhole(Output *output, const QByteArray &bytes)
{
    // The device may take fewer bytes than offered, so the rest is offered again until all are
    // written or a write takes none.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = output->file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return failed(output, output->file.errorString());
        }
        done += written;
    }
    return true;
}

bool GisOutputs::prepare(const std::vector<Fix> &fixes, TimeMs maxGap)
{
    if (!finishWriting()) {
        // format() has already stored the reason, so it is not overwritten here.
        cancel();
        return false;
    }
    if (csvWriter) {
        csvWriter->end();
        if (csvWriter->hasError()) {
            return failed(csv, csv->file.errorString());
        }
        if (!writeWhole(csvTypes, CsvWriter::fieldTypes(columns)) ||
            !writeWhole(csvSystem, CsvWriter::coordinateSystem())) {
            return false;
        }
    }
    if (geoJsonWriter) {
        geoJsonWriter->end(fixes, maxGap);
        if (geoJsonWriter->hasError()) {
            return failed(geoJson, geoJson->file.errorString());
        }
        if (!writeWhole(style, qgisStyle(bands))) {
            return false;
        }
    }
    // A separate pass over all files, so that a failure in the last one still leaves every old
    // file in its place.
    for (const auto &output : outputs) {
        if (!output->file.prepareCommit()) {
            return failed(output.get(), output->file.errorString());
        }
    }
    return true;
}

bool GisOutputs::commit()
{
    for (const auto &output : outputs) {
        if (!output->file.isOpen()) {
            continue; // committed before
        }
        if (!output->file.commit()) {
            return failed(output.get(), output->file.errorString());
        }
        const QString target = output->file.targetPath();
        // Recorded file by file, so that after a later failure committed() still lists those
        // already in place.
        done.emplace_back(output->shownPath, QFileInfo(target).size());
    }
    return true;
}

// Does not stop the writing thread, which uses the same files: writeReading(), prepare() and the
// destructor call finishWriting() before it.
void GisOutputs::cancel()
{
    for (const auto &output : outputs) {
        output->file.cancelWriting();
    }
}
