/*
 * Asks matchTime() for times at, just inside and just beyond its limits, on one short track shared
 * by all rows. Each row gives a time with the outcome and position expected of it. These hold only
 * together with the fixes below and the limits set in boundaries(), so a change to either means
 * working out the rows anew.
 */
#include "matcher.h"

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

class MatcherTest : public QObject {
    Q_OBJECT

private slots:
    void boundaries_data();
    void boundaries();
};

void MatcherTest::boundaries_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude"); // NaN: unknown

    const double none = std::nan("");
    const int matched = int(MatchOutcome::Matched);
    QTest::newRow("exactly at the first fix") << qint64(0) << matched << 10.0 << 20.0 << 100.0;
    // 2,500 ms is a quarter of the way from 0 to 10,000, so the altitude is 100 + 0.25 × 100 =
    // 125.
    QTest::newRow("between two fixes") << qint64(2500) << matched << 10.25 << 20.25 << 125.0;
    QTest::newRow("exactly at a fix after a gap")
        << qint64(200000) << matched << 12.0 << 179.0 << none;
    QTest::newRow("within max-outside before")
        << qint64(-10000) << matched << 10.0 << 20.0 << 100.0;
    // The zeros fill the columns only: a position is compared just for matched rows.
    QTest::newRow("beyond max-outside before")
        << qint64(-10001) << int(MatchOutcome::BeforeTrack) << 0.0 << 0.0 << 0.0;
    QTest::newRow("within max-outside after")
        << qint64(220000) << matched << 13.0 << -179.0 << none;
    QTest::newRow("beyond max-outside after")
        << qint64(220001) << int(MatchOutcome::AfterTrack) << 0.0 << 0.0 << 0.0;
    QTest::newRow("in a gap wider than max-gap")
        << qint64(100000) << int(MatchOutcome::InGap) << 0.0 << 0.0 << 0.0;
    // Three quarters of the way from 179° to -179° by the short side: 179 + 0.75 × 2 = 180.5,
    // which is -179.5. Plain interpolation would give -89.5.
    QTest::newRow("across the 180° meridian")
        << qint64(207500) << matched << 12.75 << -179.5 << none;
    QTest::newRow("across the meridian, west side")
        << qint64(202500) << matched << 12.25 << 179.5 << none;
}

void MatcherTest::boundaries()
{
    QFETCH(qint64, time);
    QFETCH(int, outcome);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);

    MatchLimits limits;
    // In milliseconds, like the fixes' times.
    limits.maxGap = 120000;
    limits.maxOutside = 10000;
    const Match match = matchTime(fixes, time, limits);
    QCOMPARE(int(match.outcome), outcome);
    if (match.outcome == MatchOutcome::Matched) {
        QCOMPARE(QString::number(match.latitude, 'f', 7), QString::number(latitude, 'f', 7));
        QCOMPARE(QString::number(match.longitude, 'f', 7), QString::number(longitude, 'f', 7));
        // NaN equals nothing, not even itself, so whether the altitude is known is compared before
        // its value.
        QCOMPARE(std::isnan(match.altitude), std::isnan(altitude));
        if (!std::isnan(altitude)) {
            QCOMPARE(match.altitude, altitude);
        }
    }
}

QTEST_GUILESS_MAIN(MatcherTest)
#include "tst_matcher.moc"
