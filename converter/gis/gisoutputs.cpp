#include "gisoutputs.h"

#include "qgisstyle.h"

#include <QDir>
#include <QFileInfo>

namespace {

// NAME.suffix for NAME.kmz; a KMZ named otherwise keeps its whole name.
QString besideKmz(const QString &kmzPath, const char *suffix)
{
    const bool kmz = kmzPath.endsWith(QLatin1String(".kmz"), Qt::CaseInsensitive);
    return (kmz ? kmzPath.chopped(4) : kmzPath) + QLatin1Char('.') + QLatin1String(suffix);
}

} // namespace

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
    cancel();
}

GisOutputs::Output *GisOutputs::add(const QString &path)
{
    outputs.push_back(std::make_unique<Output>(path));
    outputs.back()->shownPath = QDir::toNativeSeparators(path);
    return outputs.back().get();
}

bool GisOutputs::failed(const Output *output, const QString &why)
{
    error = QStringLiteral("%1: %2").arg(output->shownPath, why);
    cancel();
    return false;
}

bool GisOutputs::open()
{
    for (const auto &output : outputs) {
        if (QFileInfo(output->file.targetPath()).isDir()) {
            return failed(output.get(), QStringLiteral("it is a folder"));
        }
        if (!output->file.open(QIODevice::WriteOnly)) {
            return failed(output.get(), output->file.errorString());
        }
    }
    return true;
}

void GisOutputs::begin(GisColumns columnsOfLog, NumberReader numberOf)
{
    columns = std::move(columnsOfLog);
    number = std::move(numberOf);
    numbers.resize(columns.numeric.size());
    if (csv != nullptr) {
        csvWriter = std::make_unique<CsvWriter>(&csv->file, columns);
    }
    if (geoJson != nullptr) {
        geoJsonWriter = std::make_unique<GeoJsonWriter>(&geoJson->file, columns);
    }
}

bool GisOutputs::writeReading(TimeMs time, const Match &position, int band, const QColor &color,
                              const QList<QByteArray> &values)
{
    for (std::size_t column = 0; column < numbers.size(); ++column) {
        numbers[column] =
            columns.numeric[column] ? number(values.value(int(column))) : std::nullopt;
    }
    if (csvWriter) {
        csvWriter->writeReading(time, position, band, values, numbers);
        if (csvWriter->hasError()) {
            return failed(csv, csv->file.errorString());
        }
    }
    if (geoJsonWriter) {
        geoJsonWriter->writeReading(time, position, band, color, values, numbers);
        if (geoJsonWriter->hasError()) {
            return failed(geoJson, geoJson->file.errorString());
        }
    }
    return true;
}

bool GisOutputs::writeWhole(Output *output, const QByteArray &bytes)
{
    return output->file.write(bytes) == bytes.size() || failed(output, output->file.errorString());
}

bool GisOutputs::prepare(const std::vector<Fix> &fixes, TimeMs maxGap,
                         const std::optional<ColorBands> &bands)
{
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
        done.emplace_back(output->shownPath, QFileInfo(target).size());
    }
    return true;
}

void GisOutputs::cancel()
{
    for (const auto &output : outputs) {
        output->file.cancelWriting();
    }
}
