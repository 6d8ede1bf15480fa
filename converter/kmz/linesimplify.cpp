// SPDX-License-Identifier: GPL-3.0-or-later

#include "linesimplify.h"

#include "geobox.h"

#include <QtMath>
#include <cmath>
#include <utility>

namespace {

// A point of the line in metres east and north of the line's first point: over the few
// kilometres a line runs, flat is near enough.
struct Flat {
    double east;
    double north;
};

double distanceToSegment(Flat point, Flat from, Flat to)
{
    const double dx = to.east - from.east;
    const double dy = to.north - from.north;
    const double length2 = dx * dx + dy * dy;
    double along = 0;
    if (length2 > 0) {
        along = ((point.east - from.east) * dx + (point.north - from.north) * dy) / length2;
        along = std::fmax(0.0, std::fmin(1.0, along));
    }
    return std::hypot(point.east - (from.east + along * dx),
                      point.north - (from.north + along * dy));
}

} // namespace

std::vector<Fix> simplifiedLine(const std::vector<Fix> &line, double toleranceMetres)
{
    if (line.size() <= 2) {
        return line;
    }
    const double latitude0 = line.front().latitude();
    const double longitude0 = line.front().longitude();
    const double eastScale = metresPerDegreeOfLatitude * std::cos(qDegreesToRadians(latitude0));
    std::vector<Flat> flat;
    flat.reserve(line.size());
    for (const Fix &fix : line) {
        flat.push_back({(fix.longitude() - longitude0) * eastScale,
                        (fix.latitude() - latitude0) * metresPerDegreeOfLatitude});
    }
    std::vector<bool> kept(line.size(), false);
    kept.front() = kept.back() = true;
    // Spans still to look at, kept on a stack rather than by recursion: a line of thousands of
    // points could otherwise nest as deep.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = -1;
        std::size_t farthestAt = first;
        for (std::size_t point = first + 1; point < last; ++point) {
            const double distance = distanceToSegment(flat[point], flat[first], flat[last]);
            if (distance > farthest) {
                farthest = distance;
                farthestAt = point;
            }
        }
        if (farthest > toleranceMetres) {
            kept[farthestAt] = true;
            spans.emplace_back(first, farthestAt);
            spans.emplace_back(farthestAt, last);
        }
    }
    std::vector<Fix> simplified;
    for (std::size_t point = 0; point < line.size(); ++point) {
        if (kept[point]) {
            simplified.push_back(line[point]);
        }
    }
    return simplified;
}
