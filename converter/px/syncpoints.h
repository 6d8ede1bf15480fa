// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SYNCPOINTS_H
#define PENDRIX_SYNCPOINTS_H

#include "clockcorrection.h"
#include "pxlog.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The correction of time-sync points "PX_TIME@GPS_TIME", their PX times read by the log's
// own rules; the error when a point cannot be read, two give the same PX time, or the two
// clocks would run in opposite directions between them. `source` is where they were given.
std::optional<QString> clockFromSyncPoints(const QStringList &points, const QString &source,
                                           const PxLog &px, ClockCorrection &correction);

// The report's line on the correction at the first and last reading (`span`, on the PX
// clock) and the rate between: "the PX clock was 4.0 s behind GPS at … and 11.5 s behind at
// …: it loses 1.5 s an hour".
QString clockCorrectionLine(const ClockCorrection &correction,
                            const std::pair<TimeMs, TimeMs> &span);

#endif
