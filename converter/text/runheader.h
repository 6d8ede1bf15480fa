// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_RUNHEADER_H
#define PENDRIX_RUNHEADER_H

#include <QDateTime>
#include <QString>

// The first line of a run: "PendrixToKMZ.exe 1.2.0, run of 2026-06-03 10:15:05 local time
// (UTC+02:00)". The window's pane keeps the output of every run, one after the other; this line
// is where each one starts.
QString runHeaderLine(const QString &program, const QString &version, const QDateTime &localNow);

#endif
