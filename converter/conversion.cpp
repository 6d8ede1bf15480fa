// SPDX-License-Identifier: GPL-3.0-or-later

#include "conversion.h"

#include "colorbands.h"
#include "diskfile.h"
#include "gisoutputs.h"
#include "gpslog.h"
#include "inputfile.h"
#include "kmlfieldnames.h"
#include "kmlsummary.h"
#include "kmlwriter.h"
#include "kmzimages.h"
#include "kmzwriter.h"
#include "logroles.h"
#include "missedreadings.h"
#include "overviewfolder.h"
#include "overviewgrid.h"
#include "pxdirectives.h"
#include "pxlog.h"
#include "pxsurvey.h"
#include "readerlimits.h"
#include "readingballoon.h"
#include "readingspill.h"
#include "settings.h"
#include "settingsfile.h"
#include "settingwords.h"
#include "surveyfigures.h"
#include "syncpoints.h"
#include "trackbands.h"
#include "usablepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr int progressEvery = 4096;

// For messages only; the paths in `options` keep the form in which they were given.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString readingName(TimeMs time, const QString &channelName, const QByteArray &value,
                    const QString &unit)
{
    QString name = formatReadableUtc(time);
    if (!channelName.isEmpty() && !value.isEmpty()) {
        name = QStringLiteral("%1 = %2 (%3)")
                   .arg(channelName, withUnit(QString::fromUtf8(value), unit), name);
    }
    return name;
}

// A map viewer that shows the file keeps it from being replaced, on Windows.
QString kmzInUseMessage(const QString &kmzPath)
{
    return QStringLiteral("The KMZ file %1 is open in another program (a map viewer?), which "
                          "keeps it from being replaced. Close it there, or choose another name "
                          "for the KMZ, and try again.")
        .arg(shown(kmzPath));
}

// Whether `wanted` names the column: its whole name, or the name before its unit in brackets.
bool namesColumn(const QString &wanted, const QString &columnName)
{
    return columnName.compare(wanted, Qt::CaseInsensitive) == 0 ||
           nameAndUnit(columnName).first.compare(wanted, Qt::CaseInsensitive) == 0;
}

// What ends a step of the conversion, if anything does: the error the user reads.
using StepError = std::optional<QString>;

// One conversion, step by step; what a step learns is kept for the steps after it. The PX log
// is opened once, for its head before the GPS log and for two passes over its readings after:
// the colour bands need the range of the placed readings before the first one is written.
class Conversion {
public:
    Conversion(const ConversionPaths &paths, const QList<SettingEntry> &commandLine,
               Report &report);

    // The steps in order, up to the first that fails.
    StepError run();

private:
    StepError checkPaths();
    StepError checkOtherPaths();
    StepError gatherSettings();
    StepError openKmz();
    StepError readGps();
    StepError surveyReadings();
    void openSpill();
    StepError checkPlaced();
    StepError chooseChannel();
    StepError chooseColors();
    StepError summarise();
    StepError chooseOverview();
    StepError writeKmz();

    StepError writeEntries();
    StepError commitOutputs();
    StepError otherOutputsFailed() const;
    QString replacedFiles() const;
    void beginOtherOutputs();
    StepError writeReadings(KmlWriter &kml, const QStringList &fieldNames,
                            const QString &channelName, QIODevice *alarmPlacemarks);
    StepError addImage(const char *path, const QByteArray &png);
    // For each column, whether the KMZ types it as numbers.
    std::vector<bool> numericColumns() const
    {
        std::vector<bool> numeric;
        for (const ChannelStats &stats : survey.channels) {
            numeric.push_back(stats.isNumberInEveryPlacedReading());
        }
        return numeric;
    }
    // The channel's name as shown: without the unit its column's name carries.
    QString channelName() const
    {
        return channel >= 0 ? nameAndUnit(columnNames[channel]).first : QString();
    }
    // The unit given, else the one the column's name carries.
    QString channelUnit() const
    {
        if (!options.unit.isEmpty() || channel < 0) {
            return options.unit;
        }
        return nameAndUnit(columnNames[channel]).second;
    }
    QString legendTitle() const
    {
        const QString unit = channelUnit();
        return unit.isEmpty() ? channelName() : QStringLiteral("%1 (%2)").arg(channelName(), unit);
    }
    bool hasAlarm() const { return options.alarm.has_value() && channel >= 0; }
    QString pxZoneAdvice() const;

    const QList<SettingEntry> &commandLine;
    Report &report;
    ConversionOptions options;
    SkipLog pxSkips;
    PxLog px;
    KmzWriter archive;
    Track track;
    QStringList columnNames;
    PxSurvey survey;
    int channel = -1; // the column that colours the readings; -1 for none
    std::optional<ColorBands> bands;
    // The numbers of the placed readings of the columns that may colour them, for the summary.
    ReadingSpill spill;
    std::vector<int> spilledColumns;
    bool spillOpened = false;
    SurveySummary summary;
    std::optional<OverviewGrid> overview; // filled in as the readings are written
    // The bands of the readings along the track, gathered as they are written.
    std::optional<TrackBands> trackBands;
    std::unique_ptr<GisOutputs> gis; // the files beside the KMZ, when any are asked for
};

// Stores only the three paths in `options`; the other settings keep their defaults until
// gatherSettings applies the layers.
Conversion::Conversion(const ConversionPaths &paths, const QList<SettingEntry> &commandLine,
                       Report &report)
    : commandLine(commandLine), report(report), pxSkips(QFileInfo(paths.pxPath).fileName()),
      px(pxSkips), archive(paths.kmzPath)
{
    options.kmzPath = paths.kmzPath;
    options.gpsPath = paths.gpsPath;
    options.pxPath = paths.pxPath;
}

StepError Conversion::run()
{
    for (const auto step :
         {&Conversion::checkPaths, &Conversion::gatherSettings, &Conversion::checkOtherPaths,
          &Conversion::openKmz, &Conversion::readGps, &Conversion::surveyReadings,
          &Conversion::checkPlaced, &Conversion::chooseChannel, &Conversion::chooseColors,
          &Conversion::summarise, &Conversion::chooseOverview, &Conversion::writeKmz}) {
        if (StepError error = (this->*step)()) {
            return error;
        }
    }
    return std::nullopt;
}

// The KMZ is compared with the inputs by what the file is, not by its name: a hard link or a
// bind mount leads to the same file under another path.
StepError Conversion::checkPaths()
{
    if (options.kmzPath.isEmpty()) {
        return QStringLiteral("No KMZ file to write was given. Choose the output KMZ file and "
                              "try again.");
    }
    const DiskFile kmz = diskFile(options.kmzPath);
    if (kmz.kind == DiskFile::Kind::Other) {
        // Replacing it would put a file where the system or another program expects a device
        // or a pipe.
        return QStringLiteral("The KMZ file %1 %2. Choose another output file.")
            .arg(shown(options.kmzPath), notRegularFileText());
    }
    for (const QString &input : {options.gpsPath, options.pxPath}) {
        if (kmz.isSameFileAs(diskFile(input))) {
            return QStringLiteral("The KMZ file %1 is one of the input logs; writing it would "
                                  "destroy the log. Choose another output file.")
                .arg(shown(options.kmzPath));
        }
    }
    if (kmz.isSameFileAs(diskFile(settingsFilePath()))) {
        return QStringLiteral("The KMZ file %1 is the converter's settings file; writing it "
                              "would destroy the settings. Choose another output file.")
            .arg(shown(options.kmzPath));
    }
    return std::nullopt;
}

// The files beside the KMZ share its name, which a log may have too: survey.kmz beside the PX
// log survey.csv.
StepError Conversion::checkOtherPaths()
{
    const QStringList paths =
        GisOutputs::paths(options.kmzPath, options.also.geoJson, options.also.csv);
    for (const QString &path : paths) {
        const DiskFile file = diskFile(path);
        if (file.kind == DiskFile::Kind::Other) {
            return QStringLiteral("The file %1 that also= asks for %2. Choose another KMZ name.")
                .arg(shown(path), notRegularFileText());
        }
        for (const QString &input : {options.gpsPath, options.pxPath, settingsFilePath()}) {
            if (file.isSameFileAs(diskFile(input))) {
                return QStringLiteral("The file %1 that also= asks for beside the KMZ is %2; "
                                      "writing it would destroy it. Choose another KMZ name.")
                    .arg(shown(path), input == settingsFilePath()
                                          ? QStringLiteral("the converter's settings file")
                                          : QStringLiteral("one of the input logs"));
            }
        }
    }
    return std::nullopt;
}

// The settings in force: the command line's, then the PX log's directives, then the
// settings file's. Before the GPS log, so that the date, the widest gap and the zone apply to
// it; the PX log's head is read here, and its readings after the GPS log.
StepError Conversion::gatherSettings()
{
    const QString settingsPath = settingsFilePath();
    SettingsFileContents file;
    QString error;
    if (!readSettingsFile(settingsPath, file, error)) {
        return error;
    }
    PxDirectives directives(options.pxPath);
    const auto addDirective = [&directives](const CommentDirective &line) {
        directives.add(line);
    };
    if (!px.open(options.pxPath, addDirective, error)) {
        return error;
    }
    if (const std::optional<CommentDirective> line = px.unreadableZoneLine()) {
        return unreadableZoneLineMessage(QStringLiteral("PX log"), shown(options.pxPath),
                                         line->lineNumber, line->value);
    }
    for (const QList<SettingEntry> &layer : {file.settings, directives.settings(), commandLine}) {
        for (const SettingEntry &entry : layer) {
            if (QString takes; !applySetting(entry, options, takes)) {
                return badSettingMessage(entry, takes);
            }
        }
    }
    if (StepError conflict = settingsConflict(options)) {
        return conflict;
    }
    for (const QString &line :
         settingsReport(settingsPath, file.exists, describeSettings(options))) {
        report.line(line);
    }
    if (!file.otherNames.isEmpty()) {
        report.line(notSettingsInFileLine(file.otherNames));
    }
    if (!directives.otherNames().isEmpty()) {
        report.line(notSettingsInPxLogLine(directives.otherNames()));
    }
    return std::nullopt;
}

// Found out before the long work: whether the KMZ can be written at all.
StepError Conversion::openKmz()
{
    if (archive.open()) {
        if (!options.also.any()) {
            return std::nullopt;
        }
        gis = std::make_unique<GisOutputs>(options.kmzPath, options.also.geoJson, options.also.csv);
        if (gis->open()) {
            return std::nullopt;
        }
        return QStringLiteral("The file %1 cannot be written: %2. Choose a KMZ in a folder you "
                              "can write to.")
            .arg(gis->failedPath(), gis->errorString());
    }
    if (archive.targetInUse()) {
        return kmzInUseMessage(options.kmzPath);
    }
    return QStringLiteral("The KMZ file %1 cannot be written: %2. Choose a file in a folder you "
                          "can write to.")
        .arg(shown(options.kmzPath), archive.errorString());
}

StepError Conversion::readGps()
{
    GpsLogOptions gpsOptions;
    gpsOptions.fallbackDay = options.gpsDay;
    gpsOptions.defaultZone = options.zoneChoice().otherwise;
    gpsOptions.commandLineZone = options.zoneChoice().commandLine;
    gpsOptions.dateAdvice = settingAdvice(QStringLiteral("date"));
    QString error;
    if (!readGpsLog(options.gpsPath, gpsOptions, report, track, error)) {
        return error;
    }
    return std::nullopt;
}

// The first pass over the readings: where each falls on the track, and each column's range.
StepError Conversion::surveyReadings()
{
    if (StepError error = px.headerError()) {
        return error;
    }
    px.setTimeSettings(options.zoneChoice(), options.timeOffset);
    // A time of day alone is on the day of date=, else on the UTC day of the first fix.
    const TimeMs firstFix = track.isEmpty() ? 0 : track.points().front().time;
    const qint64 firstFixDay = firstFix / msPerDay - (firstFix % msPerDay < 0 ? 1 : 0);
    px.setDateSettings(options.dateOrder, options.gpsDay.value_or(firstFixDay));
    if (!options.timeSync.isEmpty()) {
        ClockCorrection clock;
        if (StepError error = clockFromSyncPoints(
                options.timeSync, sourceText(options.sources, QStringLiteral("time-sync")), px,
                clock)) {
            return error;
        }
        px.setClockCorrection(std::move(clock));
    }
    if (const std::optional<QByteArray> undecided = px.timeWithoutDateOrder()) {
        return QStringLiteral("The dates of the PX log in column %1 can be read day first or "
                              "month first: none of their days is above 12 (the first is "
                              "\"%2\"). Give their order with %3.")
            .arg(px.timeColumnsText(), QString::fromUtf8(*undecided),
                 settingAdvice(QStringLiteral("date-order")));
    }
    if (const std::optional<QByteArray> shownBy = px.timeShowingDateOrder()) {
        report.line(QStringLiteral("Dates of the PX log read %1, as \"%2\" shows")
                        .arg(px.dateOrder() == DateOrder::DayFirst
                                 ? QStringLiteral("day first (dmy)")
                                 : QStringLiteral("month first (mdy)"),
                             QString::fromUtf8(*shownBy)));
    }
    report.line(QStringLiteral("Reading the PX log %1").arg(shown(options.pxPath)));
    columnNames = px.columnNames();
    survey.channels.resize(std::size_t(columnNames.size()));
    std::vector<double> spilled;
    PxLog::Reading reading;
    while (px.next(reading)) {
        const Match match = matchTime(track.points(), reading.time, options.limits);
        survey.add(reading, match, px);
        if (match.outcome == MatchOutcome::Matched) {
            if (!spillOpened) {
                openSpill();
                spilled.resize(spilledColumns.size());
            }
            for (std::size_t i = 0; i < spilledColumns.size(); ++i) {
                spilled[i] = survey.values[std::size_t(spilledColumns[i])];
            }
            spill.add(reading.time, spilled);
        }
        if (reading.lineNumber % progressEvery == 0) {
            report.progress(QStringLiteral("PX log"), px.percentRead());
        }
    }
    const QString fileName = QFileInfo(options.pxPath).fileName();
    QString summary = QStringLiteral("PX log %1: %2 readings, time in column %3")
                          .arg(fileName, groupedNumber(survey.readings), px.timeColumnsText());
    if (survey.readings > 0) {
        summary += QStringLiteral(", from %1 to %2")
                       .arg(formatReadableUtc(survey.first), formatReadableUtc(survey.last));
    }
    report.line(summary);
    if (const QString encoding = px.encodingLine(); !encoding.isEmpty()) {
        report.line(encoding);
    }
    report.skipped(pxSkips);
    if (const auto span = px.ownClockSpan(); span && !options.timeSync.isEmpty()) {
        report.line(clockCorrectionLine(px.clockCorrection(), *span));
    }
    if (survey.readings == 0) {
        return QStringLiteral("The PX log has no reading whose time could be read from column "
                              "%1. Times must look like 2026-06-03T10:15:05Z, 2026/06/03 "
                              "10:15:05, 03.06.2026 10:15:05, 6/3/2026 10:15 AM or epoch "
                              "seconds, in a column named time, timestamp, "
                              "datetime, date_time, utc or epoch (or date and time), else the "
                              "first column.")
            .arg(px.timeColumnsText());
    }
    return std::nullopt;
}

// At the first placed reading: the channel asked for; else the first columns that may still
// turn out numeric, as the first numeric one is known only at the end. One that is not among
// them leaves the time per band out of the summary.
void Conversion::openSpill()
{
    constexpr std::size_t mostSpilledColumns = 8;
    spillOpened = true;
    for (int column = 0; column < columnNames.size(); ++column) {
        const ChannelStats &stats = survey.channels[std::size_t(column)];
        const bool mayBeNumeric = stats.numbers + stats.missing == stats.values;
        if (px.isTimeColumn(column) ||
            (options.channel.isEmpty()
                 ? !mayBeNumeric || spilledColumns.size() == mostSpilledColumns
                 : !namesColumn(options.channel, columnNames[column]))) {
            continue;
        }
        spilledColumns.push_back(column);
    }
    spill.open(int(spilledColumns.size()));
}

StepError Conversion::checkPlaced()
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
    const bool zoneGiven = px.zoneFromLog() || options.dataZone;
    if (const QString hint = missedReadingsHint(survey, track.points(), options.limits, zoneGiven);
        !hint.isEmpty()) {
        report.line(hint);
    }
    if (survey.matched > 0) {
        return std::nullopt;
    }
    return QStringLiteral("No reading of the PX log falls on the GPS track. The readings run "
                          "from %1 to %2, the track from %3 to %4. If the clocks differ, shift "
                          "the readings with %5; %6")
        .arg(formatReadableUtc(survey.first), formatReadableUtc(survey.last),
             formatReadableUtc(track.points().front().time),
             formatReadableUtc(track.points().back().time),
             settingAdvice(QStringLiteral("time-offset")), pxZoneAdvice());
}

// What to check of the PX log's zone when its readings miss the track: the zone it was read in
// when one was given, else how to give one.
QString Conversion::pxZoneAdvice() const
{
    const ZoneChoice zones = options.zoneChoice();
    const std::optional<DataZone> logZone = px.zoneFromLog();
    if (!logZone && !options.dataZone) {
        return QStringLiteral("if the PX log's times are local, give its zone in a first line "
                              "such as \"# tz=+02:00\".");
    }
    const DataZone zone = zones.forLog(logZone);
    const QString where = zones.commandLine || !logZone
                              ? sourceText(options.sources, QStringLiteral("data-tz"))
                              : QStringLiteral("its own \"# tz=\" line");
    return QStringLiteral("the PX log's times without a zone were read in %1 (%2): if they "
                          "were logged in another zone, correct it.")
        .arg(zone.text(), where);
}

// The column that colours the readings: the one asked for, else the first numeric channel.
StepError Conversion::chooseChannel()
{
    const auto isNumeric = [this](int column) {
        return survey.channels[std::size_t(column)].isNumeric();
    };
    if (options.channel.isEmpty()) {
        for (int i = 0; i < columnNames.size() && channel < 0; ++i) {
            if (isNumeric(i)) {
                channel = i;
            }
        }
        return std::nullopt;
    }
    for (int i = 0; i < columnNames.size() && channel < 0; ++i) {
        if (columnNames[i].compare(options.channel, Qt::CaseInsensitive) == 0) {
            channel = i;
        }
    }
    for (int i = 0; i < columnNames.size() && channel < 0; ++i) {
        if (namesColumn(options.channel, columnNames[i])) {
            channel = i;
        }
    }
    if (channel >= 0 && isNumeric(channel)) {
        return std::nullopt;
    }
    QStringList numeric;
    for (int i = 0; i < columnNames.size(); ++i) {
        if (isNumeric(i)) {
            numeric.append(columnNames[i]);
        }
    }
    return QStringLiteral("The PX log has no numeric column \"%1\" for the channel (%2). Its "
                          "numeric columns are: %3. Choose one with %4.")
        .arg(options.channel, sourceText(options.sources, QStringLiteral("channel")),
             numeric.isEmpty() ? QStringLiteral("none") : numeric.join(QStringLiteral(", ")),
             settingAdvice(QStringLiteral("channel")));
}

// The colour bands of the channel, or none when it has no value to colour by.
StepError Conversion::chooseColors()
{
    if (channel < 0) {
        report.line(QStringLiteral("No column of the PX log holds numbers; the readings are all "
                                   "drawn grey."));
        return std::nullopt;
    }
    const ChannelStats &stats = survey.channels[std::size_t(channel)];
    const ColorScaleOptions &colors = options.colors;
    const bool log = colors.scale == ColorScale::Log;
    if (log && stats.notPositive > 0) {
        report.line(QStringLiteral("%1 placed readings of \"%2\" are 0 or less, which a log "
                                   "scale cannot show: they are drawn grey as \"no value\".")
                        .arg(groupedNumber(stats.notPositive), channelName()));
    }
    if (stats.withoutValue > 0) {
        const bool one = stats.withoutValue == 1;
        report.line(QStringLiteral("%1 placed %2 of \"%3\" %4 no value (an empty field, or a "
                                   "mark such as NaN, NA or -): drawn grey as \"no value\".")
                        .arg(groupedNumber(stats.withoutValue),
                             one ? QStringLiteral("reading") : QStringLiteral("readings"),
                             channelName(), one ? QStringLiteral("has") : QStringLiteral("have")));
    }
    const double minimum = log ? stats.positiveMinimum : stats.minimum;
    if (!colors.edges.empty()) {
        bands = ColorBands(colors);
    } else if (colors.range) {
        bands = ColorBands(colors.range->first, colors.range->second, colors);
    } else if (minimum <= stats.maximum) {
        bands = ColorBands(minimum, stats.maximum, colors);
    }
    report.line(QStringLiteral("Colouring the readings by \"%1\"").arg(channelName()));
    return std::nullopt;
}

// The survey's summary, for the report and for the head of doc.kml, which comes before the
// readings: all of it is known once the first pass and the spill it left are read.
StepError Conversion::summarise()
{
    ColourChannel colour;
    colour.column = channel;
    const auto spilled = std::find(spilledColumns.cbegin(), spilledColumns.cend(), channel);
    colour.spilled = spilled == spilledColumns.cend() ? -1 : int(spilled - spilledColumns.cbegin());
    colour.name = channelName();
    colour.unit = channelUnit();
    colour.bands = bands ? &*bands : nullptr;
    if (hasAlarm()) {
        colour.alarm = options.alarm;
        colour.alarmText = options.alarmText;
    } else if (options.alarm) {
        report.line(QStringLiteral("No column of the PX log holds numbers: the alarm level is "
                                   "left unused."));
    }
    summariseSurvey(survey, columnNames, track.points(), options.limits.maxGap, colour, spill,
                    summary);
    for (const QString &line : summaryReportLines(summary)) {
        report.line(line);
    }
    // They are the least of the summary, and a failure to count them leaves the map as good.
    if (!summary.channels.empty() && !summary.timesCounted) {
        report.line(
            QStringLiteral("The summary leaves out the time per band and at or above the alarm "
                           "level: %1.")
                .arg(colour.spilled < 0
                         ? QStringLiteral("the first %1 columns that looked numeric were put "
                                          "aside for them, and \"%2\" was not among them")
                               .arg(spilledColumns.size())
                               .arg(channelName())
                         : QStringLiteral("their temporary file in %1 failed: %2")
                               .arg(shown(QDir::tempPath()), spill.errorString())));
    }
    return std::nullopt;
}

// The grid of the overview over the placed readings, when the survey is large or the user asks.
StepError Conversion::chooseOverview()
{
    const bool wanted =
        options.overview == OverviewChoice::On ||
        (options.overview == OverviewChoice::Auto && survey.matched >= overviewFromReadings);
    if (!wanted || survey.placedExtent.isEmpty()) {
        return std::nullopt;
    }
    overview.emplace(survey.placedExtent, OverviewGrid::cellsFor(survey.matched));
    report.line(QStringLiteral("Overview of the readings in cells of %1, a grid of %2 by %3")
                    .arg(cellSideText(overview->cellMetres()))
                    .arg(overview->columns())
                    .arg(overview->rows()));
    return std::nullopt;
}

StepError Conversion::writeKmz()
{
    report.line(QStringLiteral("Writing %1").arg(shown(options.kmzPath)));
    StepError why = writeEntries();
    if (!why && gis && !gis->prepare(track.points(), options.limits.maxGap)) {
        return otherOutputsFailed();
    }
    if (!why) {
        why = commitOutputs();
    }
    if (why && gis && !gis->errorString().isEmpty()) {
        return otherOutputsFailed();
    }
    if (why && archive.targetInUse()) {
        return kmzInUseMessage(options.kmzPath);
    }
    if (why) {
        // Only the KMZ's own rename, its last step, can fail after the files beside it took
        // their places.
        const QString outcome =
            replacedFiles().isEmpty()
                ? QStringLiteral("Nothing was written; check the free space and try again.")
                : QStringLiteral("The old KMZ was left as it was, but %1 replaced the old files.")
                      .arg(replacedFiles());
        return QStringLiteral("Writing the KMZ file %1 failed: %2. %3")
            .arg(shown(options.kmzPath), why->isEmpty() ? archive.errorString() : *why, outcome);
    }
    report.line(QStringLiteral("Wrote %1 (%2 bytes): a track of %3 fixes and %4 readings")
                    .arg(shown(options.kmzPath), groupedNumber(archive.size()),
                         groupedNumber(qint64(track.size())), groupedNumber(survey.matched)));
    for (const auto &[path, size] : gis ? gis->committed() : decltype(gis->committed())()) {
        report.line(QStringLiteral("Wrote %1 (%2 bytes)").arg(path, groupedNumber(size)));
    }
    if (const QString warning = readerLimitsWarning(survey.matched); !warning.isEmpty()) {
        report.line(warning);
    }
    return std::nullopt;
}

// Every file is on the disk before the first replaces an old one, so that a full disk leaves
// them all as they were; then the files beside the KMZ take their places, and the KMZ last.
// The error is the archive's reason alone (empty: its own), as writeEntries gives it.
StepError Conversion::commitOutputs()
{
    if (!archive.prepareCommit()) {
        return QString();
    }
    if (gis && !gis->commit()) {
        return otherOutputsFailed();
    }
    return archive.commit() ? std::nullopt : StepError(QString());
}

StepError Conversion::otherOutputsFailed() const
{
    return QStringLiteral("Writing %1 failed: %2. %3; check the free space and try again.")
        .arg(gis->failedPath(), gis->errorString(),
             replacedFiles().isEmpty()
                 ? QStringLiteral("Nothing was written")
                 : QStringLiteral("Only %1 replaced the old files; the KMZ and the others were "
                                  "left as they were")
                       .arg(replacedFiles()));
}

// The files beside the KMZ that took their places before a failure, empty for none.
QString Conversion::replacedFiles() const
{
    QStringList replaced;
    for (const auto &file : gis ? gis->committed() : decltype(gis->committed())()) {
        replaced.append(file.first);
    }
    return replaced.join(QStringLiteral(", "));
}

// Before the first reading: which columns the files give as numbers, and under which names.
void Conversion::beginOtherOutputs()
{
    std::vector<bool> numeric;
    for (const ChannelStats &stats : survey.channels) {
        numeric.push_back(stats.holdsNumbersWherePlaced());
    }
    GisColumns columns = gisColumns(columnNames, numeric);
    if (!columns.renamed.empty()) {
        QStringList pairs;
        for (const auto &[column, name] : columns.renamed) {
            pairs.append(QStringLiteral("\"%1\" as \"%2\"").arg(column, name));
        }
        report.line(QStringLiteral("PX columns named as a field of the GeoJSON and CSV's own, or "
                                   "as another column in another case, are there under other "
                                   "names: %1")
                        .arg(pairs.join(QStringLiteral(", "))));
    }
    gis->begin(
        std::move(columns), [this](const QByteArray &field) { return px.number(field); }, bands);
}

// doc.kml, then its images. The error is the reason alone; writeKmz words it.
StepError Conversion::writeEntries()
{
    if (!archive.beginEntry(QStringLiteral("doc.kml"), true)) {
        return archive.errorString();
    }
    // Drawn before doc.kml, which states its size.
    const QString alarmLabel =
        hasAlarm() ? QStringLiteral("alarm ≥ ") + withUnit(options.alarmText, channelUnit())
                   : QString();
    const std::optional<PngImage> legend =
        bands ? std::optional(legendImagePng(*bands, legendTitle(), alarmLabel)) : std::nullopt;
    const KmlFieldNames fields = kmlFieldNames(columnNames);
    if (!fields.renamed.empty()) {
        report.line(renamedColumnsLine(fields.renamed));
    }
    KmlWriter kml(&archive.entry());
    kml.setReadingFields(fields.names, numericColumns());
    KmlHeadParts head;
    head.description = [this](QXmlStreamWriter &xml) {
        writeSummaryHead(xml, summary);
    };
    head.features = [this](QXmlStreamWriter &xml) {
        writeSummaryFolder(xml, summary);
    };
    kml.setHeadParts(head);
    kml.begin(QFileInfo(options.pxPath).fileName(), bands, legend ? legend->size : QSize());
    kml.writeTrack(track.points(), options.limits.maxGap);
    if (kml.hasError()) {
        return archive.whyWritingFailed();
    }
    QByteArray readingsRegion;
    if (overview) {
        appendRegion(readingsRegion, overview->box(), readingsLod(*overview));
    }
    kml.beginReadings(readingsRegion);
    if (bands) {
        trackBands.emplace(track.mutablePoints(), options.limits.maxGap);
    }
    // The readings at or above the alarm level wait in a file of their own for their folder,
    // which follows the others'.
    QTemporaryFile alarmPlacemarks;
    if (hasAlarm() && !alarmPlacemarks.open()) {
        return QStringLiteral("no temporary file can be made in %1").arg(shown(QDir::tempPath()));
    }
    if (StepError error = writeReadings(kml, fields.names, channelName(),
                                        hasAlarm() ? &alarmPlacemarks : nullptr)) {
        return error;
    }
    if (hasAlarm()) {
        if (!alarmPlacemarks.seek(0)) {
            return alarmPlacemarks.errorString();
        }
        const QString balloon = readingBalloonText(fields.names);
        kml.writeDocumentFrom(alarmFolderName(options.alarmText, channelUnit()), alarmPlacemarks,
                              alarmSchemaId, [this, &balloon](QXmlStreamWriter &xml) {
                                  writeAlarmStyles(xml, bands ? &*bands : nullptr, balloon);
                              });
    }
    kml.endReadings();
    if (trackBands) {
        trackBands->finish();
        kml.writeTrackByValue(track.points(), *bands, options.limits.maxGap);
    }
    if (overview) {
        writeOverviewFolder(*overview, bands, channelName(),
                            [&kml](const QByteArray &text) { kml.writeKml(text); });
    }
    kml.end();
    if (kml.hasError()) {
        return archive.whyWritingFailed();
    }
    if (StepError error = addImage(dotImagePath, dotImagePng())) {
        return error;
    }
    if (legend) {
        if (StepError error = addImage(legendImagePath, legend->bytes)) {
            return error;
        }
    }
    return summary.channels.empty() ? std::nullopt
                                    : addImage(summaryMarkerPath, summaryMarkerPng());
}

// The second pass over the readings: a placemark for each placed one.
StepError Conversion::writeReadings(KmlWriter &kml, const QStringList &fieldNames,
                                    const QString &channelName, QIODevice *alarmPlacemarks)
{
    QString error;
    if (!px.rewind(error)) {
        return error;
    }
    KmlWriter alarmKml(alarmPlacemarks);
    alarmKml.setStylePrefix(alarmStylePrefix);
    alarmKml.setSchemaId(alarmSchemaId);
    alarmKml.setReadingFields(fieldNames, numericColumns());
    const QString unit = channelUnit();
    if (gis) {
        beginOtherOutputs();
    }
    PxLog::Reading reading;
    while (px.next(reading)) {
        const Match match = matchTime(track.points(), reading.time, options.limits);
        if (match.outcome != MatchOutcome::Matched) {
            continue;
        }
        int band = -1;
        const QByteArray value = channel >= 0 ? reading.fields.value(channel) : QByteArray();
        const std::optional<double> number =
            channel >= 0 ? px.number(value) : std::optional<double>();
        if (bands && number) {
            band = bands->bandOf(*number);
        }
        if (overview) {
            overview->add(match.latitude, match.longitude, reading.time, number);
        }
        if (trackBands) {
            trackBands->add(reading.time, band);
        }
        const bool alarm = alarmPlacemarks != nullptr && number && *number >= *options.alarm;
        KmlWriter &writer = alarm ? alarmKml : kml;
        writer.writeReading(reading.time, match, band,
                            readingName(reading.time, channelName, value, unit), fieldNames,
                            reading.fields);
        if (kml.hasError()) {
            return archive.whyWritingFailed();
        }
        if (alarmKml.hasError()) {
            return alarmPlacemarks->errorString();
        }
        if (gis && !gis->writeReading(reading.time, match, band, reading.fields)) {
            return gis->errorString();
        }
        if (reading.lineNumber % progressEvery == 0) {
            report.progress(QStringLiteral("Writing the KMZ"), px.percentRead());
        }
    }
    if (alarmPlacemarks != nullptr) {
        alarmKml.flush();
        if (alarmKml.hasError()) {
            return alarmPlacemarks->errorString();
        }
    }
    return std::nullopt;
}

// Needs the KML to be finished first, since the images go through the same archive.entry() as
// doc.kml. A write that takes fewer bytes than the image has counts as a failure.
StepError Conversion::addImage(const char *path, const QByteArray &png)
{
    if (!archive.beginEntry(QString::fromLatin1(path), false) ||
        archive.entry().write(png) != png.size()) {
        return archive.whyWritingFailed();
    }
    return std::nullopt;
}

} // namespace

ExitCode convert(const ConversionPaths &paths, const QList<SettingEntry> &commandLine,
                 Report &report)
{
    const UsablePaths usable = usablePaths(paths, QDir::homePath());
    for (const QString &note : usable.notes) {
        report.line(note);
    }
    // Before either log is read in a role it may not have.
    const std::optional<QString> refused =
        usable.error ? usable.error : logRolesError(usable.paths.gpsPath, usable.paths.pxPath);
    if (refused) {
        report.error(*refused);
        return ConversionFailed;
    }
    Conversion conversion(usable.paths, commandLine, report);
    if (const StepError error = conversion.run()) {
        report.error(*error);
        return ConversionFailed;
    }
    return Converted;
}
