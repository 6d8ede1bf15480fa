// SPDX-License-Identifier: GPL-3.0-or-later

// The clock shift that would place readings that miss the track, and the sample it looks at.
#include "clockshift.h"
#include "matcher.h"

#include <QTest>

namespace {

constexpr TimeMs second = 1000;
constexpr TimeMs minute = 60 * second;
constexpr TimeMs hour = 60 * minute;
constexpr TimeMs day = 24 * hour;
constexpr TimeMs eight = 20607 * day + 8 * hour; // 2026-06-03 08:00:00 UTC

// 08:00 to 10:00 at a fix every 10 s, but for a gap of 10 minutes at 09:00 that is not
// bridged: readings in it are not placed.
std::vector<Fix> track()
{
    std::vector<Fix> fixes;
    for (TimeMs time = eight; time <= eight + 2 * hour; time += 10 * second) {
        if (time <= eight + hour || time >= eight + hour + 10 * minute) {
            fixes.push_back(Fix::at(time, 47.0, 8.0, 400.0));
        }
    }
    return fixes;
}

// A reading every `every` from `from` to `to`.
std::vector<TimeMs> readings(TimeMs from, TimeMs to, TimeMs every)
{
    std::vector<TimeMs> times;
    for (TimeMs time = from; time <= to; time += every) {
        times.push_back(time);
    }
    return times;
}

} // namespace

class ClockShiftTest : public QObject {
    Q_OBJECT

private slots:
    void shiftFound_data();
    void shiftFound();
    void sampleKeepsEveryKthTime();
};

void ClockShiftTest::shiftFound_data()
{
    QTest::addColumn<std::vector<TimeMs>>("times");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("shift");

    const TimeMs from = eight + 10 * minute;
    const TimeMs to = eight + 110 * minute;
    const TimeMs every = 30 * second;
    QTest::newRow("local time at +02:00 read as UTC")
        << readings(from + 2 * hour, to + 2 * hour, every) << true << qint64(-2 * hour);
    QTest::newRow("local time at -05:30 read as UTC")
        << readings(from - 11 * hour / 2, to - 11 * hour / 2, every) << true
        << qint64(11 * hour / 2);
    QTest::newRow("the instrument's date a day behind")
        << readings(from - day, to - day, every) << true << qint64(day);
    QTest::newRow("a day ahead and local time at +02:00")
        << readings(from + day + 2 * hour, to + day + 2 * hour, every) << true
        << qint64(-day - 2 * hour);
    QTest::newRow("spanning hours the track does not")
        << readings(eight - 8 * hour, eight + 16 * hour, minute) << false << qint64(0);
    QTest::newRow("already on the track") << readings(from, to, every) << false << qint64(0);
    QTest::newRow("ten days off") << readings(from + 10 * day, to + 10 * day, every) << false
                                  << qint64(0);
    QTest::newRow("no reading") << std::vector<TimeMs>{} << false << qint64(0);
}

void ClockShiftTest::shiftFound()
{
    QFETCH(std::vector<TimeMs>, times);
    QFETCH(bool, found);
    QFETCH(qint64, shift);

    const std::vector<Fix> fixes = track();
    const MatchLimits limits;
    const std::optional<ClockShift> result = likelyClockShift(times, fixes, limits);
    QCOMPARE(result.has_value(), found);
    if (!result) {
        return;
    }
    QCOMPARE(result->shift, shift);
    QCOMPARE(result->sampled, qint64(times.size()));
    // What the search counts is what matching each shifted time places, gap and ends included.
    qint64 placed = 0;
    for (const TimeMs time : times) {
        if (matchTime(fixes, time + shift, limits).outcome == MatchOutcome::Matched) {
            ++placed;
        }
    }
    QCOMPARE(result->placed, placed);
    QVERIFY(placed < qint64(times.size())); // the gap leaves some out
}

void ClockShiftTest::sampleKeepsEveryKthTime()
{
    TimeSample few(8);
    for (TimeMs time = 0; time < 7; ++time) {
        few.add(time);
    }
    QVERIFY(few.isWhole());
    QCOMPARE(few.times(), (std::vector<TimeMs>{0, 1, 2, 3, 4, 5, 6}));

    TimeSample many(8);
    for (TimeMs time = 0; time < 100; ++time) {
        many.add(time);
    }
    QVERIFY(!many.isWhole());
    QCOMPARE(many.times(), (std::vector<TimeMs>{0, 16, 32, 48, 64, 80, 96}));
}

QTEST_GUILESS_MAIN(ClockShiftTest)
#include "tst_clockshift.moc"
