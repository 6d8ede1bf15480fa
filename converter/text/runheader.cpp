// SPDX-License-Identifier: GPL-3.0-or-later

#include "runheader.h"

#include <cstdlib>

QString runHeaderLine(const QString &program, const QString &version, const QDateTime &localNow)
{
    constexpr int secondsPerMinute = 60;
    constexpr int minutesPerHour = 60;
    const int offsetMinutes = localNow.offsetFromUtc() / secondsPerMinute;
    const int magnitude = std::abs(offsetMinutes);
    // An ASCII sign, so that the offset can be copied into a setting as it stands.
    const QString zone = QStringLiteral("UTC%1%2:%3")
                             .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(magnitude / minutesPerHour, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % minutesPerHour, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 %2, run of %3 local time (%4)")
        .arg(program, version, localNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), zone);
}
