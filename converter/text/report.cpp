// SPDX-License-Identifier: GPL-3.0-or-later

#include "report.h"

#include "pathtext.h"

#include <QLocale>

namespace {
// Writes report lines in UTF-8, each flushed as soon as it is written, with progress lines at
// least this far apart.
constexpr qint64 progressIntervalMs = 500;
}

Report::Report(QIODevice *device) : out(device)
{
    out.setCodec("UTF-8");
    // Started here, so work that ends within the first interval shows no progress line.
    sinceProgress.start();
}

void Report::line(const QString &text)
{
    // The line end is added after escaping, so it stays a real one.
    out << printableText(text) << '\n';
    out.flush();
}

void Report::skipped(const SkipLog &skips)
{
    if (skips.total() == 0) {
        return;
    }
    line(QStringLiteral("  ") + skips.summary());
    for (const QString &example : skips.examples()) {
        line(QStringLiteral("    ") + example);
    }
}

void Report::progress(const QString &what, int percent)
{
    if (sinceProgress.elapsed() < progressIntervalMs) {
        return;
    }
    sinceProgress.restart();
    line(QStringLiteral("  %1: %2%").arg(what).arg(percent));
}

QString groupedNumber(qint64 value)
{
    // A fixed locale groups by commas on every system.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value);
}
