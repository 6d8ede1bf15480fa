// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlgpsreading.h"

#include "gpslogreading.h"
#include "piecedevice.h"
#include "testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

// Builds small GPX and TCX documents and checks that the two readers of a format, the scanner and
// the one on QXmlStreamReader, agree on them. checkXmlReads runs a document through the converter
// and both readers, then hands small ones to checkScannerSeams, which repeats the scan with the
// bytes cut at other places. Results are compared as texts, so a track has to be finished and the
// scanner's skips reported before they are taken.
QByteArray gpx(const QByteArray &body, const QByteArray &root)
{
    // The closing name runs from after the '<' to the first space, or to the '>' if there is none:
    // both "<gpx version=...>" and "<gpx>" give "</gpx>". A tab or line feed after the name would
    // not end it.
    const QByteArray closing =
        "</" + root.mid(1, root.indexOf(' ') > 0 ? root.indexOf(' ') - 1 : root.size() - 2) + ">";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n" + body + "\n" + closing +
           "\n";
}

const QByteArray pointA =
    R"(<trkpt lat="47.5" lon="8.25"><ele>400.5</ele><time>2026-06-03T10:00:00Z</time></trkpt>)";
const QByteArray pointB =
    R"(<trkpt lat="47.6" lon="8.26"><time>2026-06-03T10:00:01Z</time></trkpt>)";
const QByteArray pointC =
    "<trkpt lat='-47.7' lon='-8.27'>\n  <time>2026-06-03T10:00:02Z</time>\n</trkpt>";

// What pointA, pointB and pointC read as: time, latitude, longitude, and the altitude where the
// point has one.
const QString fixA = QStringLiteral("2026-06-03T10:00:00Z 47.500000 8.250000 400.5");
const QString fixB = QStringLiteral("2026-06-03T10:00:01Z 47.600000 8.260000");
const QString fixC = QStringLiteral("2026-06-03T10:00:02Z -47.700000 -8.270000");

Scanned scanWith(const XmlGpsReaders &readers, QIODevice &device, const QString &fileName,
                 const GpsLogOptions &options)
{
    Scanned scanned;
    Track track;
    ScannedSkips skips;
    scanned.read = readers.scan(device, track, skips, [](qint64) {});
    if (scanned.read) {
        QFile unused;
        SkipLog log(fileName);
        GpsSource source(unused, QByteArray(), options, log, [](int) {});
        // The scanner gathers its skips without a log; this turns them into log entries, so it has
        // to run before summary() and examples().
        reportSkips(skips, source);
        track.finish();
        scanned.fixes = fixTexts(track);
        scanned.skipSummary = log.summary();
        scanned.skipExamples = log.examples();
    }
    return scanned;
}

// The scanner reads the bytes alike however they come: in one read, in two cut at each place
// in turn (a small file stands for the blocks of a large one, whose seams may fall anywhere),
// and a few bytes at a time.
void checkScannerSeams(const QByteArray &content, const XmlGpsReaders &readers,
                       const QString &fileName, const GpsLogOptions &options)
{
    QByteArray bytes = content;
    QBuffer whole(&bytes);
    whole.open(QIODevice::ReadOnly);
    const Scanned inOneRead = scanWith(readers, whole, fileName, options);
    for (qint64 seam = 1; seam < content.size(); ++seam) {
        PieceDevice twoReads(content, [seam](qint64 offset) {
            // The most bytes one read may return from this offset: with seam 5, a read at 0 gets
            // up to 5, one at 3 up to 2, and from 5 on there is no limit.
            return offset < seam ? seam - offset : std::numeric_limits<qint64>::max();
        });
        if (!(scanWith(readers, twoReads, fileName, options) == inOneRead)) {
            QFAIL(qPrintable(QStringLiteral("read otherwise with a seam after \"%1\"")
                                 .arg(QString::fromUtf8(content.mid(seam - 40, 40)))));
        }
    }
    PieceDevice smallReads(content, [](qint64 offset) { return 1 + offset % 7; });
    QVERIFY(scanWith(readers, smallReads, fileName, options) == inOneRead);
    // No read gets more than 7 bytes, so a scan to the end takes at least size / 7 of them; one
    // that gave up may stop sooner.
    QVERIFY(!inOneRead.read || smallReads.reads() >= content.size() / 7);
}

// Reads `content` three ways: in full as the converter does (the scanner, else Qt), with
// QXmlStreamReader alone and with the lean scanner alone. All that read to the end give the
// same fixes and skips; `scanned` tells whether the scanner reads it or leaves it to Qt.
void checkXmlReads(const QByteArray &content, const QString &fileName, const QString &format,
                   const XmlGpsReaders &readers, const GpsLogOptions &options)
{
    // These come from the data row of the calling test, which has to define the four columns with
    // these names and types.
    QFETCH(bool, scanned);
    QFETCH(QStringList, fixes);
    QFETCH(QString, skipped);
    QFETCH(QString, damage);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path, options);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    QVERIFY2(read.output.contains(skipped) && read.output.contains(damage),
             qPrintable(read.output));
    // An empty `skipped` passes the check above whatever the output says, hence this one.
    if (skipped.isEmpty()) {
        QVERIFY2(!read.output.contains(QStringLiteral("skipped")), qPrintable(read.output));
    }
    // An empty list leaves the positions unchecked against the row; the readers are still compared
    // with each other.
    if (!fixes.isEmpty()) {
        QCOMPARE(fixTexts(read.track), fixes);
    }

    QFile unused;
    QByteArray bytes = content;
    QBuffer parsed(&bytes);
    parsed.open(QIODevice::ReadOnly);
    SkipLog fullSkips(fileName);
    GpsSource fullSource(unused, content.left(100), options, fullSkips, [](int) {});
    Track full;
    const GpsReadResult result = readers.readWithQt(parsed, fullSource, full);
    QCOMPARE(result.damage.isEmpty(), damage.isEmpty());
    QVERIFY2(result.damage.contains(damage), qPrintable(result.damage));
    full.finish();
    QCOMPARE(fixTexts(full), fixTexts(read.track));

    QBuffer scannedBytes(&bytes);
    scannedBytes.open(QIODevice::ReadOnly);
    Track fast;
    ScannedSkips skips;
    QCOMPARE(readers.scan(scannedBytes, fast, skips, [](qint64) {}), scanned);
    if (scanned) {
        SkipLog fastSkips(fileName);
        GpsSource fastSource(unused, content.left(100), options, fastSkips, [](int) {});
        reportSkips(skips, fastSource);
        fast.finish();
        QCOMPARE(fixTexts(fast), fixTexts(full));
        QCOMPARE(fastSkips.summary(), fullSkips.summary());
        QCOMPARE(fastSkips.examples(), fullSkips.examples());
    }
    // One scan per byte offset makes the work grow with the square of the size, so documents above
    // 65,536 bytes are left out.
    if (content.size() <= 1 << 16) {
        checkScannerSeams(content, readers, fileName, options);
    }
}

QByteArray tcx(const QByteArray &trackpoints)
{
    // The declaration has to stay alone on the first line: xmlDeclarations cuts the document at
    // its first line feed to put another in its place.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
           "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/"
           "TrainingCenterDatabase/v2\">\n<Activities><Activity><Lap><Track>\n" +
           trackpoints + "\n</Track></Lap></Activity></Activities></TrainingCenterDatabase>\n";
}

QByteArray trackpoint(const QByteArray &time, const QByteArray &latitude,
                      const QByteArray &longitude)
{
    return "<Trackpoint><Time>" + time + "</Time><Position><LatitudeDegrees>" + latitude +
           "</LatitudeDegrees><LongitudeDegrees>" + longitude +
           "</LongitudeDegrees></Position></Trackpoint>";
}
