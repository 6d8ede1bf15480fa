// SPDX-License-Identifier: GPL-3.0-or-later

// The overview's grid: its cells' shape and number, the statistics each cell keeps, and the
// folder written from them.
#include "overviewfolder.h"
#include "overviewgrid.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QtMath>
#include <cmath>

Q_DECLARE_METATYPE(GeoBox)

namespace {

GeoBox boxOf(double south, double north, double west, double east)
{
    GeoBox box;
    box.add(south, west);
    box.add(north, east);
    return box;
}

bool contains(const GeoBox &box, double latitude, double longitude)
{
    return latitude >= box.south && latitude <= box.north && longitude >= box.west &&
           longitude <= box.east;
}

} // namespace

class OverviewGridTest : public QObject {
    Q_OBJECT

private slots:
    void cellsAreSquareAndFew_data();
    void cellsAreSquareAndFew();
    void fewerReadingsFewerCells_data();
    void fewerReadingsFewerCells();
    void everyReadingInOneCell_data();
    void everyReadingInOneCell();
    void folderHasASquarePerCellWithReadings();
};

void OverviewGridTest::cellsAreSquareAndFew_data()
{
    QTest::addColumn<GeoBox>("extent");

    QTest::newRow("the bench's wander over central Europe") << boxOf(44.0, 50.0, 3.0, 13.0);
    QTest::newRow("a field at the equator") << boxOf(-0.01, 0.01, 30.0, 30.02);
    QTest::newRow("a field at 70° north, degrees of longitude short")
        << boxOf(70, 70.01, 20, 20.03);
    QTest::newRow("a line walked east") << boxOf(47.0, 47.0, 8.0, 8.5);
    QTest::newRow("a line walked north") << boxOf(47.0, 47.5, 8.0, 8.0);
    QTest::newRow("one place") << boxOf(47.0, 47.0, 8.0, 8.0);
    QTest::newRow("near the pole") << boxOf(89.9, 90.0, -180.0, 180.0);
}

// Square on the ground: as many metres east as north, with a degree of longitude shorter by the
// cosine of the latitude; never more than a few thousand; covering the whole extent.
void OverviewGridTest::cellsAreSquareAndFew()
{
    QFETCH(GeoBox, extent);

    const OverviewGrid grid(extent);
    QVERIFY(grid.rows() >= 1 && grid.columns() >= 1);
    QVERIFY2(grid.rows() * grid.columns() <= OverviewGrid::mostCells,
             qPrintable(QStringLiteral("%1 x %2").arg(grid.rows()).arg(grid.columns())));
    const GeoBox cell = grid.cellBox(0, 0);
    const double middle = qDegreesToRadians((extent.south + extent.north) / 2);
    const double north = (cell.north - cell.south) * 111'320;
    const double east = (cell.east - cell.west) * 111'320 * std::max(0.01, std::cos(middle));
    QVERIFY2(std::fabs(north - grid.cellMetres()) < 1e-6 * grid.cellMetres(),
             qPrintable(QString::number(north)));
    QVERIFY2(std::fabs(east - grid.cellMetres()) < 1e-6 * grid.cellMetres(),
             qPrintable(QString::number(east)));
    const GeoBox whole = grid.box();
    QVERIFY(whole.south <= extent.south && whole.west <= extent.west);
    QVERIFY(whole.north >= extent.north && whole.east >= extent.east);
    QVERIFY(whole.north <= 90 && whole.east <= 180);
}

void OverviewGridTest::fewerReadingsFewerCells_data()
{
    QTest::addColumn<qint64>("readings");
    QTest::addColumn<int>("mostCells");

    QTest::newRow("a handful, overview asked for") << qint64(3) << OverviewGrid::fewestCells;
    QTest::newRow("just over the threshold") << overviewFromReadings << 1'000;
    QTest::newRow("200,000") << qint64(200'000) << 4'000;
    QTest::newRow("ten million") << qint64(10'000'000) << OverviewGrid::mostCells;
}

// A grid never holds more cells than its readings allow, nor more than a few thousand, and a
// survey just over the overview's threshold gets a grid with room for about 50 readings a cell.
void OverviewGridTest::fewerReadingsFewerCells()
{
    QFETCH(qint64, readings);
    QFETCH(int, mostCells);

    QCOMPARE(OverviewGrid::cellsFor(readings), mostCells);
    const OverviewGrid grid(boxOf(47.0, 47.01, 8.0, 8.004), OverviewGrid::cellsFor(readings));
    QVERIFY2(grid.rows() * grid.columns() <= mostCells,
             qPrintable(QStringLiteral("%1 x %2").arg(grid.rows()).arg(grid.columns())));
    // Rounding the side up loses at most about half the cells the budget allows.
    QVERIFY2(grid.rows() * grid.columns() * 3 >= mostCells,
             qPrintable(QStringLiteral("%1 x %2").arg(grid.rows()).arg(grid.columns())));
}

void OverviewGridTest::everyReadingInOneCell_data()
{
    QTest::addColumn<GeoBox>("extent");
    QTest::addColumn<int>("readings");

    QTest::newRow("a survey over a city") << boxOf(47.3, 47.45, 8.45, 8.65) << 20'000;
    QTest::newRow("a line walked east") << boxOf(47.0, 47.0, 8.0, 8.5) << 5'000;
    QTest::newRow("one place") << boxOf(47.0, 47.0, 8.0, 8.0) << 100;
}

// Each reading counts in the one cell whose box holds it, and each cell's figures are those of
// its own readings: counted again here reading by reading, cell box by cell box.
void OverviewGridTest::everyReadingInOneCell()
{
    QFETCH(GeoBox, extent);
    QFETCH(int, readings);

    ColorScaleOptions options;
    const ColorBands bands(0, 100, options);
    OverviewGrid grid(extent);
    QRandomGenerator random(7);
    struct Reading {
        double latitude;
        double longitude;
        TimeMs time;
        std::optional<double> value;
    };
    std::vector<Reading> all;
    for (int i = 0; i < readings; ++i) {
        // The extent's corners and edges among them, where a reading could fall off the grid.
        const double north = i % 7 == 0 ? 1.0 : random.generateDouble();
        const double east = i % 11 == 0 ? 1.0 : random.generateDouble();
        const Reading reading{extent.south + north * (extent.north - extent.south),
                              extent.west + east * (extent.east - extent.west), TimeMs(i) * 1000,
                              i % 13 == 0 ? std::nullopt
                                          : std::optional(random.bounded(10'000) / 100.0)};
        grid.add(reading.latitude, reading.longitude, reading.time, reading.value);
        all.push_back(reading);
    }
    qint64 counted = 0;
    for (int row = 0; row < grid.rows(); ++row) {
        for (int column = 0; column < grid.columns(); ++column) {
            const OverviewCell &cell = grid.cell(row, column);
            counted += cell.readings;
            if (cell.readings == 0) {
                continue;
            }
            const GeoBox box = grid.cellBox(row, column);
            OverviewCell expected;
            int highestBand = -1;
            for (const Reading &reading : all) {
                // The first box that holds a reading on an edge between two is its cell.
                const bool here = contains(box, reading.latitude, reading.longitude) &&
                                  (reading.latitude < box.north || row == grid.rows() - 1) &&
                                  (reading.longitude < box.east || column == grid.columns() - 1);
                if (!here) {
                    continue;
                }
                ++expected.readings;
                expected.first = std::min(expected.first, reading.time);
                expected.last = std::max(expected.last, reading.time);
                if (reading.value) {
                    ++expected.values;
                    expected.minimum = std::min(expected.minimum, *reading.value);
                    expected.maximum = std::max(expected.maximum, *reading.value);
                    expected.sum += *reading.value;
                    highestBand = std::max(highestBand, bands.bandOf(*reading.value));
                }
            }
            QCOMPARE(cell.readings, expected.readings);
            QCOMPARE(cell.values, expected.values);
            QCOMPARE(cell.first, expected.first);
            QCOMPARE(cell.last, expected.last);
            if (expected.values > 0) {
                QCOMPARE(cell.minimum, expected.minimum);
                QCOMPARE(cell.maximum, expected.maximum);
                QVERIFY(std::fabs(cell.mean() - expected.mean()) < 1e-9);
            }
            QCOMPARE(overviewBand(cell, bands), highestBand);
        }
    }
    QCOMPARE(counted, qint64(readings));
}

// One square for each cell with readings and none for the others, the cells and the folder
// each with a Region, and the folder's Lod ending where the readings' begins.
void OverviewGridTest::folderHasASquarePerCellWithReadings()
{
    OverviewGrid grid(boxOf(47.0, 47.1, 8.0, 8.1));
    grid.add(47.0, 8.0, 0, 5.0);
    grid.add(47.0, 8.0, 1000, 7.0);
    grid.add(47.1, 8.1, 2000, std::nullopt);
    ColorScaleOptions options;
    const ColorBands bands(0, 10, options);
    QByteArray written;
    writeOverviewFolder(grid, bands, QStringLiteral("dose"),
                        [&written](const QByteArray &piece) { written += piece; });
    const QString kml = QString::fromUtf8(written);
    QVERIFY(kml.startsWith(QLatin1String("<Folder><name>Overview</name>")));
    QCOMPARE(kml.count(QLatin1String("<Placemark>")), 2);
    QCOMPARE(kml.count(QLatin1String("<Polygon>")), 2);
    QCOMPARE(kml.count(QLatin1String("<Region>")), 3);
    const QString maximum = QString::number(readingsLod(grid).minPixels);
    QVERIFY(kml.contains(QStringLiteral("<maxLodPixels>%1</maxLodPixels>").arg(maximum)));
    QCOMPARE(overviewLod(grid).maxPixels, readingsLod(grid).minPixels);
    QCOMPARE(readingsLod(grid).maxPixels, -1);
    // The cell without a value is grey; the other takes the band of 7.
    const QColor grey = ColorBands::noValueColor();
    QVERIFY(kml.contains(
        QString::asprintf("<color>cc%02x%02x%02x</color>", grey.blue(), grey.green(), grey.red())));
    const QColor seven = bands.color(bands.bandOf(7.0));
    QVERIFY(kml.contains(QString::asprintf("<color>cc%02x%02x%02x</color>", seven.blue(),
                                           seven.green(), seven.red())));
    QVERIFY(kml.contains(QLatin1String("dose minimum: 5, mean: 6, maximum: 7")));
}

QTEST_GUILESS_MAIN(OverviewGridTest)
#include "tst_overviewgrid.moc"
