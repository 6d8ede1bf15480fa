// SPDX-License-Identifier: GPL-3.0-or-later

#include "matcher.h"

#include <algorithm>

namespace {

Match at(const Fix &fix)
{
    return {MatchOutcome::Matched, fix.latitude(), fix.longitude(), fix.altitude};
}

// Works in degrees. The difference is first brought within 180 either way, so the line takes the
// short way round: from 179.5 to -179.5 the raw -359 becomes 1, and at fraction 0.75 the sum
// 180.25 wraps to -179.75.
double interpolateLongitude(double from, double to, double fraction)
{
    double delta = to - from;
    if (delta > 180) {
        delta -= 360;
    } else if (delta < -180) {
        delta += 360;
    }
    double longitude = from + delta * fraction;
    if (longitude > 180) {
        longitude -= 360;
    } else if (longitude < -180) {
        longitude += 360;
    }
    return longitude;
}

} // namespace

Match matchTime(const std::vector<Fix> &fixes, TimeMs time, const MatchLimits &limits)
{
    // The first fix not earlier than `time`; the binary search relies on the fixes being sorted.
    const auto after = std::lower_bound(fixes.begin(), fixes.end(), time,
                                        [](const Fix &fix, TimeMs t) { return fix.time < t; });
    if (after == fixes.end()) {
        const Fix &last = fixes.back();
        return time - last.time <= limits.maxOutside ? at(last) : Match{MatchOutcome::AfterTrack};
    }
    if (after->time == time) {
        return at(*after);
    }
    if (after == fixes.begin()) {
        return after->time - time <= limits.maxOutside ? at(*after)
                                                       : Match{MatchOutcome::BeforeTrack};
    }
    // Here `time` lies strictly between the two fixes, so the divisor below is above zero.
    const Fix &before = *(after - 1);
    if (after->time - before.time > limits.maxGap) {
        return {MatchOutcome::InGap};
    }
    // A NaN altitude in either fix makes the interpolated altitude NaN, while the position stays
    // usable.
    const double fraction = double(time - before.time) / double(after->time - before.time);
    return {MatchOutcome::Matched,
            before.latitude() + (after->latitude() - before.latitude()) * fraction,
            interpolateLongitude(before.longitude(), after->longitude(), fraction),
            before.altitude + (after->altitude - before.altitude) * fraction};
}
