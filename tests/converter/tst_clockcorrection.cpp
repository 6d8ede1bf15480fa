// SPDX-License-Identifier: GPL-3.0-or-later

// The PX clock turned into GPS time: an offset, or sync points with a rate between them.
#include "clockcorrection.h"

#include <QTest>
#include <vector>

namespace {

using Points = std::vector<ClockCorrection::Point>;

struct Case {
    const char *name;
    ClockCorrection correction;
    std::vector<std::pair<TimeMs, TimeMs>> pxToGps;
};

// A clock that gains 10 s in 5 h, set right at 0.
const Points gainsTenSeconds{{0, 0}, {18'010'000, 18'000'000}};
// Two segments: twice as fast as GPS, then half as fast.
const Points twoRates{{0, 0}, {1000, 2000}, {2000, 2500}};

std::vector<Case> cases()
{
    return {
        {"no correction", ClockCorrection(), {{0, 0}, {-5, -5}}},
        {"offset", ClockCorrection(4000), {{1000, 5000}, {-4000, 0}}},
        {"one point is its offset",
         ClockCorrection(Points{{1000, 5000}}),
         {{999'999, 1'003'999}, {0, 4000}}},
        {"drift between two points",
         ClockCorrection(gainsTenSeconds),
         {{0, 0}, {9'005'000, 9'000'000}, {18'010'000, 18'000'000}}},
        {"drift goes on beyond them",
         ClockCorrection(gainsTenSeconds),
         {{36'020'000, 36'000'000}, {-18'010'000, -18'000'000}}},
        {"each segment its own rate",
         ClockCorrection(twoRates),
         {{500, 1000}, {1000, 2000}, {1500, 2250}, {2000, 2500}}},
        {"nearest segment's rate beyond the ends",
         ClockCorrection(twoRates),
         {{3000, 3000}, {-1000, -2000}}},
        {"out of order, the segment found again",
         ClockCorrection(twoRates),
         {{1500, 2250}, {500, 1000}, {3000, 3000}, {-1000, -2000}, {1500, 2250}}},
    };
}

} // namespace

class ClockCorrectionTest : public QObject {
    Q_OBJECT

private slots:
    void gpsTimes();
    void differenceWithoutRounding();
    void wildRateStaysInRange();
};

void ClockCorrectionTest::gpsTimes()
{
    for (const Case &row : cases()) {
        for (const auto &[px, gps] : row.pxToGps) {
            QVERIFY2(row.correction.toGps(px) == gps,
                     qPrintable(QStringLiteral("%1: %2 ms gives %3, not %4")
                                    .arg(QLatin1String(row.name))
                                    .arg(px)
                                    .arg(row.correction.toGps(px))
                                    .arg(gps)));
        }
    }
}

// The report's figures: 10 s gained over 18 010 s of the PX clock, half of it half-way.
void ClockCorrectionTest::differenceWithoutRounding()
{
    const ClockCorrection correction(gainsTenSeconds);
    QCOMPARE(correction.differenceAt(0), 0.0);
    QCOMPARE(correction.differenceAt(9'005'000), -5000.0);
    QCOMPARE(correction.differenceAt(1), -1.0 / 1801);
    QVERIFY(!correction.isConstant());
    QVERIFY(ClockCorrection(Points{{1, 2}}).isConstant());
}

// A rate of a trillion, far from its points: a time no reading can be written at, not an
// overflow.
void ClockCorrectionTest::wildRateStaysInRange()
{
    const ClockCorrection correction(Points{{0, 0}, {1, 1'000'000'000'000}});
    QVERIFY(!isWritableTime(correction.toGps(253'402'300'799'000)));
    QVERIFY(!isWritableTime(correction.toGps(-62'135'596'800'000)));
    QCOMPARE(correction.toGps(1), TimeMs{1'000'000'000'000});
}

QTEST_GUILESS_MAIN(ClockCorrectionTest)
#include "tst_clockcorrection.moc"
