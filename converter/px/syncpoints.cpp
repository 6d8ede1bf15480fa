// SPDX-License-Identifier: GPL-3.0-or-later

#include "syncpoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString secondsText(double ms)
{
    return QString::number(std::abs(ms) / 1000, 'f', 1) + QStringLiteral(" s");
}

// The sign follows differenceAt(), GPS time minus PX time, so a positive value means the PX clock
// is behind. Anything under 50 ms would print as "0.0 s", so it is reported as agreement instead.
QString differenceText(double ms)
{
    if (std::abs(ms) < 50) {
        return QStringLiteral("on GPS time");
    }
    return secondsText(ms) +
           (ms > 0 ? QStringLiteral(" behind GPS") : QStringLiteral(" ahead of GPS"));
}

} // namespace

// `correction` is assigned only after every point has passed, so on an error the caller's value is
// left as it was.
std::optional<QString> clockFromSyncPoints(const QStringList &points, const QString &source,
                                           const PxLog &px, ClockCorrection &correction)
{
    struct Given {
        ClockCorrection::Point point;
        // Kept so that an error found after sorting can still quote the point as the user wrote
        // it.
        QString text;
    };
    std::vector<Given> given;
    for (const QString &text : points) {
        const int at = int(text.indexOf(QLatin1Char('@')));
        const std::optional<TimeMs> pxTime = px.readTime(text.left(at).trimmed().toUtf8());
        const std::optional<TimeMs> gpsTime =
            parseTimestamp(text.mid(at + 1).trimmed().toUtf8(), 0);
        if (!pxTime || !gpsTime) {
            return QStringLiteral("The time-sync point \"%1\" (%2) gives a PX time that the PX "
                                  "log's own rules cannot read: write it as the log writes its "
                                  "times, date included.")
                .arg(text, source);
        }
        given.push_back({{*pxTime, *gpsTime}, text});
    }
    // Points may be given in any order, but ClockCorrection needs them by PX time. Once sorted,
    // equal PX times are neighbours, so comparing each point with the one before it is enough. The
    // stable sort keeps equal ones in the order given, which is the order the message quotes them
    // in.
    std::stable_sort(given.begin(), given.end(),
                     [](const Given &a, const Given &b) { return a.point.px < b.point.px; });
    std::vector<ClockCorrection::Point> sorted;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (i > 0 && given[i].point.px == given[i - 1].point.px) {
            return QStringLiteral("The time-sync points \"%1\" and \"%2\" (%3) give the same PX "
                                  "time: each point needs a PX time of its own.")
                .arg(given[i - 1].text, given[i].text, source);
        }
        // Equal GPS times are refused too: PX times 0 and 1000 both mapped to GPS 5000 would make
        // GPS time stand still between them.
        if (i > 0 && given[i].point.gps <= given[i - 1].point.gps) {
            return QStringLiteral("The time-sync points \"%1\" and \"%2\" (%3) are not in the same "
                                  "order on both clocks: the later PX time must have the later "
                                  "GPS time, or the correction would run backwards.")
                .arg(given[i - 1].text, given[i].text, source);
        }
        sorted.push_back(given[i].point);
    }
    correction = ClockCorrection(std::move(sorted));
    return std::nullopt;
}

QString clockCorrectionLine(const ClockCorrection &correction,
                            const std::pair<TimeMs, TimeMs> &span)
{
    const double first = correction.differenceAt(span.first);
    const double last = correction.differenceAt(span.second);
    const QString firstAt = formatReadableUtc(correction.toGps(span.first));
    // One rate-free sentence is enough for a constant offset. The equal-ends test also keeps the
    // division below from having a zero divisor, as with a log of a single reading.
    if (correction.isConstant() || span.first == span.second) {
        return QStringLiteral("Time sync: the PX clock was %1 at %2")
            .arg(differenceText(first), firstAt);
    }
    // A growing difference means the PX clock falls further behind. From 4000 ms to 11500 ms over
    // 5 hours (18,000,000 ms) gives 7500 / 18,000,000 * 3,600,000 = 1500 ms, shown as "loses 1.5 s
    // an hour".
    const double perHour = (last - first) / double(span.second - span.first) * 3'600'000;
    return QStringLiteral("Time sync: the PX clock was %1 at %2 and %3 at %4: it %5 %6 an hour")
        .arg(differenceText(first), firstAt, differenceText(last),
             formatReadableUtc(correction.toGps(span.second)),
             perHour > 0 ? QStringLiteral("loses") : QStringLiteral("gains"),
             QString::number(std::abs(perHour) / 1000, 'g', 3) + QStringLiteral(" s"));
}
