// SPDX-License-Identifier: GPL-3.0-or-later

// The overview of large surveys as the converter writes it: when there is one, and what its
// cells say about a small survey whose answers are known.
#include "colorbands.h"
#include "converterprocess.h"
#include "kmzcontents.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// A fix every `everySeconds` from 2026-06-03 10:00 UTC, for `seconds` and one more fix, moving
// north from 47 N 8 E.
QByteArray gpsTable(int seconds, int everySeconds)
{
    // The last fix is at or after the last reading, so no reading lies beyond the track. With
    // 50,000 readings and a fix each 60 s, the readings end at second 49,999 and the loop's last
    // fix is at 50,040. With 3 readings there are fixes at 0 and 60.
    QByteArray table = "Latitude,Longitude,Timestamp\n";
    const QDateTime start(QDate(2026, 6, 3), QTime(10, 0), Qt::UTC);
    for (int second = 0; second < seconds + everySeconds; second += everySeconds) {
        table += QByteArray::number(47 + second * 1e-5, 'f', 7) + ",8.0000000," +
                 start.addSecs(second).toString(Qt::ISODate).toUtf8() + '\n';
    }
    return table;
}

// A reading each second from 10:00 UTC, all of the same value.
QByteArray pxLog(int readings, const QByteArray &firstLine = {})
{
    // firstLine goes in front of the header and has to bring its own line break, or it would run
    // into the column names.
    QByteArray log = firstLine + "time,dose\n";
    // A line takes 15 bytes: ten digits of time, ",1.5" and the line break.
    log.reserve(readings * 16);
    for (int second = 0; second < readings; ++second) {
        // 1,780,480,800 is 2026-06-03 10:00:00 UTC in Unix seconds, the same start as gpsTable's,
        // so reading n falls n seconds into the track.
        log += QByteArray::number(1'780'480'800LL + second) + ",1.5\n";
    }
    return log;
}

// One Placemark of the folder "Overview". The fields hold the text as written in the KML, and data
// maps the name attribute of a Data element to its value.
struct OverviewCellRead {
    QString name;
    QString description;
    QString color; // aabbggrr
    QMap<QString, QString> data;
};

// What readOverview finds. A limit the file doesn't give stays an empty string, which is how a
// test tells that the readings have no lower size limit.
struct OverviewRead {
    bool found = false;
    QVector<OverviewCellRead> cells;
    QString overviewMaxLod; // the folders' Lod limits
    QString readingsMinLod;
};

// The folders "Overview" and "Readings" of a KMZ's doc.kml.
OverviewRead readOverview(const QString &kmz)
{
    // Walks the first entry of the zip once, counting the depth of open elements. An unreadable or
    // empty archive gives the default result: not found, no cells, empty limits.
    OverviewRead read;
    const QVector<ZipEntry> entries = readZip(kmz);
    if (entries.isEmpty()) {
        return read;
    }
    QXmlStreamReader xml(entries.first().data);
    QString folder;
    int depth = 0;
    // With -1 no folder is open. The depth is at least 1 at any start or end tag, so neither depth
    // == folderDepth nor depth == folderDepth + 1 can then hold.
    int folderDepth = -1;
    OverviewCellRead cell;
    QString dataName;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // The depth is lowered only after these checks, so at an end tag it still is that of
            // the closing element and equals folderDepth just for the folder itself.
            if (depth == folderDepth) {
                folder.clear();
                folderDepth = -1;
            }
            if (xml.name() == QLatin1String("Placemark") && folder == QLatin1String("Overview")) {
                // The cell is filled while its Placemark is open, stored at the end tag and then
                // reset, so that nothing carries over into the next one.
                read.cells.append(cell);
                cell = {};
            }
            --depth;
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        ++depth;
        const QStringRef name = xml.name();
        // The readings are a document of their own, inside the top one.
        if (name == QLatin1String("Folder") || (name == QLatin1String("Document") && depth > 2)) {
            // The top Document is at depth 2, inside the kml element, and is left out. The "?"
            // stands until the folder's name has been read, so what comes before the name is not
            // collected.
            folderDepth = depth;
            folder = QStringLiteral("?");
        } else if (name == QLatin1String("name") && depth == folderDepth + 1) {
            folder = xml.readElementText();
            read.found = read.found || folder == QLatin1String("Overview");
            // readElementText() consumes the end tag too, so the loop never sees it and the depth
            // has to be lowered here. The same holds after each call below. Without it the depth
            // would drift and the later comparisons would fail.
            --depth;
        } else if (folder == QLatin1String("Overview") && name == QLatin1String("maxLodPixels") &&
                   depth == folderDepth + 3) {
            read.overviewMaxLod = xml.readElementText();
            --depth;
        } else if (folder == QLatin1String("Readings") && name == QLatin1String("minLodPixels") &&
                   depth == folderDepth + 3) {
            read.readingsMinLod = xml.readElementText();
            --depth;
        } else if (folder != QLatin1String("Overview") || depth == folderDepth + 1) {
            continue;
        } else if (name == QLatin1String("name") || name == QLatin1String("description") ||
                   name == QLatin1String("color") || name == QLatin1String("value")) {
            const QString text = xml.readElementText();
            --depth;
            if (name == QLatin1String("name")) {
                cell.name = text;
            } else if (name == QLatin1String("description")) {
                cell.description = text;
            } else if (name == QLatin1String("value")) {
                cell.data.insert(dataName, text);
            } else if (text.size() == 8 && text != QLatin1String("00000000")) {
                cell.color = text;
            }
        } else if (name == QLatin1String("Data")) {
            // The value element follows inside this one, and its text is stored under the name
            // kept here.
            dataName = xml.attributes().value(QLatin1String("name")).toString();
        }
    }
    return read;
}

// Adds up the "readings" figure of the cells. A cell without that figure counts as 0, so the sum
// falls short of the expected number and the comparison fails.
qint64 countInCells(const OverviewRead &read)
{
    qint64 count = 0;
    for (const OverviewCellRead &cell : read.cells) {
        count += cell.data.value(QStringLiteral("readings")).toLongLong();
    }
    return count;
}

// A KML colour of a band: its red, green and blue, without the alpha.
QString bgrOf(const QColor &color)
{
    // KML writes blue first: red 255, green 128, blue 0 gives "0080ff". Compare it with a cell's
    // color.mid(2), which drops the two digits of alpha.
    return QString::asprintf("%02x%02x%02x", color.blue(), color.green(), color.red());
}

} // namespace

// Each test writes its survey into a temporary directory, runs the converter on it and checks the
// exit code and output, and where a KMZ is expected, what readOverview finds in it.
class OverviewTest : public QObject {
    Q_OBJECT

private slots:
    void knownSurveysFigures();
    void whenThereIsAnOverview_data();
    void whenThereIsAnOverview();
    void badChoiceRefused();
};

// Two places five seconds each, 1.1 km apart: two cells whose figures are known, each in the
// colour of the band of its highest reading (10 above the range's end takes the last band).
void OverviewTest::knownSurveysFigures()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QByteArray table = "Latitude,Longitude,Timestamp\n";
    QByteArray log = "time,dose\n";
    // Seconds 0 to 4 give the first cell: sum 20, mean 4, maximum 10. Seconds 5 to 9 give the
    // second, where the blank counts as a reading but not in the mean: 22.5 over 4 values is
    // 5.625.
    const QList<QByteArray> values{"1", "2", "3", "4", "10", "5", "6", "", "5.5", "6"};
    for (int second = 0; second < 10; ++second) {
        // The zero in front of the digit makes a valid time only while second stays below 10.
        const QByteArray time = "2026-06-03T10:00:0" + QByteArray::number(second) + 'Z';
        table += (second < 5 ? "47.0,8.0," : "47.01,8.0,") + time + '\n';
        log += time + ',' + values[second] + '\n';
    }
    QVERIFY(writeFile(gps, table) && writeFile(px, log));
    const Run run = runConverter(
        {QStringLiteral("--overview=on"), QStringLiteral("--range=0:9"), kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("Overview of the readings in cells of 20 m")),
             qPrintable(run.output));
    const OverviewRead read = readOverview(kmz);
    QVERIFY(read.found);
    QCOMPARE(read.cells.size(), 2);
    ColorScaleOptions options;
    // The same range as --range=0:9 above, with default options, so that the colours can be
    // compared with the converter's.
    const ColorBands bands(0, 9, options);
    // The cells are in the order of the file, so the test also expects the southern one, at 47.0,
    // to be written first.
    const OverviewCellRead &first = read.cells[0];
    QCOMPARE(first.name, QStringLiteral("5 readings, highest 10"));
    QCOMPARE(first.description, QStringLiteral("Readings: 5<br>dose minimum: 1, mean: 4, "
                                               "maximum: 10<br>First: 2026-06-03 10:00:00 UTC"
                                               "<br>Last: 2026-06-03 10:00:04 UTC"));
    QCOMPARE(first.data.value(QStringLiteral("mean")), QStringLiteral("4"));
    QCOMPARE(first.color.mid(2), bgrOf(bands.color(8)));
    const OverviewCellRead &second = read.cells[1];
    QCOMPARE(second.name, QStringLiteral("5 readings, highest 6"));
    // The whole map is compared, so a missing figure fails the test and so does an additional one.
    QCOMPARE(second.data, (QMap<QString, QString>{{"readings", "5"},
                                                  {"minimum", "5"},
                                                  {"mean", "5.625"},
                                                  {"maximum", "6"},
                                                  {"first", "2026-06-03T10:00:05Z"},
                                                  {"last", "2026-06-03T10:00:09Z"}}));
    QCOMPARE(second.color.mid(2), bgrOf(bands.color(6)));
    // Google Earth swaps one folder for the other at the same size on screen.
    QVERIFY(!read.overviewMaxLod.isEmpty());
    QCOMPARE(read.readingsMinLod, read.overviewMaxLod);
}

// The rows with 3 readings are far below the threshold, so an overview there can only come from a
// setting. Those with 50,000 would have one under auto, so its absence there comes from "off".
void OverviewTest::whenThereIsAnOverview_data()
{
    QTest::addColumn<int>("readings");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("pxFirstLine");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<bool>("overview");

    const QStringList none;
    QTest::newRow("a day's 10,000 readings: none")
        << 10'000 << none << QByteArray() << QByteArray() << false;
    // This row and the next pin the threshold from both sides: 49,999 is still too few, 50,000 is
    // enough.
    QTest::newRow("49,999 readings: none")
        << 49'999 << none << QByteArray() << QByteArray() << false;
    QTest::newRow("from 50,000 readings") << 50'000 << none << QByteArray() << QByteArray() << true;
    QTest::newRow("auto given") << 50'000 << QStringList{"--overview=auto"} << QByteArray()
                                << QByteArray() << true;
    QTest::newRow("off on the command line")
        << 50'000 << QStringList{"--overview=off"} << QByteArray() << QByteArray() << false;
    QTest::newRow("on on the command line, any case")
        << 3 << QStringList{"--overview=ON"} << QByteArray() << QByteArray() << true;
    QTest::newRow("on in the PX log")
        << 3 << none << QByteArray("# overview=on\n") << QByteArray() << true;
    QTest::newRow("off in the PX log")
        << 50'000 << none << QByteArray("# overview=off\n") << QByteArray() << false;
    QTest::newRow("the command line over the PX log")
        << 3 << QStringList{"--overview=on"} << QByteArray("# overview=off\n") << QByteArray()
        << true;
#ifndef Q_OS_WIN
    // No variable moves the settings file on Windows.
    QTest::newRow("on in the settings file")
        << 3 << none << QByteArray() << QByteArray("overview=on\n") << true;
    // The row before turns the overview on with the same settings file and the same 3 readings, so
    // its absence here is due to the log's line.
    QTest::newRow("the PX log over the settings file")
        << 3 << none << QByteArray("# overview=off\n") << QByteArray("overview=on\n") << false;
#endif
}

// Under auto, an overview from 50,000 placed readings; on and off force it either way, from
// each place a setting is given. Its cells hold every placed reading once.
void OverviewTest::whenThereIsAnOverview()
{
    QFETCH(int, readings);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, pxFirstLine);
    QFETCH(QByteArray, settingsFile);
    QFETCH(bool, overview);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    const QString configHome = dir.filePath(QStringLiteral("config"));
    // There is a reading each second but a fix only each minute, so most readings lie between two
    // fixes and have to be placed there to be counted below.
    QVERIFY(writeFile(gps, gpsTable(readings, 60)) && writeFile(px, pxLog(readings, pxFirstLine)));
    if (!settingsFile.isEmpty()) {
        QVERIFY(QDir().mkpath(configHome + QStringLiteral("/pendrix")));
        QVERIFY(writeFile(configHome + QStringLiteral("/pendrix/PendrixToKMZ.ini"), settingsFile));
    }
    // The configuration directory is handed over only in rows that have a settings file.
    const Run run = runConverter(options + QStringList{kmz, gps, px},
                                 settingsFile.isEmpty() ? QString() : configHome);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const OverviewRead read = readOverview(kmz);
    QCOMPARE(read.found, overview);
    QCOMPARE(run.output.contains(QLatin1String("Overview of the readings")), overview);
    if (overview) {
        // A reading lost or counted in two cells would change this sum.
        QCOMPARE(countInCells(read), qint64(readings));
    } else {
        // With no overview to stand in for them, the readings must not be hidden at small sizes.
        QVERIFY(read.readingsMinLod.isEmpty());
    }
}

void OverviewTest::badChoiceRefused()
{
    const Run help = runConverter({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.output.contains(QLatin1String("--overview <on|off|auto>")),
             qPrintable(help.output));
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // Both input files are usable, so that the refusal can only be due to the option's value.
    QVERIFY(writeFile(gps, gpsTable(10, 1)) && writeFile(px, pxLog(10)));
    const Run run = runConverter(
        {QStringLiteral("--overview=sometimes"), dir.filePath(QStringLiteral("out.kmz")), gps, px});
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains(QLatin1String("on, off or auto")), qPrintable(run.output));
}

// Runs the tests with a QCoreApplication, so no display is needed. QColor is a plain value and
// works without a GUI application.
QTEST_GUILESS_MAIN(OverviewTest)
#include "tst_overview.moc"
