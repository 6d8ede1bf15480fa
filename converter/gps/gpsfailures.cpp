// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpsfailures.h"

#include "gpslog.h"
#include "report.h"

// Words the messages about GPS logs that several formats share, from a reader's result, the log's
// name and the finished track. The functions only build text and keep no state. Damage has two
// wordings, depending on whether a fix came before it.
QString shownSize(qint64 bytes)
{
    // The shifts round down, so 1536 MiB is shown as "1 GiB".
    return bytes >= (qint64{1} << 30) ? QStringLiteral("%1 GiB").arg(bytes >> 30)
                                      : QStringLiteral("%1 MiB").arg(bytes >> 20);
}

QString unknownGpsFormatError()
{
    return QStringLiteral("The GPS log is none of the formats that are read: %1. Check that "
                          "you chose the receiver's log, or export the track in one of them.")
        .arg(gpsFormatList());
}

QString damagedBeforeAnyFixError(const QString &shownLog, const GpsReadResult &result)
{
    return QStringLiteral("The GPS log %1 is damaged (%2) and holds no fix before the damage. "
                          "Check that it was written completely.")
        .arg(shownLog, result.damage);
}

QString damageLine(const GpsReadResult &result, const QString &fileName, const Track &track)
{
    // One arg() call for the name and the place, so that a "%2" in a file name is never taken
    // for the place to fill.
    const QString place = QString::number(result.damagedAt);
    // Binary logs give "ride.fit, byte 512", text logs "ride.csv:12" with the line number.
    const QString where = result.damagedAtByte ? QStringLiteral("%1, byte %2").arg(fileName, place)
                                               : QStringLiteral("%1:%2").arg(fileName, place);
    // Needs the finished track for its count. An empty one is the case for
    // damagedBeforeAnyFixError().
    const QString used = track.size() == 1 ? QStringLiteral("the fix before it is used")
                                           : QStringLiteral("the %1 fixes before it are used")
                                                 .arg(groupedNumber(qint64(track.size())));
    return QStringLiteral("  The log is damaged at %1 (%2); %3.").arg(where, result.damage, used);
}

QString noValidFixError(const QString &shownLog)
{
    return QStringLiteral("The GPS log %1 holds no valid fix. Check that it is the log of the "
                          "receiver and that the receiver had a fix while it recorded.")
        .arg(shownLog);
}
