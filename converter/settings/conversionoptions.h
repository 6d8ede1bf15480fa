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

// Whether the KMZ gets the folder "Overview": `Auto` gives it to large surveys.
enum class OverviewChoice { Auto, On, Off };
// The files written beside the KMZ, under its name, besides the KMZ itself.
struct OtherOutputs {
    bool geoJson = false; // NAME.geojson, with its QGIS style NAME.qml
    bool csv = false;     // NAME.csv, with NAME.csvt and NAME.prj for GDAL

    bool any() const { return geoJson || csv; }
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
    // The colour channel's unit, as given; empty for the one its column's name gives, if any.
    QString unit;
    // The level at and above which a reading is an alarm, and its text as given.
    std::optional<double> alarm;
    QString alarmText;
    OverviewChoice overview = OverviewChoice::Auto;
    OtherOutputs also;
    // Where each setting that is not left at its default came from, by name.
    QMap<QString, SettingSource> sources;

    // The zone of a log's times that carry none, by the rule that holds for every log.
    ZoneChoice zoneChoice() const;
};

#endif
