// SPDX-License-Identifier: GPL-3.0-or-later

// The track: fixes merged into time order, and where a time falls on it.
#include "matcher.h"
#include "track.h"

#include <QTest>

namespace {

// Fixes at 0 s, 10 s and 200 s (a gap of 190 s); the last pair crosses the 180° meridian.
const std::vector<Fix> fixes{
    Fix::at(0, 10.0, 20.0, 100.0),
    Fix::at(10000, 11.0, 21.0, 200.0),
    Fix::at(200000, 12.0, 179.0, std::nan("")),
    Fix::at(210000, 13.0, -179.0, std::nan("")),
};

} // namespace

// Places times on the four fixes above with matchTime, and checks that merging keeps the start of
// a segment. Each row of boundaries_data runs boundaries() once, with limits of 120 s for a gap
// and 10 s outside the track. The merging test builds its own Track: it adds fixes out of order,
// calls finish() and then reads the points.
class TrackTest : public QObject {
    Q_OBJECT

private slots:
    void boundaries_data();
    void boundaries();
    void segmentBreaksSurviveMerging();
};

void TrackTest::boundaries_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude"); // NaN: unknown

    const double none = std::nan("");
    // The outcome travels as an int, so the enum needs no metatype for its column.
    const int matched = int(MatchOutcome::Matched);
    QTest::newRow("exactly at the first fix") << qint64(0) << matched << 10.0 << 20.0 << 100.0;
    // A quarter of the way from 0 to 10000 ms: latitude 10 + 0.25 and altitude 100 + 0.25 × 100 =
    // 125.
    QTest::newRow("between two fixes") << qint64(2500) << matched << 10.25 << 20.25 << 125.0;
    QTest::newRow("exactly at a fix after a gap")
        << qint64(200000) << matched << 12.0 << 179.0 << none;
    // The limit is inclusive, and the position is the first fix's own, not one extrapolated.
    QTest::newRow("within max-outside before")
        << qint64(-10000) << matched << 10.0 << 20.0 << 100.0;
    // The zeros are fillers: boundaries() compares positions only for a matched time.
    QTest::newRow("beyond max-outside before")
        << qint64(-10001) << int(MatchOutcome::BeforeTrack) << 0.0 << 0.0 << 0.0;
    QTest::newRow("within max-outside after")
        << qint64(220000) << matched << 13.0 << -179.0 << none;
    QTest::newRow("beyond max-outside after")
        << qint64(220001) << int(MatchOutcome::AfterTrack) << 0.0 << 0.0 << 0.0;
    QTest::newRow("in a gap wider than max-gap")
        << qint64(100000) << int(MatchOutcome::InGap) << 0.0 << 0.0 << 0.0;
    // 7500 of 10000 ms across 2° of longitude: 179 + 1.5 = 180.5, which wraps to -179.5.
    QTest::newRow("across the 180° meridian")
        << qint64(207500) << matched << 12.75 << -179.5 << none;
    QTest::newRow("across the meridian, west side")
        << qint64(202500) << matched << 12.25 << 179.5 << none;
}

void TrackTest::boundaries()
{
    QFETCH(qint64, time);
    QFETCH(int, outcome);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    MatchLimits limits;
    limits.maxGap = 120000;
    limits.maxOutside = 10000;
    const Match match = matchTime(fixes, time, limits);
    QCOMPARE(int(match.outcome), outcome);
    if (match.outcome == MatchOutcome::Matched) {
        QCOMPARE(QString::number(match.latitude, 'f', 7), QString::number(latitude, 'f', 7));
        QCOMPARE(QString::number(match.longitude, 'f', 7), QString::number(longitude, 'f', 7));
        // NaN is not equal to itself, so whether the altitude is known is compared before its
        // value.
        QCOMPARE(std::isnan(match.altitude), std::isnan(altitude));
        if (!std::isnan(altitude)) {
            QCOMPARE(match.altitude, altitude);
        }
    }
}

void TrackTest::segmentBreaksSurviveMerging()
{
    Track track;
    const auto fix = [](TimeMs time, bool startsSegment) {
        Fix f = Fix::at(time, 1, 2, 3);
        f.startsSegment = startsSegment;
        return f;
    };
    // Two segments that share their boundary instant, given out of order.
    track.add(fix(3000, false));
    track.add(fix(1000, true));
    track.add(fix(2000, false));
    track.add(fix(2000, true));
    track.add(fix(4000, false));
    track.finish();
    // Five fixes go in, and the two at 2000 ms become one. That one ends the first segment, so the
    // break moves on to the fix at 3000 ms, which was added without it.
    QCOMPARE(track.size(), std::size_t(4));
    QVERIFY(track.points()[0].startsSegment);
    QVERIFY(!track.points()[1].startsSegment);
    QVERIFY(track.points()[2].startsSegment);
    QVERIFY(!track.points()[3].startsSegment);
}

QTEST_GUILESS_MAIN(TrackTest)
#include "tst_track.moc"
