// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_LOGROLES_H
#define PENDRIX_LOGROLES_H

#include <QString>
#include <optional>

// Whether the two logs stand in the fields they belong in, judged by their first bytes before
// either is read: a GPS log in the PX field (NMEA sentences, GPX, TCX or KML markup, FIT or UBX
// bytes), a PX log in the GPS field (a table of timed readings without latitude and longitude
// columns), or one log in both. Read in the wrong role, each log fails with words about the
// other's format. The error says which log is which and what to do; nullopt when nothing is
// amiss, or when a log cannot be read at all (its own step says why).
std::optional<QString> logRolesError(const QString &gpsPath, const QString &pxPath);

#endif
