// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_CONVERTERPROCESS_H
#define PENDRIX_TESTS_CONVERTERPROCESS_H

#include <QString>
#include <QStringList>

// Time limits stretch under AddressSanitizer, whose leak checking here unwinds the stack on
// every allocation (to tell Qt's own start-up allocations apart).
#ifdef __SANITIZE_ADDRESS__
inline constexpr int slowdown = 10;
#else
inline constexpr int slowdown = 1;
#endif

// How a run of the converter ended.
struct Run {
    int exitCode = -1; // -2 when it crashed, -1 when it did not finish in time
    QString output;    // its standard output, lines ending in "\n" on every platform
};

// An empty per-user configuration folder, so that no run reads the developer's own settings.
QString emptyConfigHome();

// Runs PendrixToKMZ.exe with `arguments` and waits up to a minute (times `slowdown`).
// `configHome` is the per-user configuration folder the converter sees (empty: one without
// settings). `fileSizeLimitKb` > 0 runs the converter under that file-size limit, as on a
// nearly full disk (Unix only).
Run runConverter(const QStringList &arguments, const QString &configHome = QString(),
                 int fileSizeLimitKb = 0);

#endif
