// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONVERSIONOPTIONS_H
#define PENDRIX_CONVERSIONOPTIONS_H

#include "colorbands.h"
#include "datazone.h"
#include "matcher.h"
#include "settingsource.h"
#include "timeparse.h"

#include <QMap>
#include <QString>
#include <optional>

// The three files of a conversion, as given.
struct ConversionPaths {
    QString kmzPath;
    QString gpsPath;
    QString pxPath;
};

struct ConversionOptions {
    QString kmzPath;
    QString gpsPath;
    QString pxPath;
    TimeMs timeOffset = 0;
    // Sync points "PX_TIME@GPS_TIME" as given: their PX times are read by the PX log's rules.
    QStringList timeSync;
    MatchLimits limits;
    std::optional<DataZone> dataZone;
    QString channel;
    std::optional<qint64> gpsDay;
    DateOrder dateOrder = DateOrder::Unknown;
    ColorScaleOptions colors;
    // Where each setting that is not left at its default came from, by name.
    QMap<QString, SettingSource> sources;

    // The zone of a log's times that carry none, by the rule that holds for every log.
    ZoneChoice zoneChoice() const;
};

#endif
