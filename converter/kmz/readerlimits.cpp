#include "readerlimits.h"

#include "report.h"

QString readerLimitsWarning(qint64 readings)
{
    if (readings < readingsReadersStruggleWith) {
        return {};
    }
    const QString what =
        readings < readingsReadersFailWith
            ? QStringLiteral("Marble and web maps (togeojson) take minutes to open it, and "
                             "QGIS draws the readings as one block of colour")
            : QStringLiteral("Marble and web maps (togeojson) cannot open it, GDAL and QGIS "
                             "take minutes and gigabytes, and QGIS draws the readings as one "
                             "block of colour");
    return QStringLiteral("Warning: %1 readings are more than most map viewers show well: %2 "
                          "(from about %3 readings). Split the survey by day (a PX log and a "
                          "KMZ for each day), or also write the GIS files with "
                          "--also=geojson,csv and open those in QGIS.")
        .arg(groupedNumber(readings), what,
             groupedNumber(readings < readingsReadersFailWith ? readingsReadersStruggleWith
                                                              : readingsReadersFailWith));
}
