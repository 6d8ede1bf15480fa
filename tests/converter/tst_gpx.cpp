// SPDX-License-Identifier: GPL-3.0-or-later

// GPX as programs and devices write it, read alike by the lean scanner and by QXmlStreamReader.
#include "gpx.h"
#include "xmlgpsreading.h"

#include <QFile>
#include <QTest>

namespace {

// A Garmin track point, its extension's prefix declared by the root or by the extension itself.
const QByteArray garminRoot = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                              "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/"
                              "TrackPointExtension/v1\">";
const QByteArray garminPoint =
    R"(<trkpt lat="47.5" lon="8.25"><ele>400.5</ele><time>2026-06-03T10:00:00Z</time><extensions>)"
    R"(<gpxtpx:TrackPointExtension><gpxtpx:hr>121</gpxtpx:hr></gpxtpx:TrackPointExtension>)"
    R"(</extensions></trkpt>)";
const QByteArray garminPointDeclaringItsPrefix = // as pointB
    QByteArray(garminPoint)
        .replace(R"(lat="47.5" lon="8.25"><ele>400.5</ele><time>2026-06-03T10:00:00Z)",
                 R"(lat="47.6" lon="8.26"><time>2026-06-03T10:00:01Z)")
        .replace("<gpxtpx:TrackPointExtension>",
                 "<gpxtpx:TrackPointExtension xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/"
                 "TrackPointExtension/v1\">");

// A GPX whose first block, the 1 MiB the scanner reads at a time, ends right after the first
// `cut` in `body`: a comment before the body pads it there.
QByteArray gpxCutAfter(const QByteArray &cut, const QByteArray &body, const QByteArray &root)
{
    const int end = gpx("<!---->" + body, root).indexOf(cut) + cut.size();
    return gpx("<!--" + QByteArray((1 << 20) - end, ' ') + "-->" + body, root);
}

} // namespace

class GpxTest : public QObject {
    Q_OBJECT

private slots:
    void gpxLayouts_data();
    void gpxLayouts();
};

// GPX as different programs lay it out; the lean scanner and QXmlStreamReader agree on each.
void GpxTest::gpxLayouts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QStringList>("fixes"); // empty: not listed, as the full parser reads them
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("damage");

    for (const char *version : {"1.0", "1.1"}) {
        QFile drive(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s-%1.gpx").arg(version));
        QVERIFY(drive.open(QIODevice::ReadOnly));
        QTest::addRow("GPSBabel track, GPX %s", version)
            << drive.readAll() << true << QStringList() << ""
            << "";
    }

    const QByteArray segment = "<trk><trkseg>" + pointA + pointB + pointC + "</trkseg></trk>";
    QTest::newRow("GPX 1.1") << gpx(segment) << true << QStringList{fixA, fixB, fixC} << ""
                             << "";
    QTest::newRow("GPX 1.0, no namespace")
        << gpx(segment, "<gpx version=\"1.0\">") << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    QTest::newRow("namespace prefix")
        << gpx(QByteArray(segment)
                   .replace("<", "<g:")
                   .replace("<g:/", "</g:")
                   .replace("g:/trkpt", "g:/trkpt"),
               R"(<g:gpx version="1.1" xmlns:g="http://www.topografix.com/GPX/1/1">)")
        << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    QTest::newRow("breaks between segments and tracks")
        << gpx("<trk><trkseg>" + pointA + "</trkseg><trkseg>" + pointB + "</trkseg></trk><trk>" +
               pointC + "</trk>")
        << true << QStringList{fixA, "| " + fixB, "| " + fixC} << ""
        << "";
    QTest::newRow("extensions and unknown elements ignored")
        << gpx("<metadata><time>2020-01-01T00:00:00Z</time></metadata><trk><name>a &lt; "
               "b</name><trkseg><trkpt lat=\"47.5\" lon=\"8.25\"><ele>400.5</ele><time>2026-06-"
               "03T10:00:00Z</time><extensions><x:e xmlns:x=\"urn:x\"><x:time>1999-01-01T00:00:"
               "00Z</x:time></x:e></extensions></trkpt><!-- a comment <trkpt> -->" +
               pointB + "</trkseg></trk>")
        << true << QStringList{fixA, fixB} << ""
        << "";
    QTest::newRow("fraction of a second and zones")
        << gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2026-06-03T12:00:00.25+02:00</time>"
               "</trkpt><trkpt lat=\"1\" lon=\"2\"><time>2026-06-03T10:00:01.5</time></trkpt>"
               "</trkseg></trk>")
        << true
        << QStringList{"2026-06-03T10:00:00.250Z 1.000000 2.000000",
                       "2026-06-03T10:00:01.500Z 1.000000 2.000000"}
        << ""
        << "";
    QTest::newRow("points without time are skipped and counted")
        << gpx("<wpt lat=\"1\" lon=\"2\"><name>home</name></wpt><wpt lat=\"47.6\" "
               "lon=\"8.26\"><time>2026-06-03T10:00:01Z</time></wpt><rte><rtept lat=\"1\" "
               "lon=\"2\"/></rte><trk><trkseg>" +
               pointA + R"(<trkpt lat="1" lon="2"><ele>3</ele></trkpt></trkseg></trk>)")
        << true << QStringList{fixA, "| " + fixB}
        << "3 items skipped: 2 route or way point without a time, 1 track point without a time"
        << "";
    QTest::newRow("bad values")
        << gpx("<trk><trkseg>" + pointA +
               "<trkpt lat=\"91\" lon=\"2\"><time>2026-06-03T10:00:05Z</time></trkpt>"
               "<trkpt lat=\"1\" lon=\"2\"><time>yesterday</time></trkpt>"
               "<trkpt lon=\"2\"><time>2026-06-03T10:00:06Z</time></trkpt></trkseg></trk>")
        << true << QStringList{fixA}
        << "3 items skipped: 2 point without a valid position, 1 time not understood"
        << "";
    QTest::newRow("CDATA and entities") // left to QXmlStreamReader
        << gpx("<trk><trkseg><trkpt lat=\"4&#55;.5\" lon=\"8.25\"><ele><![CDATA[400.5]]></ele>"
               "<time>2026-06-03T10:00:00Z</time></trkpt></trkseg></trk>")
        << false << QStringList{fixA} << ""
        << "";
    QTest::newRow("DOCTYPE") << gpx(segment).replace("\n<gpx", "\n<!DOCTYPE gpx>\n<gpx") << false
                             << QStringList{fixA, fixB, fixC} << ""
                             << "";
    // Its internal subset passed over by the rules of each thing in it: the apostrophe of a
    // comment, the '>' and ']' of a string or a processing instruction end nothing.
    QTest::newRow("DOCTYPE, a comment with an apostrophe")
        << gpx(segment).replace("\n<gpx", "\n<!DOCTYPE gpx [ <!-- the logger's DTD --> ]>\n<gpx")
        << false << QStringList{fixA, fixB, fixC} << ""
        << "";
    QTest::newRow("DOCTYPE, strings and instructions in its subset")
        << gpx(segment).replace("\n<gpx",
                                "\n<!DOCTYPE gpx SYSTEM \"gpx's.dtd\" [\n<?pi it's \"?>\n"
                                "<!ENTITY e \"] > '\"><!ENTITY f '\"'><!-- \" -->]>\n<gpx")
        << false << QStringList{fixA, fixB, fixC} << ""
        << "";
    // Read by the scanner alone, though a block ends between a prefix and its name.
    QTest::newRow("block ends after an element's prefix")
        << gpxCutAfter("<gpxtpx:", "<trk><trkseg>" + garminPoint + pointB + "</trkseg></trk>",
                       garminRoot)
        << true << QStringList{fixA, fixB} << ""
        << "";
    QTest::newRow("block ends after xmlns:")
        << gpxCutAfter(" xmlns:",
                       "<trk><trkseg>" + garminPointDeclaringItsPrefix + pointC + "</trkseg></trk>",
                       gpx("").split('\n')[1])
        << true << QStringList{fixB, fixC} << ""
        << "";
    QTest::newRow("Garmin extensions")
        << gpx("<trk><trkseg>" + garminPoint + garminPointDeclaringItsPrefix + "</trkseg></trk>",
               garminRoot)
        << true << QStringList{fixA, fixB} << ""
        << "";
    QTest::newRow("processing instruction") << gpx(segment).replace("\n<gpx", "\n<?pi x?><gpx")
                                            << false << QStringList{fixA, fixB, fixC} << ""
                                            << "";
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF" + gpx(segment) << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    // The lines of what follows stay the file's: a CR moved behind the declaration must not
    // join the LF after it into one line end.
    QTest::newRow("byte order mark and lone CRs before the declaration")
        << "\xEF\xBB\xBF\r\r\r\n" +
               gpx("<trk><trkseg>\n" + pointA +
                   "\n<trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt></trkseg></trk>")
        << true << QStringList{fixA} << "1 item skipped: 1 track point without a time"
        << "";
    QTest::newRow("blanks before the declaration")
        << "  \n\n" + gpx(segment) << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    QTest::newRow("Latin-1 declared")
        << gpx("<trk><name>Z\xFCrich</name><trkseg>" + pointA + "</trkseg></trk>")
               .replace("UTF-8", "ISO-8859-1")
        << false << QStringList{fixA} << ""
        << "";
    QTest::newRow("text after the root")
        << gpx(segment) + "x" << false << QStringList{fixA, fixB, fixC} << ""
        << "Extra content at end of document.";
}

void GpxTest::gpxLayouts()
{
    QFETCH(QByteArray, content);
    // Times without a zone are UTC whatever --data-tz says.
    GpsLogOptions options;
    options.defaultZone = DataZone::fixedOffset(120);
    checkXmlReads(content, QStringLiteral("log.gpx"), QStringLiteral("(GPX"),
                  {scanGpx, readGpxWithQt}, options);
}

QTEST_GUILESS_MAIN(GpxTest)
#include "tst_gpx.moc"
