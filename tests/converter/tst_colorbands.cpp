// SPDX-License-Identifier: GPL-3.0-or-later

// The colour scale's bands: their edges and the legend's labels.
#include "colorbands.h"

#include <QTest>
#include <cmath>
#include <limits>

// Checks how a colour scale divides a range of values into bands, and what its legend says of
// them. Each test takes its rows from the slot of the same name ending in _data, builds one
// ColorBands from options, and then asks it for labels, edges, or the band of a value. Two of the
// tests give the scale a minimum and a maximum, the third gives the edges outright and uses the
// constructor that takes options alone. No state passes from one row to the next.
class ColorBandsTest : public QObject {
    Q_OBJECT

private slots:
    void legendLabels_data();
    void legendLabels();
    void bandEdgesStayFinite_data();
    void bandEdgesStayFinite();
    void givenEdges_data();
    void givenEdges();
};

void ColorBandsTest::legendLabels_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("whole numbers do")
        << 0.0 << 100.0 << 5 << false << false
        << QStringList{"0 – 20", "20 – 40", "40 – 60", "60 – 80", "80 – 100"};
    // Nine bands over 100 are 11.11 wide, so the edges 11.1, 22.2 … 55.6 round to whole numbers
    // that still differ from one another; no decimals are needed to tell them apart.
    QTest::newRow("rounded, every band still apart")
        << 0.0 << 100.0 << 9 << false << false
        << QStringList{"0 – 11",  "11 – 22", "22 – 33", "33 – 44", "44 – 56",
                       "56 – 67", "67 – 78", "78 – 89", "89 – 100"};
    QTest::newRow("quarters keep two decimals")
        << 0.0 << 1.0 << 4 << false << false
        << QStringList{"0.00 – 0.25", "0.25 – 0.50", "0.50 – 0.75", "0.75 – 1.00"};
    // The decimals follow the width of a band, here 0.1, and not the size of the values.
    QTest::newRow("narrow bands far from zero")
        << 1000.0 << 1000.3 << 3 << false << false
        << QStringList{"1000.0 – 1000.1", "1000.1 – 1000.2", "1000.2 – 1000.3"};
    // Four bands of 5 have the edges −10, −5, 0, 5 and 10. The outermost two do not appear in the
    // labels, because the end bands also take what lies beyond a fixed range.
    QTest::newRow("fixed range marks the ends")
        << -10.0 << 10.0 << 4 << false << true << QStringList{"≤ −5", "−5 – 0", "0 – 5", "≥ 5"};
    QTest::newRow("log decades") << 1.0 << 1000.0 << 3 << true << false
                                 << QStringList{"1 – 10", "10 – 100", "100 – 1000"};
    // Each band spans a factor of 10^(1/3) = 2.154, which gives the edges 1, 2.15, 4.64, 10, 21.5,
    // 46.4 and 100.
    QTest::newRow("log thirds of a decade")
        << 1.0 << 100.0 << 6 << true << false
        << QStringList{"1.0 – 2.2", "2.2 – 4.6", "4.6 – 10", "10 – 22", "22 – 46", "46 – 100"};
}

void ColorBandsTest::legendLabels()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, bands);
    QFETCH(bool, log);
    QFETCH(bool, fixed);
    QFETCH(QStringList, labels);

    ColorScaleOptions options;
    options.bands = bands;
    options.scale = log ? ColorScale::Log : ColorScale::Linear;
    if (fixed) {
        // Only a range in the options counts as fixed; the same two numbers given to the
        // constructor alone are the data's own ends.
        options.range = std::pair{minimum, maximum};
    }
    const ColorBands scale(minimum, maximum, options);
    QStringList got;
    for (int band = 0; band < scale.count(); ++band) {
        got.append(scale.rangeText(band));
    }
    QCOMPARE(got, labels);
}

void ColorBandsTest::bandEdgesStayFinite_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<bool>("log");

    const double largest = std::numeric_limits<double>::max();
    // The distance between these ends is twice the largest double, so a plain maximum − minimum
    // would be infinite.
    QTest::newRow("both ends of the doubles") << -largest << largest << false;
    QTest::newRow("a wide range near the top") << -1.7e308 << 1.7e308 << false;
    QTest::newRow("one value at the top") << 1.7e308 << 1.7e308 << false;
    QTest::newRow("one value at the bottom") << -largest << -largest << false;
    QTest::newRow("log scale to the top") << 1e-300 << largest << true;
    QTest::newRow("log scale, one value at the top") << largest << largest << true;
}

void ColorBandsTest::bandEdgesStayFinite()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(bool, log);

    ColorScaleOptions options;
    options.scale = log ? ColorScale::Log : ColorScale::Linear;
    const ColorBands scale(minimum, maximum, options);
    for (int band = 0; band < scale.count(); ++band) {
        QVERIFY(std::isfinite(scale.lowerBound(band)) && std::isfinite(scale.upperBound(band)));
        // Strictly below, so a range of one single value must be widened into bands that have a
        // width.
        QVERIFY(scale.lowerBound(band) < scale.upperBound(band));
        const QString text = scale.rangeText(band);
        QVERIFY2(!text.contains(QStringLiteral("inf")) && !text.contains(QStringLiteral("nan")),
                 qPrintable(text));
    }
    // With one single value the band it falls in is left open.
    if (minimum < maximum) {
        QCOMPARE(scale.bandOf(minimum), 0);
        QCOMPARE(scale.bandOf(maximum), scale.count() - 1);
    }
    // Roots before the product, and halves before the sum: largest × largest would overflow, while
    // the product of the roots stays finite.
    const int middle =
        scale.bandOf(log ? std::sqrt(minimum) * std::sqrt(maximum) : minimum / 2 + maximum / 2);
    QVERIFY(middle >= 0 && middle < scale.count());
}

// Edges from a standard: each value in the band its value falls in, an edge the start of the
// band above it, values beyond the ends in the end bands; the legend shows the edges as given.
void ColorBandsTest::givenEdges_data()
{
    QTest::addColumn<QVector<double>>("edges");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<int>>("bands");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("PM2.5 classes")
        << QVector<double>{0, 25, 37, 50, 90}
        << QVector<double>{-3, 0, 12.5, 24.999, 25, 36.9, 37, 49, 50, 89.9, 90, 400}
        << QVector<int>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3}
        << QStringList{"0 – 25", "25 – 37", "37 – 50", "50 – 90"};
    QTest::newRow("uneven decimals and a negative edge")
        << QVector<double>{-0.5, 0.1, 0.25} << QVector<double>{-1, 0, 0.1, 0.2, 0.3}
        << QVector<int>{0, 0, 1, 1, 1} << QStringList{"−0.5 – 0.1", "0.1 – 0.25"};
    QTest::newRow("one band") << QVector<double>{1, 2} << QVector<double>{0, 1.5, 3}
                              << QVector<int>{0, 0, 0} << QStringList{"1 – 2"};
}

void ColorBandsTest::givenEdges()
{
    QFETCH(QVector<double>, edges);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<int>, bands);
    QFETCH(QStringList, labels);

    ColorScaleOptions options;
    options.edges.assign(edges.cbegin(), edges.cend());
    const ColorBands scale(options);
    // Edges enclose one band fewer than their number: five edges make four bands.
    QCOMPARE(scale.count(), int(edges.size()) - 1);
    QVector<int> got;
    for (const double value : values) {
        got.append(scale.bandOf(value));
    }
    QCOMPARE(got, bands);
    QStringList shown;
    for (int band = 0; band < scale.count(); ++band) {
        shown.append(scale.rangeText(band));
        QCOMPARE(scale.lowerBound(band), edges[band]);
        QCOMPARE(scale.upperBound(band), edges[band + 1]);
        QVERIFY(scale.color(band).isValid());
    }
    QCOMPARE(shown, labels);
}

QTEST_GUILESS_MAIN(ColorBandsTest)
#include "tst_colorbands.moc"
