// SPDX-License-Identifier: GPL-3.0-or-later

// The GPS log formats behind the one table: GPX, TCX, KML and FIT as GPSBabel writes them, read
// into the same fixes as the NMEA log they came from, and damaged logs of any format.
#include "gpslogreading.h"
#include "testfiles.h"
#include "xmlgpsreading.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The NMEA reading is the yardstick: the conversion tests read the same drive twice through
// readLog, once as NMEA and once converted, and compare the two tracks. A fault in the NMEA reader
// can therefore show up in every format's row.
class GpsLogTest : public QObject {
    Q_OBJECT

private slots:
    void gpsbabelFixtures_data();
    void gpsbabelFixtures();
    void gpsbabelConvertsTheExampleDrive_data();
    void gpsbabelConvertsTheExampleDrive();
    void damagedFiles_data();
    void damagedFiles();
    void damageNamesTheFileAsItIs();
};

// The fixtures in tests/data/gpsbabel, written by GPSBabel from drive-10s.nmea.
void GpsLogTest::gpsbabelFixtures_data()
{
    QTest::addColumn<QString>("file");
    // Text that the reader's output has to contain, brackets included. Both KML layouts are
    // reported under the same name, so the row name alone tells them apart.
    QTest::addColumn<QString>("format");

    QTest::newRow("GPX 1.0") << "drive-10s-1.0.gpx"
                             << "(GPX 1.0)";
    QTest::newRow("GPX 1.1") << "drive-10s-1.1.gpx"
                             << "(GPX 1.1)";
    QTest::newRow("TCX") << "drive-10s.tcx"
                         << "(TCX)";
    QTest::newRow("KML placemarks") << "drive-10s.kml"
                                    << "(KML)";
    QTest::newRow("KML gx:Track") << "drive-10s-gxtrack.kml"
                                  << "(KML)";
}

void GpsLogTest::gpsbabelFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, format);

    const Read nmea = readLog(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s.nmea"));
    QVERIFY2(nmea.ok, qPrintable(nmea.error));
    // A fixed count, so that two tracks that both came out empty cannot pass as equal.
    QCOMPARE(nmea.track.size(), std::size_t(10));
    const Read read = readLog(QStringLiteral(TEST_DATA_DIR "/gpsbabel/") + file);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    // Returns a description of what differs, empty when the tracks agree, which then serves as the
    // failure message.
    const QString difference = differences(read.track, nmea.track);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Altitudes come along (GPSBabel gives the first fix none in some formats).
    QCOMPARE(double(read.track.points().back().altitude),
             double(nmea.track.points().back().altitude));
}

// The whole example drive through GPSBabel, made at test time.
void GpsLogTest::gpsbabelConvertsTheExampleDrive_data()
{
    // Passed on unchanged as GPSBabel's output format, with its options after the comma.
    QTest::addColumn<QString>("gpsbabelFormat");
    QTest::addColumn<QString>("file");

    // Rows may share a file name, because each run of the test makes its own temporary directory.
    QTest::newRow("GPX 1.0") << "gpx,gpxver=1.0"
                             << "drive.gpx";
    QTest::newRow("GPX 1.1") << "gpx,gpxver=1.1"
                             << "drive.gpx";
    QTest::newRow("TCX") << "gtrnctr"
                         << "drive.tcx";
    QTest::newRow("KML") << "kml"
                         << "drive.kml";
    QTest::newRow("KML gx:Track") << "kml,track=1,points=0"
                                  << "drive.kml";
    QTest::newRow("FIT") << "garmin_fit"
                         << "drive.fit";
}

void GpsLogTest::gpsbabelConvertsTheExampleDrive()
{
    QFETCH(QString, gpsbabelFormat);
    QFETCH(QString, file);

#ifdef PENDRIX_WITHOUT_GPSBABEL
    // QSKIP leaves the function, so nothing below it runs in such a build.
    QSKIP("GPSBabel runs on Linux only here: the test tst_gpslog_gpsbabel, disabled in this "
          "build, stands for this one.");
#endif
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    // A missing program fails the test instead of skipping it, so a machine set up without it does
    // not look as if it had passed.
    QVERIFY2(!gpsbabel.isEmpty(), "gpsbabel is missing: scripts/install-dependencies.sh --tests");
    QTemporaryDir dir;
    QFile example(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    // GPSBabel gives a GGA to the RMC after it: each epoch's GGA goes first.
    QByteArray reordered;
    // Holds the latest RMC until its GGA turns up, so RMC1 GGA1 RMC2 GGA2 becomes GGA1 RMC1 GGA2
    // RMC2. This relies on each RMC coming before its GGA in the example; other sentences are
    // dropped.
    QByteArray rmc;
    for (const QByteArray &line : example.readAll().split('\n')) {
        if (line.startsWith("$GPRMC")) {
            rmc = line;
        } else if (line.startsWith("$GPGGA")) {
            reordered += line + '\n' + rmc + '\n';
        }
    }
    // The reordered copy is only for GPSBabel; the track to compare with is read from the
    // untouched example further down.
    const QString source = dir.filePath(QStringLiteral("drive.nmea"));
    QVERIFY(writeFile(source, reordered));
    const QString converted = dir.filePath(file);
    QProcess process;
    process.start(gpsbabel,
                  {QStringLiteral("-i"), QStringLiteral("nmea"), QStringLiteral("-f"), source,
                   QStringLiteral("-o"), gpsbabelFormat, QStringLiteral("-F"), converted});
    // False when the program did not start as well as when it ran past a minute; the exit code
    // means something only after this has passed.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const Read nmea = readLog(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    QVERIFY2(nmea.ok, qPrintable(nmea.error));
    QCOMPARE(nmea.track.size(), std::size_t(1800));
    const Read read = readLog(converted);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    const QString difference = differences(read.track, nmea.track);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Damaged logs: the fixes before the damage with the damage reported, or an error.
void GpsLogTest::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    // With the closing tag taken off, the text stops between two elements while trkseg, trk and
    // gpx are still open. Both points are complete, so both count as fixes before the damage.
    const QByteArray start = gpx("<trk><trkseg>" + pointA + pointB).replace("</gpx>\n", "");
    QTest::newRow("GPX cut short")
        << start << true << "(Premature end of document.); the 2 fixes before it are used.";
    // The second trkpt is never closed, so pointB lies inside it and the damage shows only at the
    // closing trkseg. Just pointA was finished outside it, hence one fix.
    QTest::newRow("GPX with an unclosed element")
        << gpx("<trk><trkseg>" + pointA + R"(<trkpt lat="1" lon="2"><time>x</time>)" + pointB +
               "</trkseg></trk>")
        << true << "the fix before it is used";
    // The wrong closing tag comes before any finished fix, so there is nothing to fall back on and
    // the read fails; pointA behind the damage does not count.
    QTest::newRow("GPX damaged before any fix")
        << gpx(R"(<trk><trkseg><trkpt lat="1" lon="2"></trkseg>)" + pointA) << false
        << "is damaged (";
    QTest::newRow("KMZ that is no zip")
        << QByteArray("PK\x03\x04 and then nothing of a zip") << false << "cannot be read as one";
    // The length is given because the bytes include zeros, where a plain C string would end. The
    // 37 bytes are a zip entry header of 30 and the 7 letters of its name, with no content after
    // them.
    QTest::newRow("KML inside a zip cut short")
        << QByteArray("PK\x03\x04\x14\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x07\0\0\0doc.kml",
                      37)
        << false << "cannot be read as one";
    // A day that walks on past 9999: those fixes have no time that can be written.
    QTest::newRow("NMEA day walking past the year 9999")
        << QByteArray("$GPZDA,235958,31,12,9999,,\n"
                      "$GPGGA,235958,4700.0000,N,00800.0000,E,1,08,0.9,400.0,M,,M,,\n"
                      "$GPGGA,235959,4700.0010,N,00800.0000,E,1,08,0.9,400.0,M,,M,,\n"
                      "$GPGGA,000000,4700.0020,N,00800.0000,E,1,08,0.9,400.0,M,,M,,\n"
                      "$GPGGA,000001,4700.0030,N,00800.0000,E,1,08,0.9,400.0,M,,M,,\n")
        << true
        << "2 fixes from 9999-12-31 23:59:58 UTC to 9999-12-31 23:59:59 UTC\n  2 lines skipped: "
           "2 time outside the years 1 to 9999";
    QTest::newRow("text of no format") << QByteArray("hello\nworld\n") << false
                                       << "none of the formats that are read: NMEA 0183, GPX, "
                                          "TCX, KML, KMZ, FIT, u-blox UBX";
}

void GpsLogTest::damagedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The name has no extension, so the format has to be recognised from the content alone.
    const QString path = dir.filePath(QStringLiteral("log"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    // Damage by itself does not make a read fail: ok stays true as long as fixes before it could
    // be used.
    QCOMPARE(read.ok, ok);
    // A damaged log that was still used reports in the output, a refused one in the error, so the
    // two are searched together.
    QVERIFY2((read.output + read.error).contains(message), qPrintable(read.output + read.error));
}

// A name that looks like a place to fill in a message is shown as it stands.
void GpsLogTest::damageNamesTheFileAsItIs()
{
    const QByteArray cut = gpx("<trk><trkseg>" + pointA + pointB).replace("</gpx>\n", "");
    QTemporaryDir dir;
    // QString::arg replaces markers such as %1 wherever they stand, also in text that an earlier
    // arg put in. A name holding both %1 and %2 would come out changed if the message were filled
    // in step by step.
    const QString path = dir.filePath(QStringLiteral("gpx%2-cut%1.gpx"));
    QVERIFY(writeFile(path, cut));
    const Read read = readLog(path);
    // Two fixes come before the cut, so the log is still accepted and the damage is told in the
    // output, not as an error.
    QVERIFY2(read.ok, qPrintable(read.error));
    // The name follows directly after the word at, so the message is expected to give the file
    // name without its directory.
    QVERIFY2(read.output.contains(QStringLiteral("The log is damaged at gpx%2-cut%1.gpx:")),
             qPrintable(read.output));
}

QTEST_GUILESS_MAIN(GpsLogTest)
#include "tst_gpslog.moc"
