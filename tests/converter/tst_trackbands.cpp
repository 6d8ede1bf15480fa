// SPDX-License-Identifier: GPL-3.0-or-later

// Which reading colours which fix of the track, for the track drawn by value.
#include "trackbands.h"

#include <QTest>

namespace {

using Readings = QVector<QPair<int, int>>; // seconds from the first fix, band

// A fix each second for `seconds`; the track's own breaks play no part in which reading is
// nearest.
std::vector<Fix> fixesEachSecond(int seconds)
{
    std::vector<Fix> fixes;
    fixes.reserve(std::size_t(seconds));
    for (int second = 0; second < seconds; ++second) {
        fixes.push_back(Fix::at(second * 1000LL, 47.0 + second * 1e-4, 8.0, 400));
    }
    return fixes;
}

// A character for each fix: '.' for none, '-' for no value, else the band's digit.
QString bandText(const std::vector<Fix> &fixes)
{
    QString text;
    for (const Fix &fix : fixes) {
        const qint8 band = fix.readingBand;
        text += band == TrackBands::noReading ? QLatin1Char('.')
                : band == TrackBands::noValue ? QLatin1Char('-')
                                              : QLatin1Char(char('0' + band));
    }
    return text;
}

} // namespace

class TrackBandsTest : public QObject {
    Q_OBJECT

private slots:
    void fixesTakeTheNearestReading_data();
    void fixesTakeTheNearestReading();
};

void TrackBandsTest::fixesTakeTheNearestReading_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("maxGapSeconds");
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<QString>("bands");

    // A reading every four seconds: each reaches two seconds either way, the fix halfway
    // going to the later one; the first reaches back and the last on as far.
    QTest::newRow("halfway to the next reading")
        << 14 << 10 << Readings{{2, 1}, {6, 2}, {10, 3}} << QStringLiteral("1111222233333.");
    QTest::newRow("a run of one band")
        << 12 << 10 << Readings{{1, 4}, {3, 4}, {5, 4}, {7, 5}} << QStringLiteral("444444555...");
    QTest::newRow("readings without a value")
        << 8 << 10 << Readings{{1, -1}, {3, 0}, {5, -1}} << QStringLiteral("--00---.");
    // Further apart than max-gap: each reaches as far as on its other side, or half of
    // max-gap when alone.
    QTest::newRow("a pause longer than max-gap")
        << 30 << 6 << Readings{{2, 1}, {4, 1}, {15, 2}, {27, 3}, {29, 3}}
        << QStringLiteral(".11111......2222222.......3333");
    // The fix halfway between two readings goes to the later one.
    QTest::newRow("before the first fix")
        << 6 << 10 << Readings{{-2, 7}, {2, 8}} << QStringLiteral("88888.");
    QTest::newRow("back in time is a pause")
        << 20 << 4 << Readings{{14, 1}, {16, 1}, {3, 2}} << QStringLiteral(".22222.......11111..");
    QTest::newRow("two at one time: the later from then on")
        << 8 << 10 << Readings{{2, 1}, {4, 2}, {4, 3}} << QStringLiteral(".1123...");
}

void TrackBandsTest::fixesTakeTheNearestReading()
{
    QFETCH(int, seconds);
    QFETCH(int, maxGapSeconds);
    QFETCH(Readings, readings);
    QFETCH(QString, bands);

    std::vector<Fix> fixes = fixesEachSecond(seconds);
    TrackBands trackBands(fixes, maxGapSeconds * 1000LL);
    for (const auto &[second, band] : readings) {
        trackBands.add(second * 1000LL, band);
    }
    trackBands.finish();
    QCOMPARE(bandText(fixes), bands);
}

QTEST_GUILESS_MAIN(TrackBandsTest)
#include "tst_trackbands.moc"
