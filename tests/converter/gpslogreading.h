// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_GPSLOGREADING_H
#define PENDRIX_TESTS_GPSLOGREADING_H

#include "gpslog.h"

#include <QString>
#include <QStringList>

// A GPS log read as the converter reads it, with what the report says about it.
struct Read {
    bool ok = false;
    QString error;
    QString output;
    Track track;
};

Read readLog(const QString &path, const GpsLogOptions &options = {});
// "time lat lon [alt] [|]", a bar before a fix that starts a segment.
QStringList fixTexts(const Track &track);
// Same times, positions within 1e-6 degrees; the first difference otherwise.
QString differences(const Track &got, const Track &expected);

#endif
