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
    OtherOutputs also;
    // Where each setting that is not left at its default came from, by name.
    QMap<QString, SettingSource> sources;

    // The zone of a log's times that carry none, by the rule that holds for every log.
    ZoneChoice zoneChoice() const;
};

#endif
