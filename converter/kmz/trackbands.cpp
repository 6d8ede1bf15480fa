// SPDX-License-Identifier: GPL-3.0-or-later

#include "trackbands.h"

#include <algorithm>

// Holds back one reading at a time: add() settles the pending one once the next shows how far it
// reaches, and finish() settles the last, which would otherwise stay unpainted. The fixes must be
// in time order, because paint() finds them by binary search, and must outlive this object, which
// keeps a reference.
TrackBands::TrackBands(std::vector<Fix> &fixes, TimeMs maxGap) : fixes(fixes), maxGap(maxGap) {}

void TrackBands::add(TimeMs time, int band)
{
    std::optional<TimeMs> middle;
    if (pending && time >= pending->time && time - pending->time <= maxGap) {
        middle = pending->time + (time - pending->time) / 2;
    }
    if (pending) {
        settle(middle);
    }
    pending = Pending{time, qint8(band), middle};
}

void TrackBands::finish()
{
    if (pending) {
        settle(std::nullopt);
        pending.reset();
    }
}

void TrackBands::settle(std::optional<TimeMs> until)
{
    const Pending &reading = *pending;
    const TimeMs alone = maxGap / 2;
    // With maxGap 10000, a lone reading at 50000 reaches 5000 either way and paints the fixes from
    // 45000 to 55000 inclusive.
    const TimeMs before =
        reading.from ? reading.time - *reading.from : (until ? *until - reading.time : alone);
    const TimeMs after = until ? *until - reading.time : before;
    // An end of its own reach is the reading's; a shared one is the next reading's.
    paint(reading.time - before, until ? *until : reading.time + after + 1, reading.band);
}

void TrackBands::paint(TimeMs from, TimeMs until, qint8 band)
{
    const auto earlier = [](const Fix &fix, TimeMs time) {
        return fix.time < time;
    };
    // The cursor serves only while the fix before it is earlier than `from`; a step back in time
    // searches from the start.
    const bool onwards = cursor == 0 || fixes[cursor - 1].time < from;
    auto fix = onwards ? std::lower_bound(fixes.begin() + std::ptrdiff_t(cursor), fixes.end(), from,
                                          earlier)
                       : std::lower_bound(fixes.begin(), fixes.end(), from, earlier);
    for (; fix != fixes.end() && fix->time < until; ++fix) {
        fix->readingBand = band;
    }
    cursor = std::size_t(fix - fixes.begin());
}
