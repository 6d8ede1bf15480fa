// SPDX-License-Identifier: GPL-3.0-or-later

#include "clockshift.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr TimeMs halfHour = TimeMs(30) * 60 * 1000;
constexpr TimeMs day = TimeMs(24) * 60 * 60 * 1000;
constexpr int mostHalfHours = 28;
constexpr int mostDays = 7;

using Stretch = std::pair<TimeMs, TimeMs>; // first and last time placed, both included

// The times matchTime places, as closed stretches in order: the fixes no more than maxGap
// apart, and maxOutside beyond the track's ends.
std::vector<Stretch> coveredStretches(const std::vector<Fix> &fixes, const MatchLimits &limits)
{
    std::vector<Stretch> stretches;
    if (fixes.empty()) {
        return stretches;
    }
    TimeMs start = fixes.front().time - limits.maxOutside;
    for (std::size_t i = 1; i < fixes.size(); ++i) {
        if (fixes[i].time - fixes[i - 1].time > limits.maxGap) {
            stretches.emplace_back(start, fixes[i - 1].time);
            start = fixes[i].time;
        }
    }
    stretches.emplace_back(start, fixes.back().time + limits.maxOutside);
    return stretches;
}

// How many of the sorted times fall on a stretch once shifted: from whichever side has fewer
// entries, binary searches in the other.
qint64 placedCount(const std::vector<TimeMs> &sorted, const std::vector<Stretch> &stretches,
                   TimeMs shift)
{
    qint64 count = 0;
    if (stretches.size() <= sorted.size()) {
        for (const Stretch &stretch : stretches) {
            const auto from = std::lower_bound(sorted.begin(), sorted.end(), stretch.first - shift);
            const auto to = std::upper_bound(from, sorted.end(), stretch.second - shift);
            count += to - from;
        }
        return count;
    }
    for (const TimeMs time : sorted) {
        const TimeMs shifted = time + shift;
        const auto after =
            std::upper_bound(stretches.begin(), stretches.end(), shifted,
                             [](TimeMs t, const Stretch &stretch) { return t < stretch.first; });
        if (after != stretches.begin() && shifted <= (after - 1)->second) {
            ++count;
        }
    }
    return count;
}

} // namespace

void TimeSample::add(TimeMs time)
{
    if (seen++ % step != 0) {
        return;
    }
    kept.push_back(time);
    if (kept.size() < capacity) {
        return;
    }
    // Every other one kept: those at multiples of the doubled step.
    std::size_t to = 0;
    for (std::size_t from = 0; from < kept.size(); from += 2) {
        kept[to++] = kept[from];
    }
    kept.resize(to);
    step *= 2;
}

std::optional<ClockShift> likelyClockShift(const std::vector<TimeMs> &sample,
                                           const std::vector<Fix> &fixes, const MatchLimits &limits)
{
    const std::vector<Stretch> stretches = coveredStretches(fixes, limits);
    if (sample.empty() || stretches.empty()) {
        return std::nullopt;
    }
    std::vector<TimeMs> sorted = sample;
    std::sort(sorted.begin(), sorted.end());
    const auto sampled = qint64(sorted.size());
    const qint64 now = placedCount(sorted, stretches, 0);
    ClockShift best{0, now, sampled};
    // Nearer days first, then nearer zones, so that of equal counts the smallest shift stays.
    for (int days = 0; days <= mostDays; ++days) {
        for (int halves = 0; halves <= mostHalfHours; ++halves) {
            for (const TimeMs daySign : {1, -1}) {
                for (const TimeMs halfSign : {1, -1}) {
                    if ((days == 0 && daySign < 0) || (halves == 0 && halfSign < 0)) {
                        continue; // the same shift again
                    }
                    const TimeMs shift = daySign * days * day + halfSign * halves * halfHour;
                    const qint64 placed = shift == 0 ? now : placedCount(sorted, stretches, shift);
                    if (placed > best.placed) {
                        best = {shift, placed, sampled};
                    }
                }
            }
        }
    }
    if (best.shift == 0 || best.placed * 2 <= sampled || (best.placed - now) * 4 < sampled) {
        return std::nullopt;
    }
    return best;
}
