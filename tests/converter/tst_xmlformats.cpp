// SPDX-License-Identifier: GPL-3.0-or-later

// What the XML formats meet alike: TCX and KML read in full, the XML declaration, and a text
// node too large to hold.
#include "gpslogreading.h"
#include "gpx.h"
#include "tcx.h"
#include "testfiles.h"
#include "xmlgpsreading.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>

// Writes XML GPS logs to a temporary directory and reads them back with readLog, checking the
// positions, the skip counts and the errors. Qt Test calls the slot ending in _data first to fill
// a table, then the slot of the same name for each row, where QFETCH takes the columns by name and
// type. The declaration test also runs the scanner and the reader on QXmlStreamReader directly, so
// that their verdicts can be compared on the same bytes. The slots share no state: each row makes
// its own directory and file.
class XmlFormatsTest : public QObject {
    Q_OBJECT

private slots:
    void tcxAndKml_data();
    void tcxAndKml();
    void xmlDeclarations_data();
    void xmlDeclarations();
    void hugeTextNode_data();
    void hugeTextNode();
};

void XmlFormatsTest::tcxAndKml_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("fixes");
    QTest::addColumn<QString>("skipped");

    // %1 is the last digit of the seconds. QByteArray::replace changes the array it is called on,
    // so the row below replaces in copies: "0" gives 10:00:00Z and "2" gives 10:00:02Z.
    const QByteArray tcxPoint =
        "<Trackpoint><Time>2026-06-03T10:00:0%1Z</Time><Position><LatitudeDegrees>47.5</"
        "LatitudeDegrees><LongitudeDegrees>8.25</LongitudeDegrees></Position><AltitudeMeters>400."
        "5</AltitudeMeters><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>";
    // The second trackpoint has a time and a heart rate but no Position, so it gives no entry and
    // is counted as skipped. The point at second 2 sits in a new Track element, which the leading
    // "| " of its expected text marks.
    QTest::newRow("TCX: heart rate only skipped, tracks break")
        << QByteArray("<?xml version=\"1.0\"?><TrainingCenterDatabase xmlns=\"http://www.garmin."
                      "com/xmlschemas/TrainingCenterDatabase/v2\"><Activities><Activity><Lap><"
                      "Track>" +
                      QByteArray(tcxPoint).replace("%1", "0") +
                      "<Trackpoint><Time>2026-06-03T10:00:01Z</Time><HeartRateBpm><Value>121</"
                      "Value></HeartRateBpm></Trackpoint></Track><Track>" +
                      QByteArray(tcxPoint).replace("%1", "2") +
                      "</Track></Lap></Activity></Activities></TrainingCenterDatabase>")
        << "(TCX)" << QStringList{fixA, "| 2026-06-03T10:00:02Z 47.500000 8.250000 400.5"}
        << "1 item skipped: 1 trackpoint without a position";
    // Times and coordinates pair by their place in the lists: the second when goes with 8.26 47.6.
    // KML puts the longitude first, so 1,2,3 is expected as latitude 2, longitude 1, altitude 3.
    // The track inside gx:MultiTrack starts after a break, while the timed placemark after it does
    // not. Of the two placemarks at the end without a time, the count takes in the Point but not
    // the LineString.
    QTest::newRow("KML: gx:Track pairs and placemarks")
        << QByteArray(
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
               "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark><gx:Track>"
               "<when>2026-06-03T10:00:00Z</when><when>2026-06-03T10:00:01Z</when>"
               "<gx:coord>8.25 47.5 400.5</gx:coord><gx:coord>8.26 47.6</gx:coord></gx:Track>"
               "</Placemark><Placemark><gx:MultiTrack><gx:Track><when>2026-06-03T10:00:02Z</when>"
               "<gx:coord>-8.27 -47.7</gx:coord></gx:Track></gx:MultiTrack></Placemark>"
               "<Folder><Placemark><TimeStamp><when>2026-06-03T10:00:03Z</when></TimeStamp>"
               "<Point><coordinates> 1,2,3 </coordinates></Point></Placemark>"
               "<Placemark><name>no time</name><Point><coordinates>1,2</coordinates></Point>"
               "</Placemark><Placemark><LineString><coordinates>1,2 3,4</coordinates>"
               "</LineString></Placemark></Folder></Document></kml>")
        << "(KML)"
        << QStringList{fixA, fixB, "| " + fixC, "2026-06-03T10:00:03Z 2.000000 1.000000 3.0"}
        << "1 item skipped: 1 placemark without a time stamp";
    // As Google's My Tracks wrote them: each coordinate before its time, with and without the
    // gx: prefix on the track; a coordinate left over is counted. The start placemark and the
    // first point are one fix, and the track breaks after it.
    const QByteArray myTracks =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\" "
        "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark><name>start</name>"
        "<TimeStamp><when>2026-06-03T10:00:00Z</when></TimeStamp><Point><coordinates>8.25,47.5,"
        "400.5</coordinates></Point></Placemark><Placemark><%1Track><gx:coord>8.25 47.5 400.5"
        "</gx:coord><when>2026-06-03T10:00:00Z</when>\n<gx:coord>8.26 47.6</gx:coord>"
        "<when>2026-06-03T10:00:01Z</when>\n<gx:coord>-8.27 -47.7</gx:coord><when>2026-06-03T"
        "10:00:02Z</when>\n<gx:coord>1 2</gx:coord></%1Track></Placemark></Document></kml>";
    for (const char *prefix : {"gx:", ""}) {
        QTest::addRow("KML: each gx:coord before its when, track prefix \"%s\"", prefix)
            << QByteArray(myTracks).replace("%1", prefix) << "(KML)"
            << QStringList{fixA, "| " + fixB, fixC}
            << "2 items skipped: 1 coordinate without a time, 1 time of an earlier fix";
    }
    // XML allows nothing ahead of the declaration, yet this log has to read without an error. Its
    // Track and coord elements carry no gx: prefix and still count as a track.
    QTest::newRow("KML: blanks before the declaration")
        << QByteArray(
               "\n  \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://"
               "www.opengis.net/kml/2.2\"><Placemark><Track><when>2026-06-03T10:00:00Z"
               "</when><coord>8.25 47.5 400.5</coord><when>2026-06-03T10:00:01Z</when>"
               "<coord>8.26 47.6</coord></Track></Placemark>\n<Placemark><Point><coordinates>"
               "1,2</coordinates></Point></Placemark></kml>")
        << "(KML)" << QStringList{fixA, fixB} << "1 item skipped: 1 placemark without a time stamp";
    // Pairing goes by index, not by nearness. The second coordinate, 8.26 47.6, follows the time
    // of second 2 but belongs to the second time, second 1; the third coordinate gets second 2.
    // The fourth time, second 3, has no partner and is the one skipped.
    QTest::newRow("KML: times and coordinates mixed, more times")
        << QByteArray("<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><Track>"
                      "<when>2026-06-03T10:00:00Z</when><coord>8.25 47.5 400.5</coord>"
                      "<when>2026-06-03T10:00:01Z</when><when>2026-06-03T10:00:02Z</when>"
                      "<coord>8.26 47.6</coord><when>2026-06-03T10:00:03Z</when>"
                      "<coord>-8.27 -47.7</coord></Track></Placemark></kml>")
        << "(KML)" << QStringList{fixA, fixB, "2026-06-03T10:00:02Z -47.700000 -8.270000"}
        << "1 item skipped: 1 time without a coordinate";
}

void XmlFormatsTest::tcxAndKml()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    QFETCH(QStringList, fixes);
    QFETCH(QString, skipped);

    QTemporaryDir dir;
    // The extension says neither TCX nor KML, so the format expected in the output has to come
    // from the content.
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    QCOMPARE(fixTexts(read.track), fixes);
    QVERIFY2(read.output.contains(skipped), qPrintable(read.output));
}

// The XML declaration as QXmlStreamReader reads it, and the scanner alike: what the one refuses
// the other hands over to it, so that a file ends the same way whichever reads it.
void XmlFormatsTest::xmlDeclarations_data()
{
    // `scanned` is whether the scanner reads the file to its end itself; `damage` is part of the
    // message expected when the file is refused.
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QString>("damage"); // empty: read

    const auto row = [](const char *name, const QByteArray &declaration, bool scanned,
                        const QString &damage) {
        QTest::newRow(name) << declaration << scanned << damage;
    };
    row("version alone", R"(<?xml version="1.0"?>)", true, "");
    row("all three, apostrophes", "<?xml version='1.0' encoding='utf-8' standalone='yes'?>", true,
        "");
    row("blanks around and between",
        "<?xml\tversion = \"1.0\"\n encoding=\"Utf-8\" "
        "standalone=\"no\"\r\n?>",
        true, "");
    row("standalone in capitals", R"(<?xml version="1.0" encoding="UTF-8" standalone="YES"?>)",
        false, "Standalone accepts only yes or no.");
    row("standalone capitalized", R"(<?xml version="1.0" standalone="Yes"?>)", false,
        "Standalone accepts only yes or no.");
    row("standalone with a blank", R"(<?xml version="1.0" standalone="yes "?>)", false,
        "Standalone accepts only yes or no.");
    row("standalone before the encoding",
        R"(<?xml version="1.0" standalone="yes" encoding="UTF-8"?>)", false,
        "The standalone pseudo attribute must appear after the encoding.");
    row("version 1.1", R"(<?xml version="1.1"?>)", false, "Unsupported XML version.");
    row("version with a blank", R"(<?xml version="1.0 "?>)", false, "Invalid XML version string.");
    row("version not first", R"(<?xml encoding="UTF-8" version="1.0"?>)", false, "Expected");
    row("no blank between", R"(<?xml version="1.0"encoding="UTF-8"?>)", false, "Expected");
    row("another attribute", R"(<?xml version="1.0" encoding="UTF-8" mode="x"?>)", false,
        "Invalid attribute in XML declaration.");
    row("encoding unknown", R"(<?xml version="1.0" encoding="UTF-9"?>)", false,
        "Encoding UTF-9 is unsupported");
    row("encoding no name", R"(<?xml version="1.0" encoding="8bit"?>)", false,
        "8bit is an invalid encoding name.");
    // The one row where scanner and parser part without damage: the scanner does not take UTF8 as
    // a name, but QXmlStreamReader does, so the file is left to it and reads in full.
    row("encoding by another name of UTF-8", R"(<?xml version="1.0" encoding="UTF8"?>)", false, "");
    row("the declaration in capitals", R"(<?XML version="1.0"?>)", false,
        "XML declaration not at start of document.");
    // Blanks before it are moved after it for the full parser, which refuses them.
    row("blank before the declaration", R"( <?xml version="1.0"?>)", true, "");
}

void XmlFormatsTest::xmlDeclarations()
{
    QFETCH(QByteArray, declaration);
    QFETCH(bool, scanned);
    QFETCH(QString, damage);

    const QByteArray segment = "<trk><trkseg>" + pointA + pointB + "</trkseg></trk>";
    // gpx() puts its own declaration on the first line, so the text from the first line feed on is
    // the document without it. That offset is 38 and does not depend on the body, which is why an
    // empty body serves to find it. The row's declaration takes the place; tcx() is cut the same
    // way, at offset 55.
    const QByteArray fileGpx = declaration + gpx(segment).mid(gpx("").indexOf('\n'));
    const QByteArray fileTcx =
        declaration + tcx(trackpoint("2026-06-03T10:00:00Z")).mid(tcx("").indexOf('\n'));
    struct Format {
        QByteArray content;
        QString fileName;
        XmlGpsReaders readers;
    };
    const std::array<Format, 2> formats{
        Format{fileGpx, QStringLiteral("log.gpx"), {scanGpx, readGpxWithQt}},
        Format{fileTcx, QStringLiteral("log.tcx"), {scanTcx, readTcxWithQt}}};
    for (const Format &format : formats) {
        QByteArray bytes = format.content;
        QBuffer parsed(&bytes);
        parsed.open(QIODevice::ReadOnly);
        QFile unused;
        SkipLog skips(format.fileName);
        GpsSource source(unused, bytes.left(100), {}, skips, [](int) {});
        Track full;
        const GpsReadResult result = format.readers.readWithQt(parsed, source, full);
        // contains() is true for an empty text, so a row without damage needs its own test that
        // none was reported.
        QVERIFY2(damage.isEmpty() ? result.damage.isEmpty() : result.damage.contains(damage),
                 qPrintable(result.damage));

        QBuffer whole(&bytes);
        whole.open(QIODevice::ReadOnly);
        const Scanned fast = scanWith(format.readers, whole, format.fileName);
        QCOMPARE(fast.read, scanned);
        if (fast.read) {
            full.finish();
            QCOMPARE(fast.fixes, fixTexts(full));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(format.fileName);
        QVERIFY(writeFile(path, format.content));
        const Read read = readLog(path);
        // Through the whole converter a refused declaration fails the read, for GPX and TCX alike.
        // The message may stand in the output or in the error, so both are searched.
        QCOMPARE(read.ok, damage.isEmpty());
        QVERIFY2((read.output + read.error).contains(damage), qPrintable(read.error));
    }
}

// A 100 MB text node, where a value is read and where nothing is: no hang, bounded memory; a
// text that QXmlStreamReader would have to hold whole stops at the limit, with an error.
void XmlFormatsTest::hugeTextNode_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("error");

    QTest::newRow("in a description")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg>" + pointA +
                      "<trkpt lat=\"1\" lon=\"2\">"
                      "<time>2026-06-03T10:00:01Z</time><desc>")
        << QByteArray("</desc></trkpt></trkseg></trk></gpx>") << QString();
    QTest::newRow("in a time") << QByteArray("<gpx version=\"1.1\"><trk><trkseg>" + pointA +
                                             "<trkpt lat=\"1\" "
                                             "lon=\"2\"><time>")
                               << QByteArray("</time></trkpt></trkseg></trk></gpx>")
                               << "holds at line 1 a single XML text, comment or tag longer than "
                                  "64 MiB";
    // The same element as in the first row, but the file ends inside it, and here the limit is an
    // error.
    QTest::newRow("never closed") << QByteArray("<gpx version=\"1.1\"><trk><trkseg><desc>")
                                  << QByteArray() << "longer than 64 MiB";
    QTest::newRow("TCX time") << QByteArray("<TrainingCenterDatabase><Activities><Activity><Lap>"
                                            "<Track><Trackpoint><Time>")
                              << QByteArray("</Time></Trackpoint></Track></Lap></Activity>"
                                            "</Activities></TrainingCenterDatabase>")
                              << "longer than 64 MiB";
}

void XmlFormatsTest::hugeTextNode()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.gpx"));
    {
        // The inner block closes the file, and so writes out what is still buffered, before
        // readLog opens it by its path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        // 1 << 20 is 1 MiB, so 100 writes make 104,857,600 bytes, above the limit of 64 MiB
        // (67,108,864), while the test itself holds one block. The letter x is no markup, so the
        // blocks join into one text node.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            file.write(block);
        }
        file.write(after);
    }
    QElapsedTimer clock;
    clock.start();
    const Read read = readLog(path);
    QCOMPARE(read.ok, error.isEmpty());
    // On success the point ahead of the long text has to be in the track; on failure the error has
    // to name the limit.
    QVERIFY2(read.ok ? read.track.size() >= 1 : read.error.contains(error), qPrintable(read.error));
    // Checked once readLog has returned: it catches a read that takes 60 seconds or more, but does
    // not cut short one that never ends.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(XmlFormatsTest)
#include "tst_xmlformats.moc"
