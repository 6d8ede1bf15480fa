// SPDX-License-Identifier: GPL-3.0-or-later

// The summary's parts on their own: units read from column names, the distance along a track
// with gaps, and the spill of the placed readings read back whole.
#include "readingspill.h"
#include "surveyfigures.h"

#include <QTest>
#include <cmath>

// Each test here is a pair of slots: Qt Test calls the one ending in _data once to fill a table,
// then runs its partner once for each row. The names and types given to addColumn have to match
// the QFETCH lines of the partner, or the run aborts. Expected figures stand in the rows or are
// computed from the same formula that made the input. The tests share no members, so one can be
// run alone.
class SurveyFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void unitsFromColumnNames_data();
    void unitsFromColumnNames();
    void distanceAlongTheTrack_data();
    void distanceAlongTheTrack();
    void spillReadsBackWhatWasPutAside_data();
    void spillReadsBackWhatWasPutAside();
};

// Brackets at the end of a column name hold its unit, and a blank before them belongs to neither
// part: "pm25 (µg/m³)" gives "pm25" and "µg/m³". The last four rows are the cases where the name
// stays whole and the unit is empty.
void SurveyFiguresTest::unitsFromColumnNames_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");

    QTest::newRow("square brackets") << "dose_rate [µSv/h]"
                                     << "dose_rate"
                                     << "µSv/h";
    QTest::newRow("round brackets") << "pm25 (µg/m³)"
                                    << "pm25"
                                    << "µg/m³";
    QTest::newRow("no blank before them") << "temp[°C]"
                                          << "temp"
                                          << "°C";
    QTest::newRow("none") << "signal_mV"
                          << "signal_mV"
                          << "";
    QTest::newRow("digits tell apart two columns of one name") << "a (2)"
                                                               << "a (2)"
                                                               << "";
    QTest::newRow("brackets alone are the name") << "[cps]"
                                                 << "[cps]"
                                                 << "";
    QTest::newRow("brackets within the name") << "dose (gamma) total"
                                              << "dose (gamma) total"
                                              << "";
}

void SurveyFiguresTest::unitsFromColumnNames()
{
    QFETCH(QString, column);
    QFETCH(QString, name);
    QFETCH(QString, unit);

    const auto [gotName, gotUnit] = nameAndUnit(column);
    QCOMPARE(gotName, name);
    QCOMPARE(gotUnit, unit);
}

// Fixes each second along the equator, 0.001° (111.195 m on the mean Earth) apart, from 0 to
// 10 s, then from 200 s on after a gap of 190 s.
void SurveyFiguresTest::distanceAlongTheTrack_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<double>("metres");

    // Length of an arc of 0.001°: radius times angle in radians. The radius has to agree with the
    // one behind trackMetres, since the comparison allows only a millionth of a metre.
    const double step = 6371008.8 * 0.001 * 3.14159265358979323846 / 180;
    QTest::newRow("whole stretches") << qint64{2000} << qint64{5000} << 3 * step;
    // From 2.5 s to 3 s is half a stretch and from 3 s to 3.25 s a quarter of the next, which
    // makes 0.75 steps.
    QTest::newRow("between fixes, a share of the stretch")
        << qint64{2500} << qint64{3250} << 0.75 * step;
    // One step from 9 to 10 s and one from 200 to 201 s. Bridging the gap would add a third.
    QTest::newRow("across the gap, not bridged") << qint64{9000} << qint64{201000} << 2 * step;
    QTest::newRow("within the gap") << qint64{10500} << qint64{150000} << 0.0;
    QTest::newRow("one instant") << qint64{3000} << qint64{3000} << 0.0;
}

void SurveyFiguresTest::distanceAlongTheTrack()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(double, metres);

    std::vector<Fix> fixes;
    for (int second = 0; second <= 10; ++second) {
        fixes.push_back(Fix::at(TimeMs{second} * 1000, 0, second * 0.001, 0));
    }
    // Subtracting 189 puts the fix of 200 s at 0.011°, one step past the fix of 10 s at 0.010°, so
    // a bridged gap shows up in the sum.
    for (int second = 200; second <= 210; ++second) {
        fixes.push_back(Fix::at(TimeMs{second} * 1000, 0, (second - 189) * 0.001, 0));
    }
    // In milliseconds: longer than the 1 s between neighbouring fixes and shorter than the gap of
    // 190 s.
    constexpr TimeMs maxGap = 120000;
    // An absolute tolerance also works for the rows that expect 0, where a relative one would
    // leave no room for rounding.
    QVERIFY2(std::fabs(trackMetres(fixes, from, to, maxGap) - metres) < 1e-6,
             qPrintable(QString::number(trackMetres(fixes, from, to, maxGap), 'f', 9)));
}

// Records of 8 bytes of time and 8 for each value: of 2 values, records cross the buffer's
// end, which holds no whole number of them.
void SurveyFiguresTest::spillReadsBackWhatWasPutAside_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("records");

    QTest::newRow("no values, times alone") << 0 << 3;
    // Each record takes 8 + 2 * 8 = 24 bytes, so the row puts 2,400,000 bytes aside.
    QTest::newRow("two values, across the buffer's end") << 2 << 100000;
    QTest::newRow("none at all") << 3 << 0;
}

void SurveyFiguresTest::spillReadsBackWhatWasPutAside()
{
    QFETCH(int, columns);
    QFETCH(int, records);

    ReadingSpill spill;
    QVERIFY(spill.open(columns));
    std::vector<double> values(static_cast<std::size_t>(columns));
    for (int record = 0; record < records; ++record) {
        for (int column = 0; column < columns; ++column) {
            // Every seventh record, from record 0 on, has NaN in column 1, so a missing value has
            // to survive the way out and back. Record 7 holds 3.5 and NaN, record 8 holds 4.0 and
            // 5.0.
            values[std::size_t(column)] =
                column == 1 && record % 7 == 0 ? std::nan("") : record * 0.5 + column;
        }
        // The offset makes the first time -5, so a time before the epoch is read back too.
        spill.add(TimeMs{record} * 1000 - 5, values);
    }
    QVERIFY(spill.rewind());
    TimeMs time = 0;
    int read = 0;
    while (spill.next(time, values)) {
        QCOMPARE(time, TimeMs{read} * 1000 - 5);
        QCOMPARE(int(values.size()), columns);
        for (int column = 0; column < columns; ++column) {
            const double value = values[std::size_t(column)];
            if (column == 1 && read % 7 == 0) {
                QVERIFY(std::isnan(value));
            } else {
                QCOMPARE(value, read * 0.5 + column);
            }
        }
        ++read;
    }
    // The loop ends as soon as next() returns false, so a failure is ruled out here and a spill
    // that ends early shows in the count below.
    QVERIFY(!spill.failed());
    QCOMPARE(read, records);
    QCOMPARE(spill.bytes(), qint64{records} * (8 + 8 * columns));
}

QTEST_GUILESS_MAIN(SurveyFiguresTest)
#include "tst_surveyfigures.moc"
