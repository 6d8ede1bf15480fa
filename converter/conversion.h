#ifndef PENDRIX_CONVERSION_H
#define PENDRIX_CONVERSION_H

#include "colorbands.h"
#include "matcher.h"
#include "report.h"
#include "settings.h"
#include "timeparse.h"

#include <QString>
#include <optional>

struct ConversionOptions {
    QString kmzPath;
    QString gpsPath;
    QString pxPath;
    TimeMs timeOffset = 0;
    MatchLimits limits;
    std::optional<int> dataZoneMinutes;
    QString channel;
    std::optional<qint64> gpsDay;
    ColorScaleOptions colors;
    // Where each setting that is not left at its default came from, by name.
    QMap<QString, SettingSource> sources;

    // The zone of a log's times that carry none, by the rule that holds for every log.
    ZoneChoice zoneChoice() const;
};

// Exit codes of the converter.
enum ExitCode { Converted = 0, ConversionFailed = 1, WrongUsage = 2 };

// Turns the GPS log and the PX log into the KMZ file, reporting as it goes. The settings of
// the settings file and of the PX log's directive lines are read first; `commandLine` holds
// the options given on the command line, which win over both.
ExitCode convert(const ConversionOptions &paths, const QList<SettingEntry> &commandLine,
                 Report &report);

#endif
