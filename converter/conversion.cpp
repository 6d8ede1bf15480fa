#include "conversion.h"

#include "colorbands.h"
#include "gpslog.h"
#include "kmlfieldnames.h"
#include "kmlwriter.h"
#include "kmzarchive.h"
#include "kmzimages.h"
#include "pxdirectives.h"
#include "pxlog.h"
#include "settings.h"
#include "settingsfile.h"
#include "settingwords.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <vector>

namespace {

constexpr int progressEvery = 4096;

struct ChannelStats {
    qint64 values = 0;  // non-empty values
    qint64 numbers = 0; // of those, the ones that are numbers
    // Of the placed readings:
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double positiveMinimum = std::numeric_limits<double>::infinity();
    qint64 notPositive = 0; // values a log scale cannot show

    bool isNumeric() const { return numbers > 0 && numbers == values; }
};

// What the first pass over the PX log learnt.
struct PxSurvey {
    qint64 readings = 0;
    qint64 matched = 0;
    qint64 beforeTrack = 0;
    qint64 afterTrack = 0;
    qint64 inGap = 0;
    TimeMs first = std::numeric_limits<TimeMs>::max();
    TimeMs last = std::numeric_limits<TimeMs>::min();
    std::vector<ChannelStats> channels;
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

bool surveyPxLog(const ConversionOptions &options, const Track &track, Report &report,
                 PxSurvey &survey, QStringList &columnNames, QString &error)
{
    const QString fileName = QFileInfo(options.pxPath).fileName();
    SkipLog skips(fileName);
    PxLog log(options.zoneChoice(), options.timeOffset, skips);
    if (!log.open(options.pxPath, error)) {
        return false;
    }
    report.line(QStringLiteral("Reading the PX log %1").arg(shown(options.pxPath)));
    columnNames = log.columnNames();
    survey.channels.resize(std::size_t(columnNames.size()));
    PxLog::Reading reading;
    while (log.next(reading)) {
        ++survey.readings;
        survey.first = qMin(survey.first, reading.time);
        survey.last = qMax(survey.last, reading.time);
        const Match match = matchTime(track.points(), reading.time, options.limits);
        switch (match.outcome) {
        case MatchOutcome::Matched:
            ++survey.matched;
            break;
        case MatchOutcome::BeforeTrack:
            ++survey.beforeTrack;
            break;
        case MatchOutcome::AfterTrack:
            ++survey.afterTrack;
            break;
        case MatchOutcome::InGap:
            ++survey.inGap;
            break;
        }
        const int columns = qMin(int(reading.fields.size()), int(survey.channels.size()));
        for (int column = 0; column < columns; ++column) {
            const QByteArray &field = reading.fields[column];
            if (field.isEmpty() || log.isTimeColumn(column)) {
                continue;
            }
            ChannelStats &stats = survey.channels[std::size_t(column)];
            ++stats.values;
            if (const std::optional<double> value = log.number(field)) {
                ++stats.numbers;
                if (match.outcome == MatchOutcome::Matched) {
                    stats.minimum = qMin(stats.minimum, *value);
                    stats.maximum = qMax(stats.maximum, *value);
                    if (*value > 0) {
                        stats.positiveMinimum = qMin(stats.positiveMinimum, *value);
                    } else {
                        ++stats.notPositive;
                    }
                }
            }
        }
        if (reading.lineNumber % progressEvery == 0) {
            report.progress(QStringLiteral("PX log"), log.percentRead());
        }
    }

    QString summary = QStringLiteral("PX log %1: %2 readings, time in column %3")
                          .arg(fileName, groupedNumber(survey.readings), log.timeColumnsText());
    if (survey.readings > 0) {
        summary += QStringLiteral(", from %1 to %2")
                       .arg(formatReadableUtc(survey.first), formatReadableUtc(survey.last));
    }
    report.line(summary);
    report.skipped(skips);
    if (survey.readings == 0) {
        error = QStringLiteral("The PX log has no reading whose time could be read from column %1. "
                               "Times must look like 2026-06-03T10:15:05Z, 2026/06/03 10:15:05 or "
                               "epoch seconds, in a column named time, timestamp, datetime, "
                               "date_time, utc or epoch (or date and time), else the first column.")
                    .arg(log.timeColumnsText());
        return false;
    }
    return true;
}

void reportMatching(Report &report, const PxSurvey &survey)
{
    QStringList unmatched;
    if (survey.beforeTrack > 0) {
        unmatched.append(
            QStringLiteral("%1 before the track").arg(groupedNumber(survey.beforeTrack)));
    }
    if (survey.afterTrack > 0) {
        unmatched.append(
            QStringLiteral("%1 after the track").arg(groupedNumber(survey.afterTrack)));
    }
    if (survey.inGap > 0) {
        unmatched.append(
            QStringLiteral("%1 in gaps of the track").arg(groupedNumber(survey.inGap)));
    }
    QString text = QStringLiteral("Matched %1 of %2 readings to positions")
                       .arg(groupedNumber(survey.matched), groupedNumber(survey.readings));
    if (!unmatched.isEmpty()) {
        text += QStringLiteral("; not placed: ") + unmatched.join(QStringLiteral(", "));
    }
    report.line(text);
}

// The column that colours the readings: the one asked for, else the first numeric channel.
bool chooseChannel(const ConversionOptions &options, const QStringList &names,
                   const PxSurvey &survey, int &channel, QString &error)
{
    channel = -1;
    if (!options.channel.isEmpty()) {
        for (int i = 0; i < names.size() && channel < 0; ++i) {
            if (names[i].compare(options.channel, Qt::CaseInsensitive) == 0) {
                channel = i;
            }
        }
        if (channel < 0 || !survey.channels[std::size_t(channel)].isNumeric()) {
            QStringList numeric;
            for (int i = 0; i < names.size(); ++i) {
                if (survey.channels[std::size_t(i)].isNumeric()) {
                    numeric.append(names[i]);
                }
            }
            error =
                QStringLiteral("The PX log has no numeric column \"%1\" for the channel (%2). "
                               "Its numeric columns are: %3. Choose one with %4.")
                    .arg(options.channel, sourceText(options.sources, QStringLiteral("channel")),
                         numeric.isEmpty() ? QStringLiteral("none")
                                           : numeric.join(QStringLiteral(", ")),
                         settingAdvice(QStringLiteral("channel")));
            return false;
        }
        return true;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (survey.channels[std::size_t(i)].isNumeric()) {
            channel = i;
            return true;
        }
    }
    return true;
}

QString readingName(TimeMs time, const QString &channelName, const QByteArray &value)
{
    QString name = formatReadableUtc(time);
    if (!channelName.isEmpty() && !value.isEmpty()) {
        name = QStringLiteral("%1 = %2 (%3)").arg(channelName, QString::fromUtf8(value), name);
    }
    return name;
}

bool writeKmz(const ConversionOptions &options, const Track &track, int channel,
              const std::optional<ColorBands> &bands, const QStringList &columnNames,
              KmzArchive &archive, Report &report, QString &error)
{
    if (!archive.beginEntry(QStringLiteral("doc.kml"), true)) {
        error = archive.errorString();
        return false;
    }
    const QString channelName = channel >= 0 ? columnNames[channel] : QString();
    // Drawn before doc.kml, which states its size.
    const std::optional<PngImage> legend =
        bands ? std::optional(legendImagePng(*bands, channelName)) : std::nullopt;
    const KmlFieldNames fields = kmlFieldNames(columnNames);
    if (!fields.renamed.empty()) {
        report.line(renamedColumnsLine(fields.renamed));
    }
    KmlWriter kml(&archive.entry());
    kml.begin(QFileInfo(options.pxPath).fileName(), bands, legend ? legend->size : QSize());
    kml.writeTrack(track.points(), options.limits.maxGap);
    kml.beginReadings();

    SkipLog ignored(QString(), 0);
    PxLog log(options.zoneChoice(), options.timeOffset, ignored);
    if (!log.open(options.pxPath, error)) {
        return false;
    }
    PxLog::Reading reading;
    while (log.next(reading)) {
        const Match match = matchTime(track.points(), reading.time, options.limits);
        if (match.outcome != MatchOutcome::Matched) {
            continue;
        }
        int band = -1;
        const QByteArray value = channel >= 0 ? reading.fields.value(channel) : QByteArray();
        if (bands) {
            if (const std::optional<double> number = log.number(value)) {
                band = bands->bandOf(*number);
            }
        }
        kml.writeReading(reading.time, match, band, readingName(reading.time, channelName, value),
                         fields.names, reading.fields);
        if (reading.lineNumber % progressEvery == 0) {
            report.progress(QStringLiteral("Writing the KMZ"), log.percentRead());
        }
    }
    kml.end();
    if (kml.hasError()) {
        error = archive.whyWritingFailed();
        return false;
    }
    const auto addImage = [&](const QString &path, const QByteArray &png) {
        if (!archive.beginEntry(path, false) || archive.entry().write(png) != png.size()) {
            error = archive.whyWritingFailed();
            return false;
        }
        return true;
    };
    if (!addImage(QString::fromLatin1(dotImagePath), dotImagePng())) {
        return false;
    }
    if (legend && !addImage(QString::fromLatin1(legendImagePath), legend->bytes)) {
        return false;
    }
    return true;
}

// The settings in force: the command line's, then the PX log's directives, then the
// settings file's.
bool gatherSettings(const QList<SettingEntry> &commandLine, ConversionOptions &options,
                    Report &report, QString &error)
{
    const QString settingsPath = settingsFilePath();
    SettingsFileContents file;
    PxDirectives directives;
    if (!readSettingsFile(settingsPath, file, error) ||
        !readPxDirectives(options.pxPath, directives, error)) {
        return false;
    }
    for (const QList<SettingEntry> &layer : {file.settings, directives.settings, commandLine}) {
        for (const SettingEntry &entry : layer) {
            if (QString takes; !applySetting(entry, options, takes)) {
                error = badSettingMessage(entry, takes);
                return false;
            }
        }
    }
    if (const std::optional<QString> conflict = settingsConflict(options)) {
        error = *conflict;
        return false;
    }
    for (const QString &line :
         settingsReport(settingsPath, file.exists, describeSettings(options))) {
        report.line(line);
    }
    if (!file.otherNames.isEmpty()) {
        report.line(notSettingsInFileLine(file.otherNames));
    }
    if (!directives.otherNames.isEmpty()) {
        report.line(notSettingsInPxLogLine(directives.otherNames));
    }
    return true;
}

// The colour bands of the channel, or none when it has no value to colour by.
std::optional<ColorBands> colorBands(const ConversionOptions &options, const ChannelStats &stats,
                                     const QString &channelName, Report &report)
{
    const ColorScaleOptions &colors = options.colors;
    const bool log = colors.scale == ColorScale::Log;
    if (log && stats.notPositive > 0) {
        report.line(QStringLiteral("%1 placed readings of \"%2\" are 0 or less, which a log "
                                   "scale cannot show: they are drawn grey as \"no value\".")
                        .arg(groupedNumber(stats.notPositive), channelName));
    }
    if (colors.range) {
        return ColorBands(colors.range->first, colors.range->second, colors);
    }
    const double minimum = log ? stats.positiveMinimum : stats.minimum;
    if (minimum <= stats.maximum) {
        return ColorBands(minimum, stats.maximum, colors);
    }
    return std::nullopt;
}

} // namespace

ExitCode convert(const ConversionPaths &paths, const QList<SettingEntry> &commandLine,
                 Report &report)
{
    const auto fail = [&report](const QString &message) {
        report.error(message);
        return ConversionFailed;
    };
    ConversionOptions options;
    options.kmzPath = paths.kmzPath;
    options.gpsPath = paths.gpsPath;
    options.pxPath = paths.pxPath;
    if (options.kmzPath.isEmpty()) {
        return fail(QStringLiteral("No KMZ file to write was given. Choose the output KMZ file "
                                   "and try again."));
    }
    for (const QString &input : {options.gpsPath, options.pxPath}) {
        if (samePath(options.kmzPath, input)) {
            return fail(QStringLiteral("The KMZ file %1 is one of the input logs; writing it would "
                                       "destroy the log. Choose another output file.")
                            .arg(shown(options.kmzPath)));
        }
    }
    QString error;
    // Before the GPS log, so that the date, the widest gap and the zone apply to it.
    if (!gatherSettings(commandLine, options, report, error)) {
        return fail(error);
    }
    // Found out before the long work: whether the KMZ can be written at all.
    KmzArchive archive(options.kmzPath);
    if (!archive.open()) {
        return fail(QStringLiteral("The KMZ file %1 cannot be written: %2. Choose a file in a "
                                   "folder you can write to.")
                        .arg(shown(options.kmzPath), archive.errorString()));
    }

    Track track;
    GpsLogOptions gpsOptions;
    gpsOptions.fallbackDay = options.gpsDay;
    gpsOptions.defaultZoneMinutes = options.zoneChoice().otherwise;
    gpsOptions.commandLineZoneMinutes = options.zoneChoice().commandLine;
    gpsOptions.dateAdvice = settingAdvice(QStringLiteral("date"));
    if (!readGpsLog(options.gpsPath, gpsOptions, report, track, error)) {
        return fail(error);
    }

    PxSurvey survey;
    QStringList columnNames;
    if (!surveyPxLog(options, track, report, survey, columnNames, error)) {
        return fail(error);
    }
    reportMatching(report, survey);
    if (survey.matched == 0) {
        return fail(QStringLiteral("No reading of the PX log falls on the GPS track. The readings "
                                   "run from %1 to %2, the track from %3 to %4. If the clocks "
                                   "differ, shift the readings with %5; if the PX log's times "
                                   "are local, give its zone in a first line such as "
                                   "\"# tz=+02:00\".")
                        .arg(formatReadableUtc(survey.first), formatReadableUtc(survey.last),
                             formatReadableUtc(track.points().front().time),
                             formatReadableUtc(track.points().back().time),
                             settingAdvice(QStringLiteral("time-offset"))));
    }

    int channel = -1;
    if (!chooseChannel(options, columnNames, survey, channel, error)) {
        return fail(error);
    }
    std::optional<ColorBands> bands;
    if (channel >= 0) {
        bands = colorBands(options, survey.channels[std::size_t(channel)], columnNames[channel],
                           report);
        report.line(QStringLiteral("Colouring the readings by \"%1\"").arg(columnNames[channel]));
    } else {
        report.line(QStringLiteral("No column of the PX log holds numbers; the readings are all "
                                   "drawn grey."));
    }

    report.line(QStringLiteral("Writing %1").arg(shown(options.kmzPath)));
    if (!writeKmz(options, track, channel, bands, columnNames, archive, report, error) ||
        !archive.commit()) {
        return fail(
            QStringLiteral("Writing the KMZ file %1 failed: %2. Nothing was written; check "
                           "the free space and try again.")
                .arg(shown(options.kmzPath), error.isEmpty() ? archive.errorString() : error));
    }
    report.line(QStringLiteral("Wrote %1 (%2 bytes): a track of %3 fixes and %4 readings")
                    .arg(shown(options.kmzPath), groupedNumber(archive.size()),
                         groupedNumber(qint64(track.size())), groupedNumber(survey.matched)));
    return Converted;
}
