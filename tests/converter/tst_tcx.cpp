// SPDX-License-Identifier: GPL-3.0-or-later

// TCX as programs and devices write it, read alike by the lean scanner and by QXmlStreamReader.
#include "tcx.h"
#include "xmlgpsreading.h"

#include <QFile>
#include <QTest>

// One TCX document a row goes through two readers, which have to agree on fixes, skipped items and
// damage. The rows come in two groups: layouts the scanner has to manage alone, and constructs it
// has to pass on, such as CDATA, a DOCTYPE or another encoding. Small documents are put together
// by helpers and then altered by replacing or adding text, so each row differs from a plain
// document in little more than the construct it is named after.
class TcxTest : public QObject {
    Q_OBJECT

private slots:
    void tcxLayouts_data();
    void tcxLayouts();
};

// TCX as devices and programs lay it out. The lean scanner reads the usual layouts itself and
// hands everything else to QXmlStreamReader; either way the read ends alike: the same fixes,
// the same skips on the same lines, the same damage.
void TcxTest::tcxLayouts_data()
{
    // Bytes and not a QString, because encodings and line ends are part of what is tested.
    QTest::addColumn<QByteArray>("content");
    // True where the scanner has to read the document itself, false where it has to leave it to
    // QXmlStreamReader. A layout that moves from one side to the other fails even if its fixes are
    // still right.
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QStringList>("fixes"); // empty: not listed, as the full parser reads them
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("damage");

    QFile course(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s.tcx"));
    // On failure QVERIFY returns from this function at once, before a single row is added.
    QVERIFY(course.open(QIODevice::ReadOnly));
    QTest::newRow("GPSBabel course") << course.readAll() << true << QStringList() << ""
                                     << "";
    const QString fixB0 = QStringLiteral("2026-06-03T10:00:00Z 47.500000 8.250000");
    // In the row on values elsewhere, this fix follows a point of the same second whose latitude
    // of 91 is out of range. The refused point must not use up that time, or this fix would be
    // missing as a repeat.
    const QString fixB1 = QStringLiteral("2026-06-03T10:00:01Z 47.500000 8.250000");
    // Of the first track's four points only the first is kept: the second and the empty third have
    // no position, and the time of the fourth is "later". The second track, marked by "|", gives
    // longitude before latitude and the time last, and 11:00:02.5+01:00 becomes 10:00:02.500Z. The
    // entities in Notes do not stop the scanner, since they are not in a value it needs.
    QTest::newRow("Garmin's prefixes, comments, CR LF, entities, skips, tracks")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a comment -->\r\n"
               "<t:TrainingCenterDatabase xmlns:t=\"http://www.garmin.com/xmlschemas/"
               "TrainingCenterDatabase/v2\" xmlns:ns3=\"http://www.garmin.com/xmlschemas/"
               "ActivityExtension/v2\">\r\n<t:Activities><t:Activity Sport='Running'>"
               "<t:Notes>5 &amp; 10 &#x41;</t:Notes><t:Lap><t:Track>\r\n<t:Trackpoint><t:Time>"
               "2026-06-03T10:00:00Z</t:Time><t:Position><t:LatitudeDegrees>47.5"
               "</t:LatitudeDegrees><t:LongitudeDegrees>8.25</t:LongitudeDegrees></t:Position>"
               "<t:AltitudeMeters>400.5</t:AltitudeMeters><t:Extensions><ns3:TPX><ns3:Speed>3.1"
               "</ns3:Speed></ns3:TPX></t:Extensions></t:Trackpoint>\r\n<t:Trackpoint><t:Time>"
               "2026-06-03T10:00:01Z</t:Time><t:HeartRateBpm><t:Value>121</t:Value>"
               "</t:HeartRateBpm></t:Trackpoint>\r\n<t:Trackpoint/>\r<t:Trackpoint><t:Time> later"
               " </t:Time><t:Position><t:LatitudeDegrees>1</t:LatitudeDegrees>"
               "<t:LongitudeDegrees>2</t:LongitudeDegrees></t:Position></t:Trackpoint>\n"
               "</t:Track><t:Track><t:Trackpoint><t:Position><t:LongitudeDegrees>-8.27"
               "</t:LongitudeDegrees><t:LatitudeDegrees>-47.7</t:LatitudeDegrees></t:Position>"
               "<t:Time>2026-06-03T11:00:02.5+01:00</t:Time></t:Trackpoint>\r\n</t:Track></t:Lap>"
               "</t:Activity></t:Activities></t:TrainingCenterDatabase>\r\n")
        << true << QStringList{fixA, "| 2026-06-03T10:00:02.500Z -47.700000 -8.270000"}
        << "3 items skipped: 1 time not understood, 2 trackpoint without a position"
        << "";
    // Only a trackpoint's own Time and AltitudeMeters and its Position's degrees count.
    QTest::newRow("values elsewhere ignored, the last one counts")
        << tcx("<Trackpoint><Extensions><Time>2020-01-01T00:00:00Z</Time><Position>"
               "<LatitudeDegrees>1</LatitudeDegrees></Position><Track/></Extensions><Time>"
               "2026-06-03T10:00:00Z</Time><LatitudeDegrees>2</LatitudeDegrees><Position>"
               "<LatitudeDegrees>3</LatitudeDegrees><LongitudeDegrees>8.25</LongitudeDegrees>"
               "<Extra><LatitudeDegrees>4</LatitudeDegrees></Extra><LatitudeDegrees>47.5"
               "</LatitudeDegrees></Position><AltitudeMeters>x</AltitudeMeters></Trackpoint>"
               "<Trackpoint><Time/><Position><LatitudeDegrees>1</LatitudeDegrees>"
               "<LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>" +
               trackpoint("2026-06-03T10:00:01Z", "91") + trackpoint("2026-06-03T10:00:01Z"))
        << true << QStringList{fixB0, fixB1}
        << "2 items skipped: 1 point without a valid position, 1 time not understood"
        << "";
    // What the scanner leaves to QXmlStreamReader.
    QTest::newRow("CDATA in a value")
        << tcx(trackpoint("<![CDATA[2026-06-03T10:00:00Z]]>")) << false << QStringList{fixB0} << ""
        << "";
    // The reference stands for the digit 7, so the latitude is 47.5. Unlike the entities in the
    // Notes of an earlier row, it sits inside a value that is read.
    QTest::newRow("character reference in a value")
        << tcx(trackpoint("2026-06-03T10:00:00Z", "4&#55;.5")) << false << QStringList{fixB0} << ""
        << "";
    // The comment is no part of the text, so the time reads as if it were not there.
    QTest::newRow("comment in a value")
        << tcx(trackpoint("2026-06-03T10:00:00Z<!-- UTC -->")) << false << QStringList{fixB0} << ""
        << "";
    // A sports site's export: blank lines before the declaration, which XML puts first.
    QTest::newRow("blanks before the declaration")
        << "\r\n  \r\n" + tcx(trackpoint("2026-06-03T10:00:00Z") + "<Trackpoint/>") << true
        << QStringList{fixB0} << "1 item skipped: 1 trackpoint without a position"
        << "";
    // The byte FC is ü in Latin-1 and not valid UTF-8, so this document can only be read by its
    // declared encoding. The escape ends before the "r", which is no hexadecimal digit.
    QTest::newRow("blanks before a Latin-1 declaration")
        << "\n\t" + tcx("<Trackpoint><Notes>Z\xFCrich</Notes></Trackpoint>" +
                        trackpoint("2026-06-03T10:00:00Z"))
                        .replace("UTF-8", "ISO-8859-1")
        << false << QStringList{fixB0} << "1 item skipped: 1 trackpoint without a position"
        << "";
    // Damage after the root does not undo what was read before it: the fix stays, and the error is
    // reported beside it.
    QTest::newRow("blanks before the declaration, text after the root")
        << "\n\n" + tcx(trackpoint("2026-06-03T10:00:00Z")) + "x" << false << QStringList{fixB0}
        << ""
        << "Extra content at end of document.";
    // A replacement that finds nothing leaves the text as it was, so these rows depend on how
    // tcx() writes its declaration and root. Were that to change, the document would stay plain
    // and no longer be one for QXmlStreamReader.
    QTest::newRow("DOCTYPE") << tcx(trackpoint("2026-06-03T10:00:00Z"))
                                    .replace("\n<Training",
                                             "\n<!DOCTYPE TrainingCenterDatabase>\n<Training")
                             << false << QStringList{fixB0} << ""
                             << "";
    QTest::newRow("Latin-1 declared")
        << tcx("<Trackpoint><Notes>Z\xFCrich</Notes></Trackpoint>" +
               trackpoint("2026-06-03T10:00:00Z"))
               .replace("UTF-8", "ISO-8859-1")
        << false << QStringList{fixB0} << "1 item skipped: 1 trackpoint without a position"
        << "";
    QTest::newRow("processing instruction")
        << tcx(trackpoint("2026-06-03T10:00:00Z")).replace("\n<Training", "\n<?pi x?><Training")
        << false << QStringList{fixB0} << ""
        << "";
    QTest::newRow("text after the root")
        << tcx(trackpoint("2026-06-03T10:00:00Z")) + "x" << false << QStringList{fixB0} << ""
        << "Extra content at end of document.";
    // XML requires a blank between attributes. The broken point is not counted as skipped, because
    // reading stops inside it.
    QTest::newRow("no blank between attributes")
        << tcx(trackpoint("2026-06-03T10:00:00Z") +
               R"(<Trackpoint><Extensions a="1"b="2"/></Trackpoint>)")
        << false << QStringList{fixB0} << ""
        << "Expected '>' or '/'";
    // The undeclared element takes the place of the second point's latitude. Only the first fix
    // remains, and the second point appears as damage and not as a skip.
    QTest::newRow("prefix not declared")
        << tcx(trackpoint("2026-06-03T10:00:00Z") + trackpoint("2026-06-03T10:00:01Z", "<x:a/>"))
        << false << QStringList{fixB0} << ""
        << "Namespace prefix 'x' not declared";
}

void TcxTest::tcxLayouts()
{
    QFETCH(QByteArray, content);
    // Both readers are handed over together, so each row's bytes and expectations apply to the two
    // alike.
    checkXmlReads(content, QStringLiteral("log.tcx"), QStringLiteral("(TCX)"),
                  {scanTcx, readTcxWithQt});
}

QTEST_GUILESS_MAIN(TcxTest)
#include "tst_tcx.moc"
