// SPDX-License-Identifier: GPL-3.0-or-later

#include "readerlimits.h"

#include "report.h"

// Turns a count of readings into a warning by testing it against two thresholds: the lower decides
// whether there is a warning at all, the upper which of two descriptions it carries.
QString readerLimitsWarning(qint64 readings)
{
    if (readings < readingsReadersStruggleWith) {
        return {};
    }
    // Both tests are strict, so exactly 50,000 readings get this milder text and exactly 200,000
    // the graver one.
    const QString what =
        readings < readingsReadersFailWith
            ? QStringLiteral("QGIS draws the readings as one block of colour, and web maps "
                             "(togeojson) need about 2 GB to read it")
            : QStringLiteral("QGIS draws the readings as one block of colour, web maps "
                             "(togeojson) need over 4 GB (and cannot read 1,000,000 readings at "
                             "all), and Marble needs half a minute and a gigabyte or more");
    // The threshold quoted as %2 is picked by the same test as the text: 60,000 readings quote
    // 50,000.
    return QStringLiteral("Warning: %1 readings are more than most map viewers show well: from "
                          "about %2 readings, %3. Split the survey by day (a PX log and a KMZ "
                          "for each day), or also write the GIS files with --also=geojson,csv "
                          "and open those in QGIS.")
        .arg(groupedNumber(readings),
             groupedNumber(readings < readingsReadersFailWith ? readingsReadersStruggleWith
                                                              : readingsReadersFailWith),
             what);
}
