#ifndef PENDRIX_CONVERSION_H
#define PENDRIX_CONVERSION_H

#include "matcher.h"
#include "report.h"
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
};

// Exit codes of the converter.
enum ExitCode { Converted = 0, ConversionFailed = 1, WrongUsage = 2 };

// Turns the GPS log and the PX log into the KMZ file, reporting as it goes.
ExitCode convert(const ConversionOptions &options, Report &report);

#endif
