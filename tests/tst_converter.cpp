// The converter program as the window runs it: three paths in, a KMZ and messages out.
#include "kmzcontents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Time limits stretch under AddressSanitizer, whose leak checking here unwinds the stack on
// every allocation (to tell Qt's own start-up allocations apart).
#ifdef __SANITIZE_ADDRESS__
constexpr int slowdown = 10;
#else
constexpr int slowdown = 1;
#endif

// The converter's own exit codes in these tests are 0, 1 and 2. A run that did not start or finish
// in time keeps -1 and a crashed one gets -2, so neither can pass for an expected failure.
struct Run {
    int exitCode = -1;
    QString output;
};

// `fileSizeLimitKb` > 0 runs the converter under that file-size limit, as on a nearly full disk.
Run runConverter(const QStringList &arguments, int fileSizeLimitKb = 0)
{
    QProcess process;
    if (fileSizeLimitKb > 0) {
        // The word after the script becomes $0 and the rest $@, so the shell does not split or
        // expand the paths. With exec the converter takes over the shell's process, so the exit
        // code and kill() below are the converter's, and the limit binds that process alone.
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(fileSizeLimitKb),
                        QStringLiteral(CONVERTER_EXE)} +
                arguments);
    } else {
        process.start(QStringLiteral(CONVERTER_EXE), arguments);
    }
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("<converter did not finish>");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Only standard output is kept, so the tests that look for "Error: " also require the
    // converter to write its errors there.
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

// The checksum covers what stands between "$" and "*". It is padded to two digits, so a sum of 7
// is written as 07.
QByteArray sentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// RMC and GGA each second from 10:00:00 for `seconds`, moving 0.0001° north a second from
// 47.0 N 8.0 E, then after a gap of `gap` seconds the same again.
QByteArray nmeaLog(int seconds, int gap = 0)
{
    QByteArray log;
    // `second` counts on across the gap while only the clock jumps. With 30 seconds and a gap of
    // 300, the first part ends at 10:00:29 on 47.0029, and the second starts at t = 36000 + 30 +
    // 300 = 36330, which is 10:05:30, on 47.0030.
    int second = 0;
    for (int part = 0; part < (gap > 0 ? 2 : 1); ++part) {
        for (int i = 0; i < seconds; ++i, ++second) {
            const int t = 36000 + second + (part == 1 ? gap : 0);
            const QByteArray hms = QByteArray::number(t / 3600).rightJustified(2, '0') +
                                   QByteArray::number(t / 60 % 60).rightJustified(2, '0') +
                                   QByteArray::number(t % 60).rightJustified(2, '0');
            // NMEA writes a latitude as two digits of degrees and then minutes. Second 59 is
            // 0.0059°, or 0.354 minutes, which gives "4700.3540". The degrees are fixed at 47, so
            // the log must stay under 10000 seconds, where the minutes would reach 60.
            const double minutes = (second * 0.0001) * 60;
            const QByteArray latitude =
                "47" + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
            log +=
                sentence("GPRMC," + hms + ",A," + latitude + ",N,00800.0000,E,1.0,0.0,030626,,,A");
            log +=
                sentence("GPGGA," + hms + "," + latitude + ",N,00800.0000,E,1,08,0.9,400.0,M,,M,,");
        }
    }
    return log;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The example drive's GPS fix at hhmmss, straight from its NMEA text, as "lon,lat".
QString exampleFixAt(const QByteArray &hhmmss)
{
    // Worked out apart from the converter, so that the two can be compared. The degrees take two
    // digits in a latitude and three in a longitude: "00810.0000" is 8 + 10 / 60 = 8.1666667. The
    // hemisphere letters are not read, so this holds for a drive in the north and east. A time
    // without an RMC sentence gives an empty string, which matches no coordinates.
    const QByteArray log = readFile(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    for (const QByteArray &line : log.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.value(0) == "$GPRMC" && fields.value(1).startsWith(hhmmss)) {
            const double lat = fields[3].left(2).toDouble() + fields[3].mid(2).toDouble() / 60;
            const double lon = fields[5].left(3).toDouble() + fields[5].mid(3).toDouble() / 60;
            return QStringLiteral("%1,%2").arg(lon, 0, 'f', 7).arg(lat, 0, 'f', 7);
        }
    }
    return {};
}

} // namespace

// Every test starts the converter as a process of its own and checks its exit code: 0 for a KMZ, 1
// for a run that failed and 2 for wrong arguments. Those that expect a KMZ read it back with
// readZip and parseKml instead of comparing bytes. Qt Test runs each slot ending in _data before
// its namesake, once for the whole table, and the namesake then once per row.
class ConverterTest : public QObject {
    Q_OBJECT

private slots:
    void examplesBecomeAKmz();
    void readingsAndOptions_data();
    void readingsAndOptions();
    void failuresLeaveNoTrace_data();
    void failuresLeaveNoTrace();
    void wrongUsage_data();
    void wrongUsage();
    void tableGpsLogSouthAndWest();
    void loneFixIsOnTheMap();
    void ownKmzReadsBackAsGpsLog();
    void oneHugeLineIsNoFix();
    void tenThousandColumns();
    void fullDiskKeepsTheOldKmz();
};

void ConverterTest::examplesBecomeAKmz()
{
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("drive.kmz"));
    const Run run = runConverter({kmz, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                  QStringLiteral(EXAMPLES_DIR "/drive-px.txt")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("GPS log drive-gps.txt: 1,800 fixes")),
             qPrintable(run.output));
    // The first reading is at 08:00:00 UTC and the last at 08:29:55, which is 1795 s later, or 359
    // steps of 5 s.
    QVERIFY(run.output.contains(QStringLiteral("Matched 360 of 360 readings")));
    QVERIFY(run.output.contains(QStringLiteral("Wrote ") + QDir::toNativeSeparators(kmz)));

    const QVector<ZipEntry> entries = readZip(kmz);
    QCOMPARE(entries.size(), 3);
    // The order of the entries is part of the check: doc.kml has to be the first one, ahead of the
    // images it refers to.
    QCOMPARE(entries[0].name, QStringLiteral("doc.kml"));
    QVERIFY(entries[0].deflated);
    QCOMPARE(entries[1].name, QStringLiteral("files/dot.png"));
    QCOMPARE(entries[2].name, QStringLiteral("files/legend.png"));
    QVERIFY(!QImage::fromData(entries[1].data, "PNG").isNull());
    const QImage legend = QImage::fromData(entries[2].data, "PNG");
    QVERIFY(legend.width() > 50 && legend.height() > 100);

    const KmlDocument kml = parseKml(entries[0].data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    QCOMPARE(kml.name, QStringLiteral("drive-px.txt"));
    QCOMPARE(kml.folderNames, (QStringList{"GPS track", "Readings"}));
    QCOMPARE(kml.overlayIcons, QStringList{"files/legend.png"});
    // A single part means that no gap was found in the drive, so all 1800 fixes are on one line.
    // Coordinates are separated by spaces, and splitting there counts them.
    QCOMPARE(kml.trackParts.size(), 1);
    QCOMPARE(kml.trackParts[0].split(QLatin1Char(' ')).size(), 1800);
    QCOMPARE(kml.readings.size(), 360);
    // The schema's order: the document's name and styles, then its features.
    QCOMPARE(kml.documentChildOrder.mid(0, 2), (QStringList{"name", "open"}));
    QCOMPARE(kml.documentChildOrder.mid(kml.documentChildOrder.size() - 3),
             (QStringList{"ScreenOverlay", "Folder", "Folder"}));
    QCOMPARE(kml.styleIds.size(), 11); // track, nine bands, no value

    QSet<QString> bandsUsed;
    for (const KmlPlacemark &reading : kml.readings) {
        QCOMPARE(reading.childOrder,
                 (QStringList{"name", "TimeStamp", "styleUrl", "ExtendedData", "Point"}));
        // A styleUrl refers to a style in the same document as "#" and its id, and mid(1) takes
        // off the "#".
        QVERIFY2(kml.styleIds.contains(reading.styleUrl.mid(1)), qPrintable(reading.styleUrl));
        bandsUsed.insert(reading.styleUrl);
        // The keys of a QMap come sorted, so this list is alphabetical and says nothing of the
        // order in the file.
        QCOMPARE(reading.data.keys(), (QStringList{"signal_mV", "temperature_C", "time"}));
    }
    // The readings have to spread over nine styles; a scale that pushed them all into a few bands
    // would fail here.
    QCOMPARE(bandsUsed.size(), 9);

    // The PX times are local (+02:00); each falls on a whole-second fix of the drive.
    const KmlPlacemark &second = kml.readings[1];
    QCOMPARE(second.when, QStringLiteral("2026-06-03T08:00:05Z"));
    QCOMPARE(second.data.value(QStringLiteral("time")), QStringLiteral("2026-06-03 10:00:05"));
    // section() keeps the longitude and latitude and drops an altitude after them. Comparing text
    // works because the reading falls on a fix, so no interpolation can change the last digit.
    QCOMPARE(second.coordinates.section(QLatin1Char(','), 0, 1), exampleFixAt("080005"));
    QCOMPARE(kml.readings.last().coordinates.section(QLatin1Char(','), 0, 1),
             exampleFixAt("082955"));
    const QByteArray px = readFile(QStringLiteral(EXAMPLES_DIR "/drive-px.txt"));
    // The comma at the end closes the value: without it a signal shortened from 1.25 to 1.2 would
    // still be found in the log.
    QVERIFY(px.contains("2026-06-03 10:00:05," +
                        second.data.value(QStringLiteral("signal_mV")).toUtf8() + ","));
}

// Every fix the report counts is on the map: one between two gaps is drawn as a point.
void ConverterTest::loneFixIsOnTheMap()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    // The two runs last from 10:00:00 to 10:00:29 and from 10:10:30 to 10:10:59. The lone fix at
    // 10:05:00 is 271 s from the first and 330 s from the second, so it joins neither. It comes
    // last in the file but is expected as the middle part, so the fixes have to be sorted by time.
    QVERIFY(writeFile(gps, nmeaLog(30, 600) +
                               sentence("GPRMC,100500,A,4710.0000,N,00810.0000,E,,,030626,,,A")));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // A reading on the track is needed as well, since a run that can place none fails.
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    const Run run = runConverter({kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // 30 fixes in each run and the lone one. RMC and GGA of the same second count as one fix.
    QVERIFY2(run.output.contains(QStringLiteral("61 fixes")), qPrintable(run.output));
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries[0].data);
    QCOMPARE(kml.trackParts.size(), 3);
    QCOMPARE(kml.trackParts[0].split(QLatin1Char(' ')).size(), 30);
    // 4710.0000 is 47 + 10 / 60 degrees. There is no third number because RMC carries no altitude
    // and this fix has no GGA beside it.
    QCOMPARE(kml.trackParts[1], QStringLiteral("8.1666667,47.1666667"));
    QCOMPARE(kml.trackParts[2].split(QLatin1Char(' ')).size(), 30);
    // trackParts holds lines and points alike, so only the text of the KML shows that this part is
    // a Point.
    QVERIFY(entries[0].data.contains("<Point><coordinates>8.1666667,47.1666667</coordinates>"));
}

// A KMZ this converter wrote, given as the GPS log: its readings become the fixes.
void ConverterTest::ownKmzReadsBackAsGpsLog()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("drive.kmz"));
    const QString px = QStringLiteral(EXAMPLES_DIR "/drive-px.txt");
    Run run = runConverter({first, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"), px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString second = dir.filePath(QStringLiteral("again.kmz"));
    // The same readings are matched against the positions they were given in the first run, so
    // each one meets a fix of its own time.
    run = runConverter({second, first, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("drive.kmz (KMZ)")), qPrintable(run.output));
    // 360 and not 1800: the fixes come from the readings, which carry times, and not from the
    // points of the track line.
    QVERIFY2(run.output.contains(QStringLiteral("GPS log drive.kmz: 360 fixes from 2026-06-03 "
                                                "08:00:00 UTC to 2026-06-03 08:29:55 UTC")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Matched 360 of 360 readings")),
             qPrintable(run.output));
    // value(0) gives an empty entry when there is no archive, so the comparisons below fail
    // instead of reading past the end.
    const KmlDocument kml = parseKml(readZip(second).value(0).data);
    QCOMPARE(kml.readings.size(), 360);
    QCOMPARE(kml.readings.last().coordinates.section(QLatin1Char(','), 0, 1),
             exampleFixAt("082955"));
}

// A GPS log from 10:00:00 to 10:00:29 and 10:05:30 to 10:05:59 (a gap of 5 minutes).
void ConverterTest::readingsAndOptions_data()
{
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("coordinates"); // of the placed readings, "lon,lat"
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QString>("message");

    // The track runs from 10:00:00 to 10:05:59, so the rows lie 20 s and 5 s before it, on it, in
    // its gap, and 6 s and 31 s after it. A reading just outside takes the position of the nearest
    // end: 47.0 at the start, 47.0059 at the end.
    const QByteArray rows = "2026-06-03T09:59:40Z,1\n"  // before the track
                            "2026-06-03T09:59:55Z,2\n"  // within 10 s before it
                            "2026-06-03T10:00:10Z,3\n"  // on a fix
                            "2026-06-03T10:02:00Z,4\n"  // in the gap
                            "2026-06-03T10:06:05Z,5\n"  // within 10 s after the end
                            "2026-06-03T10:06:30Z,6\n"; // after the track
    // The expected styles are nine equal bands over the values of the placed readings only. Those
    // are 2, 3 and 5, so 3 lies a third of the way up and gets band 3, while the highest value
    // stays in band 8.
    QTest::newRow("placing around gaps and ends")
        << QByteArray("time,cps\n" + rows) << QStringList{}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0010000", "8.0000000,47.0059000"}
        << QStringList{"#band-0", "#band-3", "#band-8"}
        << "Matched 3 of 6 readings to positions; not placed: 1 before the track, 1 after the "
           "track, 1 in gaps of the track";
    // The gap lasts 301 s and 10:02:00 is 91 s into it, so the reading moves 91 / 301 of the way
    // from 47.0029 to 47.0030, to 47.0029302. All six values now count for the bands: 2 is a fifth
    // of the way from 1 to 6, and 0.2 * 9 = 1.8 gives band 1.
    QTest::newRow("wider limits place everything in reach")
        << QByteArray("time,cps\n" + rows) << QStringList{"--max-gap=600", "--max-outside=40"}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0000000", "8.0000000,47.0010000",
                       "8.0000000,47.0029302", "8.0000000,47.0059000", "8.0000000,47.0059000"}
        << QStringList{"#band-0", "#band-1", "#band-3", "#band-5", "#band-7", "#band-8"}
        << "Matched 6 of 6 readings";
    // 12:00:00 at +02:00 is 10:00:00 UTC, and the offset is added to the reading's time, giving
    // 10:00:20 and 47.0020. A single value has no range to spread over and is expected in the
    // middle band, 4.
    QTest::newRow("time offset and zone from the log")
        << QByteArray("# tz=+02:00\ntime,cps\n2026-06-03 12:00:00,7\n")
        << QStringList{"--time-offset=20"} << QStringList{"8.0000000,47.0020000"}
        << QStringList{"#band-4"} << "Matched 1 of 1";
    // At +01:00 the reading is at 10:00:03 UTC, on the track. The log's own +02:00 would make it
    // 09:00:03, far before the start.
    QTest::newRow("zone option wins over the log's")
        << QByteArray("# tz=+02:00\ntime,cps\n2026-06-03 11:00:03,7\n")
        << QStringList{"--data-tz=+01:00"} << QStringList{"8.0000000,47.0003000"}
        << QStringList{"#band-4"} << "Matched 1 of 1";
    // With semicolons between the columns, "1,5" is the number 1.5. Half a second is half a step
    // of 0.0001°, hence 47.0000500. The row with an empty cps is still placed, only without a
    // band.
    QTest::newRow("interpolated half-way, readings without a value grey")
        << QByteArray("time;cps;note\n2026-06-03T10:00:00.5Z;1,5;a\n2026-06-03T10:00:01Z;;b\n")
        << QStringList{} << QStringList{"8.0000000,47.0000500", "8.0000000,47.0001000"}
        << QStringList{"#band-4", "#no-value"} << "Colouring the readings by \"cps\"";
    // The option matches the column whatever the case, and the message uses the log's own
    // spelling. cps is 1 in both rows, so the two end bands can only come from dose.
    QTest::newRow("chosen channel")
        << QByteArray("time,cps,dose\n2026-06-03T10:00:00Z,1,10\n2026-06-03T10:00:01Z,1,20\n")
        << QStringList{"--channel=DOSE"}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000"}
        << QStringList{"#band-0", "#band-8"} << "Colouring the readings by \"dose\"";
    QTest::newRow("no numeric channel")
        << QByteArray("time,note\n2026-06-03T10:00:00Z,start\n") << QStringList{}
        << QStringList{"8.0000000,47.0000000"} << QStringList{"#no-value"} << "drawn grey";
    QTest::newRow("unreadable times skipped and shown")
        << QByteArray("time,cps\nsoon,1\n2026-06-03T10:00:00Z,2\n") << QStringList{}
        << QStringList{"8.0000000,47.0000000"} << QStringList{"#band-4"}
        << "1 line skipped: 1 time not understood\n    px.txt:2: time not understood";
}

void ConverterTest::readingsAndOptions()
{
    QFETCH(QByteArray, px);
    QFETCH(QStringList, options);
    QFETCH(QStringList, coordinates);
    QFETCH(QStringList, styles);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gps, nmeaLog(30, 300)));
    QVERIFY(writeFile(pxPath, px));

    const Run run = runConverter(options + QStringList{kmz, gps, pxPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries.first().data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    // The gap of 301 s splits the track under the default limit; 600 s bridges it, so the line is
    // drawn through.
    QCOMPARE(kml.trackParts.size(), options.contains(QStringLiteral("--max-gap=600")) ? 1 : 2);
    QStringList gotCoordinates;
    QStringList gotStyles;
    for (const KmlPlacemark &reading : kml.readings) {
        gotCoordinates.append(reading.coordinates.section(QLatin1Char(','), 0, 1));
        gotStyles.append(reading.styleUrl);
    }
    // The lists are compared in order, so the placed readings must also keep the order of the log.
    QCOMPARE(gotCoordinates, coordinates);
    QCOMPARE(gotStyles, styles);
}

void ConverterTest::failuresLeaveNoTrace_data()
{
    QTest::addColumn<QString>("kmz"); // relative to a scratch folder
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("px");
    QTest::addColumn<QByteArray>("gpsContent"); // written unless gps names a folder or is missing
    QTest::addColumn<QByteArray>("pxContent");
    QTest::addColumn<QString>("error");

    // Half a minute of track from 10:00:00 and one reading on it. Rows that use both fail for the
    // sake of their paths alone.
    const QByteArray gps = nmeaLog(30);
    const QByteArray px = "time,cps\n2026-06-03T10:00:05Z,1\n";
    QTest::newRow("missing GPS log") << "out.kmz"
                                     << "missing.txt"
                                     << "px.txt" << QByteArray() << px << "Error: The GPS log ";
    QTest::newRow("GPS log is a folder")
        << "out.kmz"
        << "folder"
        << "px.txt" << QByteArray() << px << "is a folder, not a file";
    QTest::newRow("empty PX log") << "out.kmz"
                                  << "gps.txt"
                                  << "px.txt" << gps << QByteArray() << "Error: The PX log ";
    QTest::newRow("NUL bytes") << "out.kmz"
                               << "gps.txt"
                               << "px.txt" << QByteArray(4096, '\0') << px << "is not a text log";
    // The length is given because the literal holds NUL bytes, and without it the array would end
    // at the first one.
    QTest::newRow("binary junk") << "out.kmz"
                                 << "gps.txt"
                                 << "px.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << px << "is not a text log";
    QTest::newRow("KMZ that is no zip")
        << "out.kmz"
        << "gps.kmz"
        << "px.txt" << QByteArray("PK\x03\x04\0\0 broken", 12) << px << "cannot be read as one";
    // The point has no time, and </trk> comes while <trkseg> is still open, so the XML breaks
    // before there is anything to use.
    QTest::newRow("GPX damaged before its first fix")
        << "out.kmz"
        << "gps.gpx"
        << "px.txt" << QByteArray("<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trk>") << px
        << "is damaged (";
    QTest::newRow("truncated NMEA, no valid fix")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << QByteArray("$GPRMC,100000,A,4700.00") << px << "holds no valid fix";
    // GGA gives a time of day but no date, so the message has to name the option that supplies
    // one.
    QTest::newRow("NMEA without a date")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << sentence("GPGGA,100000,4700.0000,N,00800.0000,E,1,08,0.9,400.0,M,,M,,") << px
        << "--date=YYYY-MM-DD";
    QTest::newRow("PX log of comments only")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("# nothing\n") << "no header line";
    QTest::newRow("PX times unreadable")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("when,cps\nnoon,1\n") << "no reading whose time";
    // The reading is two hours after the track's start. The whole message is compared, as its two
    // time ranges are what tells the user which way the clocks differ.
    QTest::newRow("no reading on the track")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n2026-06-03T12:00:00Z,1\n")
        << "The readings run from 2026-06-03 12:00:00 UTC to 2026-06-03 12:00:00 UTC, the track "
           "from "
           "2026-06-03 10:00:00 UTC to 2026-06-03 10:00:29 UTC. If the clocks differ, shift the "
           "readings "
           "with --time-offset=SECONDS, or give the PX log's time zone in a first line such as \"# "
           "tz=+02:00\".";
    // The option itself comes from failuresLeaveNoTrace(), which adds it on seeing "--channel" in
    // the expected error.
    QTest::newRow("unknown channel")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n2026-06-03T10:00:05Z,1\n")
        << "no numeric column \"dose\" for --channel. Its numeric columns are: cps.";
    QTest::newRow("KMZ in a folder that does not exist")
        << "nowhere/out.kmz"
        << "gps.txt"
        << "px.txt" << gps << px << "its folder does not exist";
    QTest::newRow("KMZ path is a folder") << "folder"
                                          << "gps.txt"
                                          << "px.txt" << gps << px << "it is a folder";
    QTest::newRow("KMZ path is the PX log") << "px.txt"
                                            << "gps.txt"
                                            << "px.txt" << gps << px << "is one of the input logs";
    // The empty name is passed on as an empty argument, so there are still three paths and the
    // exit code is 1, not the 2 of wrong usage.
    QTest::newRow("no KMZ path") << ""
                                 << "gps.txt"
                                 << "px.txt" << gps << px << "No KMZ file";
}

void ConverterTest::failuresLeaveNoTrace()
{
    QFETCH(QString, kmz);
    QFETCH(QString, gps);
    QFETCH(QString, px);
    QFETCH(QByteArray, gpsContent);
    QFETCH(QByteArray, pxContent);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // These two names are special to the table: "folder" was made just above and "missing.txt"
    // must not exist. A row with another name gets its file written, even an empty one.
    if (gps != QLatin1String("folder") && gps != QLatin1String("missing.txt")) {
        QVERIFY(writeFile(dir.filePath(gps), gpsContent));
    }
    QVERIFY(writeFile(dir.filePath(px), pxContent));
    // An earlier result at the KMZ path must survive a failed run untouched.
    const QString oldKmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(oldKmz, "earlier result"));
    // Listed after the last file is written, so that a difference afterwards is the converter's
    // doing. Hidden files count, as a temporary file left behind may be one.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QStringList arguments{kmz.isEmpty() ? QString() : dir.filePath(kmz), dir.filePath(gps),
                                dir.filePath(px)};
    QStringList extra;
    // The table has no column for options, so the expected error stands in for one: a new row
    // whose error mentions --channel runs with --channel=dose too.
    if (error.contains(QStringLiteral("--channel"))) {
        extra.append(QStringLiteral("--channel=dose"));
    }
    QElapsedTimer clock;
    clock.start();
    const Run run = runConverter(extra + arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(error), qPrintable(run.output));
    // The error must start a line of its own, whether it is the first thing printed or follows
    // messages about the logs.
    QVERIFY2(run.output.contains(QStringLiteral("\nError: ")) ||
                 run.output.startsWith(QStringLiteral("Error: ")),
             qPrintable(run.output));
    QVERIFY(clock.elapsed() < 10000 * slowdown);
    QCOMPARE(readFile(oldKmz), QByteArray("earlier result"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
}

void ConverterTest::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The paths here name no files. Exit code 2 for the rows with a bad option shows that options
    // are checked before the logs are opened; otherwise these runs would end with 1.
    QTest::newRow("two paths") << QStringList{"a.kmz", "gps.txt"} << "Expected three paths";
    QTest::newRow("four paths") << QStringList{"a", "b", "c", "d"} << "Expected three paths";
    QTest::newRow("bad offset") << QStringList{"--time-offset=soon", "a", "b", "c"}
                                << "--time-offset takes";
    QTest::newRow("bad zone") << QStringList{"--data-tz=Mars", "a", "b", "c"} << "--data-tz takes";
    // Well formed, but February has no 30th day.
    QTest::newRow("bad date") << QStringList{"--date=2026-02-30", "a", "b", "c"} << "--date takes";
    QTest::newRow("negative gap") << QStringList{"--max-gap=-1", "a", "b", "c"}
                                  << "--max-gap takes";
    // An option that is not known counts as a path, so this is one path too many.
    QTest::newRow("unknown option is a path") << QStringList{"--fast", "a", "b", "c"} << "got 4";
}

void ConverterTest::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = runConverter(arguments);
    QCOMPARE(run.exitCode, 2);
    // Nothing may be printed ahead of the error.
    QVERIFY2(run.output.startsWith(QStringLiteral("Error: ")), qPrintable(run.output));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

// A GPS log as a table, in the southern and western hemispheres, below sea level.
void ConverterTest::tableGpsLogSouthAndWest()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    // The decimal commas need the semicolons between the columns. The second row tests rounding:
    // -0,0000001 is the smallest step that seven decimals keep, and must keep its sign, while the
    // elevation -0,04 rounds to one decimal as 0.0 and not as -0.0.
    QVERIFY(writeFile(gps, "Latitude;Longitude;Elevation;Timestamp\n"
                           "-33,8500000;-151,2100000;-3,2;2026-06-03T10:00:00Z\n"
                           "-0,0000001;-0,5;-0,04;2026-06-03T10:00:10Z\n"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:00Z,1\n2026-06-03T10:00:10Z,2\n"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));

    const Run run = runConverter({kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries.first().data);
    // KML puts the longitude first, although the table starts with the latitude. The fixes are 10
    // s apart, so they make one line.
    QCOMPARE(kml.trackParts,
             QStringList{"-151.2100000,-33.8500000,-3.2 -0.5000000,-0.0000001,0.0"});
    QCOMPARE(kml.readings.size(), 2);
    QCOMPARE(kml.readings[0].coordinates, QStringLiteral("-151.2100000,-33.8500000,-3.2"));
    QCOMPARE(kml.readings[1].coordinates, QStringLiteral("-0.5000000,-0.0000001,0.0"));
}

void ConverterTest::oneHugeLineIsNoFix()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    {
        QFile file(gps);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 100 blocks of 1 MiB without a line break make one line of about 105 MB. Writing them one
        // at a time keeps this process from holding them all.
        const QByteArray block(1 << 20, 'A');
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(file.write(block), block.size());
        }
    }
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));

    QElapsedTimer clock;
    clock.start();
    const Run run = runConverter({dir.filePath(QStringLiteral("out.kmz")), gps, px});
    QCOMPARE(run.exitCode, 1);
    // Both messages are needed: the line is reported as skipped, and as nothing else is in the
    // file, the log as a whole is then refused.
    QVERIFY2(run.output.contains(QStringLiteral("gps.txt:1: line too long")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("neither NMEA sentences nor a header line")),
             qPrintable(run.output));
    QVERIFY(clock.elapsed() < 10000 * slowdown);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.kmz"))));
}

void ConverterTest::tenThousandColumns()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QByteArray header = "time";
    QByteArray row = "2026-06-03T10:00:05Z";
    for (int column = 0; column < 10000; ++column) {
        header += ",c" + QByteArray::number(column);
        row += "," + QByteArray::number(column);
    }
    QByteArray px = header + "\n";
    // All 20 rows have the same time, so the readings share one position and must still come out
    // as 20 placemarks, with 200,000 values between them.
    for (int i = 0; i < 20; ++i) {
        px += row + "\n";
    }
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(pxPath, px));

    QElapsedTimer clock;
    clock.start();
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    const Run run = runConverter({kmz, gps, pxPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(clock.elapsed() < 20000 * slowdown);
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries.first().data);
    QCOMPARE(kml.readings.size(), 20);
    // The 10000 channels and the time. The last column is checked as well, since a limit on the
    // columns would cut that one first.
    QCOMPARE(kml.readings.first().data.size(), 10001);
    QCOMPARE(kml.readings.first().data.value(QStringLiteral("c9999")), QStringLiteral("9999"));
}

void ConverterTest::fullDiskKeepsTheOldKmz()
{
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("drive.kmz"));
    QVERIFY(writeFile(kmz, "earlier result"));

    // 16 has to stay below what the example drive's KMZ takes; a larger limit would let the write
    // succeed and test nothing. The limit applies to writing only, so the logs are still read in
    // full.
    const Run run = runConverter({kmz, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                  QStringLiteral(EXAMPLES_DIR "/drive-px.txt")},
                                 16);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("Error: Writing the KMZ file")),
             qPrintable(run.output));
    QCOMPARE(readFile(kmz), QByteArray("earlier result"));
    // Hidden files are listed too, so a half-written temporary file beside the old KMZ would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drive.kmz"});
}

// Runs without a GUI application and so without a display; decoding images with QImage does not
// need one. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(ConverterTest)
#include "tst_converter.moc"
