// The GPS log formats besides NMEA: GPX, TCX, KML and KMZ, as GPSBabel and other programs write
// them, read into the same fixes as the NMEA log they came from.
#include "gpslog.h"
#include "gpx.h"
#include "piecedevice.h"
#include "tcx.h"
#include "testfiles.h"
#include "xmlgps.h"
#include "xmlmarkup.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <limits>

namespace {

// The outcome of one readLog call. A failed reading has ok false and its reason in error; a log
// that was damaged after some fixes still has ok true, and the damage is then named in output.
struct Read {
    bool ok = false;
    QString error;
    // What the report wrote during the reading, as text, for the tests to search for its words.
    QString output;
    Track track;
};

// Runs the program's own entry point, readGpsLog, with its report sent to a buffer in memory
// instead of a terminal or file. The tests that use it therefore see format detection, reading and
// report wording together, not one reader alone.
Read readLog(const QString &path, const GpsLogOptions &options = {})
{
    Read read;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Report report(&buffer);
    read.ok = readGpsLog(path, options, report, read.track, read.error);
    // Copied out before the function returns, as the buffer goes with it. What the report has
    // passed on to the buffer by now is what the tests see.
    read.output = QString::fromUtf8(buffer.data());
    return read;
}

// "time lat lon [alt] [|]", a bar before a fix that starts a segment.
QStringList fixTexts(const Track &track)
{
    // One text per fix, so that a failed comparison of two lists names the fix that differs. The
    // segment flag shows as a bar, which puts segment breaks under test along with the values.
    QStringList texts;
    for (const Fix &fix : track.points()) {
        // The addresses tell the first fix from the rest. It never gets a bar, since nothing lies
        // before it to break from: two fixes that both start a segment read as "A" and "| B".
        QString text =
            (fix.startsSegment && &fix != &track.points().front() ? "| " : "") +
            formatIsoUtc(fix.time) +
            QStringLiteral(" %1 %2").arg(fix.latitude(), 0, 'f', 6).arg(fix.longitude(), 0, 'f', 6);
        // NaN stands for no altitude and leaves the number out altogether, so "no altitude" and
        // "altitude 0.0" give different texts.
        if (!std::isnan(fix.altitude)) {
            text += QStringLiteral(" %1").arg(double(fix.altitude), 0, 'f', 1);
        }
        texts.append(text);
    }
    return texts;
}

// Same times, positions within 1e-6 degrees; the first difference otherwise.
QString differences(const Track &got, const Track &expected)
{
    // Unequal lengths end the comparison here, which lets the loop below index both tracks with
    // one counter.
    if (got.size() != expected.size()) {
        return QStringLiteral("%1 fixes, expected %2").arg(got.size()).arg(expected.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Fix &a = got.points()[i];
        const Fix &b = expected.points()[i];
        // Times must match to the millisecond, but positions may be rounded by the format they
        // passed through; 1e-6 degrees of latitude is about 11 cm on the ground. Altitudes and
        // segment starts are not compared, because they may differ between formats.
        if (a.time != b.time || std::fabs(a.latitude() - b.latitude()) > 1e-6 ||
            std::fabs(a.longitude() - b.longitude()) > 1e-6) {
            return QStringLiteral("fix %1: %2 %3 %4, expected %5 %6 %7")
                .arg(i)
                .arg(formatIsoUtc(a.time))
                .arg(a.latitude(), 0, 'f', 7)
                .arg(a.longitude(), 0, 'f', 7)
                .arg(formatIsoUtc(b.time))
                .arg(b.latitude(), 0, 'f', 7)
                .arg(b.longitude(), 0, 'f', 7);
        }
    }
    // An empty text means no difference, so callers test isEmpty() and print the text otherwise.
    return {};
}

QByteArray gpx(const QByteArray &body, const QByteArray &root = "<gpx version=\"1.1\" "
                                                                "xmlns=\"http://www.topografix."
                                                                "com/GPX/1/1\">")
{
    // The root's name runs from after '<' to the first blank: for <g:gpx version="1.1"> the blank
    // is at 6, so mid(1, 5) gives "g:gpx". A root without attributes, such as <gpx>, has no blank
    // and loses its first and last character instead: size 5 less 2 gives the 3 letters "gpx".
    const QByteArray closing =
        "</" + root.mid(1, root.indexOf(' ') > 0 ? root.indexOf(' ') - 1 : root.size() - 2) + ">";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n" + body + "\n" + closing +
           "\n";
}

// The three points are one second apart and go with fixA, fixB and fixC below, the texts that
// fixTexts makes of them. A change to a point needs the same change in its text. This is the one
// of the three with an altitude.
const QByteArray pointA =
    R"(<trkpt lat="47.5" lon="8.25"><ele>400.5</ele><time>2026-06-03T10:00:00Z</time></trkpt>)";
const QByteArray pointB =
    R"(<trkpt lat="47.6" lon="8.26"><time>2026-06-03T10:00:01Z</time></trkpt>)";
// Differs from the others in its form as well: apostrophes around the values, line breaks and
// blanks between the elements, and a position in the south and west for the signs.
const QByteArray pointC =
    "<trkpt lat='-47.7' lon='-8.27'>\n  <time>2026-06-03T10:00:02Z</time>\n</trkpt>";
// A Garmin track point, its extension's prefix declared by the root or by the extension itself.
const QByteArray garminRoot = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                              "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/"
                              "TrackPointExtension/v1\">";
// Reads as fixA, since the heart rate in its extension adds nothing to a fix. Its prefix is
// undeclared here, so it needs garminRoot or another root that declares gpxtpx.
const QByteArray garminPoint =
    R"(<trkpt lat="47.5" lon="8.25"><ele>400.5</ele><time>2026-06-03T10:00:00Z</time><extensions>)"
    R"(<gpxtpx:TrackPointExtension><gpxtpx:hr>121</gpxtpx:hr></gpxtpx:TrackPointExtension>)"
    R"(</extensions></trkpt>)";
// The first replacement gives the point the time and position of pointB and drops the altitude;
// the second declares the prefix on the extension element itself, so that any root will do. Both
// search for exact text, and replace() changes nothing when it finds none, so garminPoint must
// keep its spelling.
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
    // Measures where `cut` ends while the comment is still empty, then fills the comment with as
    // many blanks as are missing to 1 MiB. If `cut` ends at 300, 1048576 - 300 = 1048276 blanks
    // move that end to exactly 1048576. The empty comment takes the same 7 bytes as the delimiters
    // of the filled one, so nothing else shifts.
    const int end = gpx("<!---->" + body, root).indexOf(cut) + cut.size();
    // The search above covers the whole file, root included, so `cut` must not occur in the root:
    // the root stands before the comment and no padding can move it.
    return gpx("<!--" + QByteArray((1 << 20) - end, ' ') + "-->" + body, root);
}

// Six decimals for the positions and one for the altitude, as fixTexts writes them. Rows put "| "
// in front where a fix is to start a new segment.
const QString fixA = QStringLiteral("2026-06-03T10:00:00Z 47.500000 8.250000 400.5");
const QString fixB = QStringLiteral("2026-06-03T10:00:01Z 47.600000 8.260000");
const QString fixC = QStringLiteral("2026-06-03T10:00:02Z -47.700000 -8.270000");

// What the lean scanner made of a file: whether it read it to the end, its fixes and its skips
// as the report words them.
struct Scanned {
    // Stays false when the scanner gives up on a file and leaves it to Qt. The other members then
    // stay empty, so two scans that both gave up compare equal wherever each of them stopped.
    bool read = false;
    QStringList fixes;
    QString skipSummary;
    QStringList skipExamples;

    // Compares the skips by their wording and examples too, so a skip counted under another
    // reason, or shown with another example, makes two scans differ.
    bool operator==(const Scanned &other) const
    {
        return read == other.read && fixes == other.fixes && skipSummary == other.skipSummary &&
               skipExamples == other.skipExamples;
    }
};

// Runs the scanner alone, without Qt to take over, and puts its result into words that can be
// compared. The device decides in what pieces the bytes arrive, which is what checkScannerSeams
// varies.
Scanned scanWith(const XmlGpsReaders &readers, QIODevice &device, const QString &fileName,
                 const GpsLogOptions &options = {})
{
    Scanned scanned;
    Track track;
    ScannedSkips skips;
    scanned.read = readers.scan(device, track, skips, [](qint64) {});
    // What a scan collected before giving up is not looked at: the caller of a real scan would
    // start again with the other reader.
    if (scanned.read) {
        // reportSkips wants a GpsSource, and the source wants a file and a callback. Neither takes
        // part here, so the file is never opened and the callback does nothing; the source serves
        // to carry the options and the log.
        QFile unused;
        SkipLog log(fileName);
        GpsSource source(unused, QByteArray(), options, log, [](int) {});
        // Has to come before the summary and the examples are asked for, since it is what moves
        // the scanner's skips into the log.
        reportSkips(skips, source);
        // Puts the fixes in order of time and merges those of one instant, so the texts must be
        // made after it.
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
                       const QString &fileName, const GpsLogOptions &options = {})
{
    // QBuffer takes a pointer to a byte array that may be changed, hence the copy of the constant
    // content.
    QByteArray bytes = content;
    QBuffer whole(&bytes);
    whole.open(QIODevice::ReadOnly);
    const Scanned inOneRead = scanWith(readers, whole, fileName, options);
    // Each seam costs a full scan, so the work grows with the square of the size; checkXmlReads
    // calls this for contents of up to 64 KiB. The seams run from after the first byte to before
    // the last, so that neither piece is empty.
    for (qint64 seam = 1; seam < content.size(); ++seam) {
        // Tells how many bytes a read at `offset` may give. With the seam at 10, a read at 0 gets
        // at most 10 bytes, a read at 4 at most 6, and from 10 on there is no bound.
        PieceDevice twoReads(content, [seam](qint64 offset) {
            return offset < seam ? seam - offset : std::numeric_limits<qint64>::max();
        });
        if (!(scanWith(readers, twoReads, fileName, options) == inOneRead)) {
            // Shows the 40 bytes before the seam, or for an earlier seam the bytes from the start.
            // QFAIL leaves this function alone, not the test that called it, which is why the
            // callers have nothing left to do after this check.
            QFAIL(qPrintable(QStringLiteral("read otherwise with a seam after \"%1\"")
                                 .arg(QString::fromUtf8(content.mid(seam - 40, 40)))));
        }
    }
    // The size of a read depends on its offset and lies between 1 and 7. Full reads go from 0 to
    // 1, 3, 7, 8, 10 and 14, so the pieces of 1, 2 and 4 bytes repeat every 7 bytes.
    PieceDevice smallReads(content, [](qint64 offset) { return 1 + offset % 7; });
    QVERIFY(scanWith(readers, smallReads, fileName, options) == inOneRead);
    // Makes sure that the device did hand out small pieces. No read gives more than 7 bytes, so
    // reading to the end takes at least size / 7 reads; a scan that gave up may have needed fewer.
    QVERIFY(!inOneRead.read || smallReads.reads() >= content.size() / 7);
}

// Reads `content` three ways: in full as the converter does (the scanner, else Qt), with
// QXmlStreamReader alone and with the lean scanner alone. All that read to the end give the
// same fixes and skips; `scanned` tells whether the scanner reads it or leaves it to Qt.
void checkXmlReads(const QByteArray &content, const QString &fileName, const QString &format,
                   const XmlGpsReaders &readers, const GpsLogOptions &options = {})
{
    // QFETCH takes the values from the current row of the running test, also from within a helper.
    // A test that calls this one must therefore have columns with these four names and types.
    QFETCH(bool, scanned);
    QFETCH(QStringList, fixes);
    QFETCH(QString, skipped);
    QFETCH(QString, damage);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path, options);
    // Rows with damage must read as well: each of them has a fix before the damage, and such a log
    // is used up to there.
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    // Each text is looked for within the whole report. An expectation left empty is found in any
    // output, so this line alone cannot show that nothing was skipped; the next check does.
    QVERIFY2(read.output.contains(skipped) && read.output.contains(damage),
             qPrintable(read.output));
    if (skipped.isEmpty()) {
        QVERIFY2(!read.output.contains(QStringLiteral("skipped")), qPrintable(read.output));
    }
    // Rows that list no fixes are still checked, through the comparison with the full parser
    // below.
    if (!fixes.isEmpty()) {
        QCOMPARE(fixTexts(read.track), fixes);
    }

    QFile unused;
    QByteArray bytes = content;
    QBuffer parsed(&bytes);
    parsed.open(QIODevice::ReadOnly);
    SkipLog fullSkips(fileName);
    // The source for the parser gets its own skip log, so that its summary and examples can be
    // held against the scanner's at the end.
    GpsSource fullSource(unused, content.left(100), options, fullSkips, [](int) {});
    Track full;
    const GpsReadResult result = readers.readWithQt(parsed, fullSource, full);
    // Damage has to be reported exactly when the row expects it, and the line after this checks
    // its words.
    QCOMPARE(result.damage.isEmpty(), damage.isEmpty());
    QVERIFY2(result.damage.contains(damage), qPrintable(result.damage));
    // readWithQt leaves finishing to its caller. Without it the order and the merged fixes could
    // differ from the track that readGpsLog returned.
    full.finish();
    QCOMPARE(fixTexts(full), fixTexts(read.track));

    QBuffer scannedBytes(&bytes);
    scannedBytes.open(QIODevice::ReadOnly);
    Track fast;
    ScannedSkips skips;
    // The return value is checked in both directions: a layout the scanner ought to leave to Qt
    // fails here if the scanner reads it, even when the fixes would be right.
    QCOMPARE(readers.scan(scannedBytes, fast, skips, [](qint64) {}), scanned);
    // The fixes and skips of a scan that gave up are dropped, so there is nothing to compare in
    // that case.
    if (scanned) {
        SkipLog fastSkips(fileName);
        GpsSource fastSource(unused, content.left(100), options, fastSkips, [](int) {});
        reportSkips(skips, fastSource);
        fast.finish();
        QCOMPARE(fixTexts(fast), fixTexts(full));
        QCOMPARE(fastSkips.summary(), fullSkips.summary());
        QCOMPARE(fastSkips.examples(), fullSkips.examples());
    }
    // Keeps the byte-by-byte seams to small files. The two rows made by gpxCutAfter are longer
    // than 1 MiB and are left out; they have their seam at a block end already.
    if (content.size() <= 1 << 16) {
        checkScannerSeams(content, readers, fileName, options);
    }
}

} // namespace

// Qt Test calls each slot that has a partner ending in _data once per row of that partner's table,
// and segmentBreaksSurviveMerging, which has none, once. The column names and types in a _data
// slot must match the QFETCH lines of its test, or of checkXmlReads where that does the fetching.
class GpsFormatsTest : public QObject {
    Q_OBJECT

private slots:
    void gpsbabelFixtures_data();
    void gpsbabelFixtures();
    void gpsbabelConvertsTheExampleDrive_data();
    void gpsbabelConvertsTheExampleDrive();
    void gpxLayouts_data();
    void gpxLayouts();
    void tcxAndKml_data();
    void tcxAndKml();
    void tcxLayouts_data();
    void tcxLayouts();
    void xmlDeclarations_data();
    void xmlDeclarations();
    void xmlMarkupEnds_data();
    void xmlMarkupEnds();
    void damagedFiles_data();
    void damagedFiles();
    void hugeTextNode_data();
    void hugeTextNode();
    void segmentBreaksSurviveMerging();
    void tableColumns_data();
    void tableColumns();
};

// The fixtures in tests/data/gpsbabel, written by GPSBabel from drive-10s.nmea.
void GpsFormatsTest::gpsbabelFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");

    QTest::newRow("GPX 1.0") << "drive-10s-1.0.gpx"
                             << "(GPX 1.0)";
    QTest::newRow("GPX 1.1") << "drive-10s-1.1.gpx"
                             << "(GPX 1.1)";
    QTest::newRow("TCX") << "drive-10s.tcx"
                         << "(TCX)";
    // Both KML rows expect the same format name but hold different layouts: a placemark with a
    // time stamp for each point here, and parallel lists of times and coordinates in the next row.
    QTest::newRow("KML placemarks") << "drive-10s.kml"
                                    << "(KML)";
    QTest::newRow("KML gx:Track") << "drive-10s-gxtrack.kml"
                                  << "(KML)";
}

void GpsFormatsTest::gpsbabelFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, format);

    const Read nmea = readLog(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s.nmea"));
    QVERIFY2(nmea.ok, qPrintable(nmea.error));
    // A known count for the reference keeps the comparison meaningful: two empty tracks would
    // otherwise show no difference.
    QCOMPARE(nmea.track.size(), std::size_t(10));
    const Read read = readLog(QStringLiteral(TEST_DATA_DIR "/gpsbabel/") + file);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    // The NMEA log is the expected side, so a message reads as what the converted file gave
    // against what the log holds.
    const QString difference = differences(read.track, nmea.track);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Altitudes come along (GPSBabel gives the first fix none in some formats).
    QCOMPARE(double(read.track.points().back().altitude),
             double(nmea.track.points().back().altitude));
}

// The whole example drive through GPSBabel, made at test time.
void GpsFormatsTest::gpsbabelConvertsTheExampleDrive_data()
{
    QTest::addColumn<QString>("gpsbabelFormat");
    QTest::addColumn<QString>("file");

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
    // FIT is binary, unlike the XML formats above, and so takes none of the XML readers. Its fixes
    // are held to the same tolerance.
    QTest::newRow("FIT") << "garmin_fit"
                         << "drive.fit";
}

void GpsFormatsTest::gpsbabelConvertsTheExampleDrive()
{
    QFETCH(QString, gpsbabelFormat);
    QFETCH(QString, file);

#ifdef PENDRIX_WITHOUT_GPSBABEL
    // QSKIP returns from the test, so where the macro is defined nothing below it runs for any
    // row.
    QSKIP("GPSBabel runs on Linux only here: the test tst_gpsformats_gpsbabel, disabled in this "
          "build, stands for this one.");
#endif
    // Looks along PATH and gives an empty text when the program is not there. That is a failure
    // and not a skip, so a machine without it cannot pass by leaving the test out.
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    QVERIFY2(!gpsbabel.isEmpty(), "gpsbabel is missing: scripts/install-dependencies.sh --tests");
    QTemporaryDir dir;
    QFile example(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    // GPSBabel gives a GGA to the RMC after it: each epoch's GGA goes first.
    QByteArray reordered;
    // Holds the latest RMC until its GGA comes. The lines RMC 1, GGA 1, RMC 2, GGA 2 go out as GGA
    // 1, RMC 1, GGA 2, RMC 2.
    QByteArray rmc;
    for (const QByteArray &line : example.readAll().split('\n')) {
        if (line.startsWith("$GPRMC")) {
            rmc = line;
        } else if (line.startsWith("$GPGGA")) {
            // An epoch is written when its GGA is seen, with the RMC that came before it.
            // Sentences of other kinds are dropped, and so would be an RMC with no GGA after it.
            reordered += line + '\n' + rmc + '\n';
        }
    }
    const QString source = dir.filePath(QStringLiteral("drive.nmea"));
    QVERIFY(writeFile(source, reordered));
    const QString converted = dir.filePath(file);
    QProcess process;
    // The arguments go to the program as a list, without a shell, so blanks in the temporary path
    // or commas in the format need no quoting.
    process.start(gpsbabel,
                  {QStringLiteral("-i"), QStringLiteral("nmea"), QStringLiteral("-f"), source,
                   QStringLiteral("-o"), gpsbabelFormat, QStringLiteral("-F"), converted});
    // Waits at most 60 seconds. The exit code and the converted file mean something only once the
    // process has ended.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    // The reference is the example as it stands, not the reordered copy, so the reordering is
    // under test too: it must not change a time or a position.
    const Read nmea = readLog(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    QVERIFY2(nmea.ok, qPrintable(nmea.error));
    // Half an hour at one fix a second. The count guards against a reference that was read short,
    // which a conversion read equally short would match.
    QCOMPARE(nmea.track.size(), std::size_t(1800));
    const Read read = readLog(converted);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    const QString difference = differences(read.track, nmea.track);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// GPX as different programs lay it out; the lean scanner and QXmlStreamReader agree on each.
void GpsFormatsTest::gpxLayouts_data()
{
    QTest::addColumn<QByteArray>("content");
    // True if the lean scanner must read the content to its end by itself, false if it must give
    // up and leave it to QXmlStreamReader.
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QStringList>("fixes"); // empty: not listed, as the full parser reads them
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("damage");

    for (const char *version : {"1.0", "1.1"}) {
        // The row names are built from the version, which keeps the two rows apart. A file that
        // cannot be opened ends the function here, before any further row is added.
        QFile drive(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s-%1.gpx").arg(version));
        QVERIFY(drive.open(QIODevice::ReadOnly));
        QTest::addRow("GPSBabel track, GPX %s", version)
            << drive.readAll() << true << QStringList() << ""
            << "";
    }

    // Three points in one segment, the plain body that most rows below vary in one respect, so
    // that a failing row points at that respect.
    const QByteArray segment = "<trk><trkseg>" + pointA + pointB + pointC + "</trkseg></trk>";
    QTest::newRow("GPX 1.1") << gpx(segment) << true << QStringList{fixA, fixB, fixC} << ""
                             << "";
    // The elements are known by their names even if the root declares no namespace at all.
    QTest::newRow("GPX 1.0, no namespace")
        << gpx(segment, "<gpx version=\"1.0\">") << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    // The order of the replacements matters. The first puts the prefix after each '<' and so turns
    // "</trkpt>" into "<g:/trkpt>"; the second sets that right as "</g:trkpt>".
    QTest::newRow("namespace prefix")
        << gpx(QByteArray(segment)
                   .replace("<", "<g:")
                   .replace("<g:/", "</g:")
                   .replace("g:/trkpt", "g:/trkpt"),
               R"(<g:gpx version="1.1" xmlns:g="http://www.topografix.com/GPX/1/1">)")
        << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    // A new segment and a new track each start with a break. The last point stands directly in its
    // track, with no segment around it, and is read all the same.
    QTest::newRow("breaks between segments and tracks")
        << gpx("<trk><trkseg>" + pointA + "</trkseg><trkseg>" + pointB + "</trkseg></trk><trk>" +
               pointC + "</trk>")
        << true << QStringList{fixA, "| " + fixB, "| " + fixC} << ""
        << "";
    // Holds three traps: a time in the metadata, a time inside a point's extensions and a tag
    // named trkpt inside a comment. None of them may give a fix or change the time of one.
    QTest::newRow("extensions and unknown elements ignored")
        << gpx("<metadata><time>2020-01-01T00:00:00Z</time></metadata><trk><name>a &lt; "
               "b</name><trkseg><trkpt lat=\"47.5\" lon=\"8.25\"><ele>400.5</ele><time>2026-06-"
               "03T10:00:00Z</time><extensions><x:e xmlns:x=\"urn:x\"><x:time>1999-01-01T00:00:"
               "00Z</x:time></x:e></extensions></trkpt><!-- a comment <trkpt> -->" +
               pointB + "</trkseg></trk>")
        << true << QStringList{fixA, fixB} << ""
        << "";
    // 12:00:00.25 at +02:00 is 10:00:00.250 UTC. The second time has no zone and must stay
    // 10:00:01.500: gpxLayouts sets a default zone of 120 minutes, which would make it
    // 08:00:01.500 if it were applied.
    QTest::newRow("fraction of a second and zones")
        << gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2026-06-03T12:00:00.25+02:00</time>"
               "</trkpt><trkpt lat=\"1\" lon=\"2\"><time>2026-06-03T10:00:01.5</time></trkpt>"
               "</trkseg></trk>")
        << true
        << QStringList{"2026-06-03T10:00:00.250Z 1.000000 2.000000",
                       "2026-06-03T10:00:01.500Z 1.000000 2.000000"}
        << ""
        << "";
    // The way point with a time stands first in the file but is a second later than the track
    // point, so it comes second, and as a fix from outside the segment it starts a new one. The
    // bare way point and the route point make the 2, the track point without a time the 1.
    QTest::newRow("points without time are skipped and counted")
        << gpx("<wpt lat=\"1\" lon=\"2\"><name>home</name></wpt><wpt lat=\"47.6\" "
               "lon=\"8.26\"><time>2026-06-03T10:00:01Z</time></wpt><rte><rtept lat=\"1\" "
               "lon=\"2\"/></rte><trk><trkseg>" +
               pointA + R"(<trkpt lat="1" lon="2"><ele>3</ele></trkpt></trkseg></trk>)")
        << true << QStringList{fixA, "| " + fixB}
        << "3 items skipped: 2 route or way point without a time, 1 track point without a time"
        << "";
    // Latitude 91 lies beyond the pole and the last point has no latitude, which makes 2 without a
    // valid position; "yesterday" is the time not understood. The good point before them is kept.
    QTest::newRow("bad values")
        << gpx("<trk><trkseg>" + pointA +
               "<trkpt lat=\"91\" lon=\"2\"><time>2026-06-03T10:00:05Z</time></trkpt>"
               "<trkpt lat=\"1\" lon=\"2\"><time>yesterday</time></trkpt>"
               "<trkpt lon=\"2\"><time>2026-06-03T10:00:06Z</time></trkpt></trkseg></trk>")
        << true << QStringList{fixA}
        << "3 items skipped: 2 point without a valid position, 1 time not understood"
        << "";
    // The reference &#55; is the digit 7, so the latitude is 47.5 once it is resolved, and the
    // altitude comes out of the CDATA section as plain text.
    QTest::newRow("CDATA and entities") // left to QXmlStreamReader
        << gpx("<trk><trkseg><trkpt lat=\"4&#55;.5\" lon=\"8.25\"><ele><![CDATA[400.5]]></ele>"
               "<time>2026-06-03T10:00:00Z</time></trkpt></trkseg></trk>")
        << false << QStringList{fixA} << ""
        << "";
    // Searching for the line break along with the root's start puts the DOCTYPE between the
    // declaration and the root, where XML allows it.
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
    // The default root is taken as the second line of an empty file. It has " xmlns=" but no "
    // xmlns:", so the first match is the declaration inside the point. With garminRoot the match
    // would lie in the root, before the padding.
    QTest::newRow("block ends after xmlns:")
        << gpxCutAfter(" xmlns:",
                       "<trk><trkseg>" + garminPointDeclaringItsPrefix + pointC + "</trkseg></trk>",
                       gpx("").split('\n')[1])
        << true << QStringList{fixB, fixC} << ""
        << "";
    // One point relies on the prefix declared by the root and the other declares it again; both
    // must come out alike.
    QTest::newRow("Garmin extensions")
        << gpx("<trk><trkseg>" + garminPoint + garminPointDeclaringItsPrefix + "</trkseg></trk>",
               garminRoot)
        << true << QStringList{fixA, fixB} << ""
        << "";
    QTest::newRow("processing instruction") << gpx(segment).replace("\n<gpx", "\n<?pi x?><gpx")
                                            << false << QStringList{fixA, fixB, fixC} << ""
                                            << "";
    // The three bytes are the byte order mark of UTF-8. The scanner has to pass over them, as the
    // declaration counts as the start of the file only behind them.
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF" + gpx(segment) << true << QStringList{fixA, fixB, fixC} << ""
        << "";
    // The byte FC is a letter in Latin-1 but no valid UTF-8 by itself, so the name can be read
    // only by heeding the declared encoding. The scanner leaves that to Qt.
    QTest::newRow("Latin-1 declared")
        << gpx("<trk><name>Z\xFCrich</name><trkseg>" + pointA + "</trkseg></trk>")
               .replace("UTF-8", "ISO-8859-1")
        << false << QStringList{fixA} << ""
        << "";
    // The root is complete, so its fixes stand, and the letter after it is reported as damage. The
    // scanner must not stop at the closing tag and call the file read.
    QTest::newRow("text after the root")
        << gpx(segment) + "x" << false << QStringList{fixA, fixB, fixC} << ""
        << "Extra content at end of document.";
}

void GpsFormatsTest::gpxLayouts()
{
    QFETCH(QByteArray, content);
    // Times without a zone are UTC whatever --data-tz says.
    GpsLogOptions options;
    // Two hours off UTC, so that a default zone applied to a GPX time by mistake shifts the fix
    // and shows.
    options.defaultZoneMinutes = 120;
    // "(GPX" without a version matches the format name of both GPX 1.0 and 1.1.
    checkXmlReads(content, QStringLiteral("log.gpx"), QStringLiteral("(GPX"),
                  {scanGpx, readGpxWithQt}, options);
}

void GpsFormatsTest::tcxAndKml_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("fixes");
    QTest::addColumn<QString>("skipped");

    // The %1 is the last digit of the seconds and is filled in with replace(): "2" makes the time
    // 10:00:02Z.
    const QByteArray tcxPoint =
        "<Trackpoint><Time>2026-06-03T10:00:0%1Z</Time><Position><LatitudeDegrees>47.5</"
        "LatitudeDegrees><LongitudeDegrees>8.25</LongitudeDegrees></Position><AltitudeMeters>400."
        "5</AltitudeMeters><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>";
    // The middle trackpoint has a heart rate but no position, so it is counted as skipped. The
    // point in the second track starts a segment.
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
    // In a gx:coord the longitude comes first, so "8.25 47.5 400.5" is fixA, and "1,2,3" in the
    // placemark becomes latitude 2, longitude 1, altitude 3. The track in the MultiTrack breaks,
    // while the single placemark after it does not. The line string at the end is neither a fix
    // nor counted among the skips.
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
    // Fills both the opening and the closing tag of the track, once as gx:Track and once as Track.
    for (const char *prefix : {"gx:", ""}) {
        QTest::addRow("KML: each gx:coord before its when, track prefix \"%s\"", prefix)
            << QByteArray(myTracks).replace("%1", prefix) << "(KML)"
            << QStringList{fixA, "| " + fixB, fixC}
            << "1 item skipped: 1 coordinate without a time";
    }
    // Times and coordinates pair by their order, not by which stand next to each other: the first
    // coordinate takes 10:00:00, the second 10:00:01 and the third 10:00:02. The time 10:00:03 is
    // left over when the track ends and is counted.
    QTest::newRow("KML: times and coordinates mixed, more times")
        << QByteArray("<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><Track>"
                      "<when>2026-06-03T10:00:00Z</when><coord>8.25 47.5 400.5</coord>"
                      "<when>2026-06-03T10:00:01Z</when><when>2026-06-03T10:00:02Z</when>"
                      "<coord>8.26 47.6</coord><when>2026-06-03T10:00:03Z</when>"
                      "<coord>-8.27 -47.7</coord></Track></Placemark></kml>")
        << "(KML)" << QStringList{fixA, fixB, "2026-06-03T10:00:02Z -47.700000 -8.270000"}
        << "1 item skipped: 1 time without a coordinate";
}

void GpsFormatsTest::tcxAndKml()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    QFETCH(QStringList, fixes);
    QFETCH(QString, skipped);

    QTemporaryDir dir;
    // The name fits TCX and KML equally, so the format has to be found from the content.
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    QVERIFY2(read.ok, qPrintable(read.error + read.output));
    QVERIFY2(read.output.contains(format), qPrintable(read.output));
    // These rows compare the whole path through readGpsLog with listed fixes; the scanner and the
    // parser are not held against each other here.
    QCOMPARE(fixTexts(read.track), fixes);
    QVERIFY2(read.output.contains(skipped), qPrintable(read.output));
}

namespace {

// Puts trackpoints into the elements that a TCX file has around them, all in one track. The
// declaration is the first line by itself, because xmlDeclarations replaces everything before the
// first line break.
QByteArray tcx(const QByteArray &trackpoints)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
           "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/"
           "TrainingCenterDatabase/v2\">\n<Activities><Activity><Lap><Track>\n" +
           trackpoints + "\n</Track></Lap></Activity></Activities></TrainingCenterDatabase>\n";
}

// The values go in as they are, without escaping, so a row can put a comment, a CDATA section or
// an element where a plain value belongs. There is no altitude, so none shows in the texts of
// these fixes.
QByteArray trackpoint(const QByteArray &time, const QByteArray &latitude = "47.5",
                      const QByteArray &longitude = "8.25")
{
    return "<Trackpoint><Time>" + time + "</Time><Position><LatitudeDegrees>" + latitude +
           "</LatitudeDegrees><LongitudeDegrees>" + longitude +
           "</LongitudeDegrees></Position></Trackpoint>";
}

} // namespace

// TCX as devices and programs lay it out. The lean scanner reads the usual layouts itself and
// hands everything else to QXmlStreamReader; either way the read ends alike: the same fixes,
// the same skips on the same lines, the same damage.
void GpsFormatsTest::tcxLayouts_data()
{
    QTest::addColumn<QByteArray>("content");
    // True where the scanner reads the file to its end, false where it has to hand it over.
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QStringList>("fixes"); // empty: not listed, as the full parser reads them
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("damage");

    QFile course(QStringLiteral(TEST_DATA_DIR "/gpsbabel/drive-10s.tcx"));
    QVERIFY(course.open(QIODevice::ReadOnly));
    QTest::newRow("GPSBabel course") << course.readAll() << true << QStringList() << ""
                                     << "";
    // The default position of trackpoint() at seconds 0 and 1, without an altitude.
    const QString fixB0 = QStringLiteral("2026-06-03T10:00:00Z 47.500000 8.250000");
    const QString fixB1 = QStringLiteral("2026-06-03T10:00:01Z 47.500000 8.250000");
    // The trackpoint with only a heart rate and the empty one have no position, and " later " is
    // no time: 2 and 1. The last point gives its position before its time and its longitude before
    // its latitude, and 11:00:02.5 at +01:00 is 10:00:02.500 UTC. CR LF, CR and LF are mixed, so
    // that lines are counted alike by both readers.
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
    // The reference stands for the digit 7 and makes the latitude 47.5, which only a reader that
    // resolves references can see.
    QTest::newRow("character reference in a value")
        << tcx(trackpoint("2026-06-03T10:00:00Z", "4&#55;.5")) << false << QStringList{fixB0} << ""
        << "";
    // The comment falls away and leaves the time as it was, but it splits the text of the value in
    // two, which the scanner does not put together.
    QTest::newRow("comment in a value")
        << tcx(trackpoint("2026-06-03T10:00:00Z<!-- UTC -->")) << false << QStringList{fixB0} << ""
        << "";
    QTest::newRow("DOCTYPE") << tcx(trackpoint("2026-06-03T10:00:00Z"))
                                    .replace("\n<Training",
                                             "\n<!DOCTYPE TrainingCenterDatabase>\n<Training")
                             << false << QStringList{fixB0} << ""
                             << "";
    // The replacement works on the whole file and changes the declaration. The trackpoint with the
    // Latin-1 name has no position and is counted, so the skips are checked on this path too.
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
    // As in the GPX table, the point inside the finished root is kept and the stray letter after
    // it reported.
    QTest::newRow("text after the root")
        << tcx(trackpoint("2026-06-03T10:00:00Z")) + "x" << false << QStringList{fixB0} << ""
        << "Extra content at end of document.";
    // XML asks for a blank between attributes. The mistake comes after a complete trackpoint, so
    // that one is used, and the scanner must notice it although nothing in the extensions is read.
    QTest::newRow("no blank between attributes")
        << tcx(trackpoint("2026-06-03T10:00:00Z") +
               R"(<Trackpoint><Extensions a="1"b="2"/></Trackpoint>)")
        << false << QStringList{fixB0} << ""
        << "Expected '>' or '/'";
    // The element stands where the second latitude belongs, and its prefix is declared nowhere.
    // The first trackpoint is complete by then and stays.
    QTest::newRow("prefix not declared")
        << tcx(trackpoint("2026-06-03T10:00:00Z") + trackpoint("2026-06-03T10:00:01Z", "<x:a/>"))
        << false << QStringList{fixB0} << ""
        << "Namespace prefix 'x' not declared";
}

void GpsFormatsTest::tcxLayouts()
{
    // Fetched here because checkXmlReads gets the content as an argument; the other four columns
    // it fetches itself.
    QFETCH(QByteArray, content);
    checkXmlReads(content, QStringLiteral("log.tcx"), QStringLiteral("(TCX)"),
                  {scanTcx, readTcxWithQt});
}

// The XML declaration as QXmlStreamReader reads it, and the scanner alike: what the one refuses
// the other hands over to it, so that a file ends the same way whichever reads it.
void GpsFormatsTest::xmlDeclarations_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<bool>("scanned");
    // Looked for within the reported damage, so part of a message is enough, as with "Expected"
    // below.
    QTest::addColumn<QString>("damage"); // empty: read

    // Keeps each row to one call, with the argument types fixed so that plain literals convert to
    // the column types.
    const auto row = [](const char *name, const QByteArray &declaration, bool scanned,
                        const QString &damage) {
        QTest::newRow(name) << declaration << scanned << damage;
    };
    row("version alone", R"(<?xml version="1.0"?>)", true, "");
    row("all three, apostrophes", "<?xml version='1.0' encoding='utf-8' standalone='yes'?>", true,
        "");
    // Blanks, a tab and line breaks are allowed around the equals sign, between the attributes and
    // before the end, and the encoding's name may mix capitals and small letters.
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
    // The order of the attributes is fixed: version, encoding, standalone. Both values are fine
    // here and just their order is refused.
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
    // The one row that is handed over without being damaged: Qt knows this name for UTF-8, while
    // the scanner does not take it and gives up.
    row("encoding by another name of UTF-8", R"(<?xml version="1.0" encoding="UTF8"?>)", false, "");
    row("the declaration in capitals", R"(<?XML version="1.0"?>)", false,
        "XML declaration not at start of document.");
    // The declaration counts as one only at the very start of the file, so a single blank before
    // it is enough to refuse it.
    row("blank before the declaration", R"( <?xml version="1.0"?>)", false,
        "XML declaration not at start of document.");
}

void GpsFormatsTest::xmlDeclarations()
{
    QFETCH(QByteArray, declaration);
    QFETCH(bool, scanned);
    QFETCH(QString, damage);

    const QByteArray segment = "<trk><trkseg>" + pointA + pointB + "</trkseg></trk>";
    // Takes everything from the first line break on and puts the row's declaration before it. The
    // first line does not depend on the body, so the empty file gives the right offset: it is 38
    // bytes long, and mid(38) begins with the line break.
    const QByteArray fileGpx = declaration + gpx(segment).mid(gpx("").indexOf('\n'));
    const QByteArray fileTcx =
        declaration + tcx(trackpoint("2026-06-03T10:00:00Z")).mid(tcx("").indexOf('\n'));
    // One file together with the two readers for its format, so that the loop below treats GPX and
    // TCX alike.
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
        // Without expected damage there must be none at all; testing contains() with an empty text
        // would accept any.
        QVERIFY2(damage.isEmpty() ? result.damage.isEmpty() : result.damage.contains(damage),
                 qPrintable(result.damage));

        QBuffer whole(&bytes);
        whole.open(QIODevice::ReadOnly);
        const Scanned fast = scanWith(format.readers, whole, format.fileName);
        QCOMPARE(fast.read, scanned);
        // A scan that gave up has no fixes to compare, and `full` is finished here because nothing
        // else uses it.
        if (fast.read) {
            full.finish();
            QCOMPARE(fast.fixes, fixTexts(full));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(format.fileName);
        QVERIFY(writeFile(path, format.content));
        const Read read = readLog(path);
        // Any damage in the declaration makes the reading fail, since no fix can come before it.
        // In damagedFiles, damage after a fix still leaves a usable log.
        QCOMPARE(read.ok, damage.isEmpty());
        QVERIFY2((read.output + read.error).contains(damage), qPrintable(read.error));
    }
}

// Damaged logs: the fixes before the damage with the damage reported, or an error.
// Where the scanner, the guard and the prolog take each construct to end: the same bytes
// followed in one piece and a byte at a time end alike, listed as "kind end" (the offset just
// past it; text ends before its '<'), with "kind ..." for one the bytes end inside.
void GpsFormatsTest::xmlMarkupEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("constructs");

    // The '>' in the quoted x and the "/>" in the quoted y end nothing, so the start tag runs to
    // offset 16. The text is the single byte up to 17, the end tag takes 4 bytes to 21 and the
    // self-closing tag 4 more to 25.
    QTest::newRow("tags and text") << QByteArray("<a x='>' y=\"/>\">t</a><b/>")
                                   << QStringList{"start 16", "text 17", "end 21", "start/ 25"};
    // Two dashes without a '>' do not end the comment, and neither do quotes or a lone '>'. In the
    // second one the dashes of the opening do not count towards the end, so "<!--->" is still open
    // and the comment closes 9 bytes after 20, at 29.
    QTest::newRow("a comment ends at its first -->")
        << QByteArray("<!-- a ' \" > -- -->x<!--->-->")
        << QStringList{"comment 19", "text 20", "comment 29"};
    QTest::newRow("CDATA and instructions")
        << QByteArray("<![CDATA[ ]> ]]]><?\?><?x ? > ?>")
        << QStringList{"cdata 17", "instruction 21", "instruction 31"};
    // The apostrophe is inside a comment, so it opens no string. If it did, the rest of the bytes
    // would be swallowed and the root's tag never found.
    QTest::newRow("DOCTYPE, a comment with an apostrophe in its subset")
        << QByteArray("<!DOCTYPE gpx [ <!-- the logger's DTD --> ]><gpx>")
        << QStringList{"declaration 44", "start 49"};
    QTest::newRow("DOCTYPE, strings and instructions in its subset")
        << QByteArray("<!DOCTYPE g SYSTEM \"g's\" [<?pi ] > ' ?><!ENTITY e \"] > '\">"
                      "<!-- ] -->]><g>")
        << QStringList{"declaration 70", "start 73"};
    // The quote that opens before x is never closed, so the '>' behind it is part of a value and
    // the tag is unfinished when the bytes end.
    QTest::newRow("<> and unfinished markup")
        << QByteArray("<>< a \"x>") << QStringList{"empty 2", "start ..."};
    // One dash is not enough for a comment, so this ends at the first '>'.
    QTest::newRow("a declaration that is no comment")
        << QByteArray("<!-x>") << QStringList{"declaration 5"};
}

void GpsFormatsTest::xmlMarkupEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, constructs);

    // The words used in the table. Only a start tag is asked whether it closes itself. The switch
    // has no default, so that a compiler can warn when a construct is added without a word here.
    const auto kind = [](const XmlMarkup &markup) {
        switch (markup.construct()) {
        case XmlMarkup::Construct::Text:
            return QStringLiteral("text");
        case XmlMarkup::Construct::Undecided:
            return QStringLiteral("undecided");
        case XmlMarkup::Construct::StartTag:
            return markup.selfClosing() ? QStringLiteral("start/") : QStringLiteral("start");
        case XmlMarkup::Construct::EndTag:
            return QStringLiteral("end");
        case XmlMarkup::Construct::Comment:
            return QStringLiteral("comment");
        case XmlMarkup::Construct::CData:
            return QStringLiteral("cdata");
        case XmlMarkup::Construct::Instruction:
            return QStringLiteral("instruction");
        case XmlMarkup::Construct::Declaration:
            return QStringLiteral("declaration");
        case XmlMarkup::Construct::Empty:
            return QStringLiteral("empty");
        }
        return QString();
    };
    // The first pass hands over everything at once and the second single bytes, so that each
    // construct is interrupted at each of its places.
    for (const int piece : {bytes.size(), 1}) {
        // Carries its state from one follow() to the next, which is what the pieces test. Each
        // pass therefore needs a fresh one.
        XmlMarkup markup;
        QStringList found;
        const char *const begin = bytes.constData();
        const char *p = begin;
        while (p < begin + bytes.size()) {
            const char *const end = std::min(p + piece, begin + bytes.size());
            // Follows the bytes until the construct ends or the piece does, and returns where it
            // stopped. The next call goes on from there, so a piece that holds several constructs
            // is taken in several steps.
            const char *const stop = markup.follow(p, end);
            // Empty text between two pieces of markup is no construct to list.
            if (markup.ended() && !(markup.construct() == XmlMarkup::Construct::Text &&
                                    (stop == begin || stop[-1] == '>'))) {
                // Counted from the first byte and not from the piece, so both passes list the same
                // numbers.
                found << kind(markup) + QLatin1Char(' ') + QString::number(stop - begin);
            }
            p = stop;
        }
        // Still open after the last byte: the construct is listed without an offset. A construct
        // that ended exactly there has been listed in the loop.
        if (!markup.ended()) {
            found << kind(markup) + QStringLiteral(" ...");
        }
        QCOMPARE(found, constructs);
    }

    // Markup on its own, as the scanner and the prolog ask for it.
    XmlMarkup::Construct construct = XmlMarkup::Construct::Text;
    // Gives the place just past the first construct, or null if the bytes end inside it.
    const char *past =
        XmlMarkup::endOf(bytes.constData(), bytes.constData() + bytes.size(), construct);
    // The number is cut out of the first expected entry: in "start 16" the blank is at 5, so the
    // text from 6 on is "16". Rows must therefore begin with a construct that has a "kind end"
    // entry.
    const QString first = constructs.first();
    QCOMPARE(past == nullptr ? QStringLiteral("...") : QString::number(past - bytes.constData()),
             first.mid(first.indexOf(QLatin1Char(' ')) + 1));
}

void GpsFormatsTest::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // True also for a damaged log, as long as at least one fix came before the damage.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    // Ends after two complete points: neither the segment nor the track is closed, and the closing
    // root tag is taken off again.
    const QByteArray start = gpx("<trk><trkseg>" + pointA + pointB).replace("</gpx>\n", "");
    QTest::newRow("GPX cut short")
        << start << true << "(Premature end of document.); the 2 fixes before it are used.";
    // The second point is never closed, so pointB lies inside it and the segment's end tag does
    // not fit. Just the first point is complete, hence the singular in the message.
    QTest::newRow("GPX with an unclosed element")
        << gpx("<trk><trkseg>" + pointA + R"(<trkpt lat="1" lon="2"><time>x</time>)" + pointB +
               "</trkseg></trk>")
        << true << "the fix before it is used";
    // The end tags do not match before any point is complete. The good point after that is not
    // reached, so there is nothing to use and the reading fails.
    QTest::newRow("GPX damaged before any fix")
        << gpx(R"(<trk><trkseg><trkpt lat="1" lon="2"></trkseg>)" + pointA) << false
        << "is damaged (";
    QTest::newRow("KMZ that is no zip")
        << QByteArray("PK\x03\x04 and then nothing of a zip") << false << "cannot be read as one";
    // The length is given because the data has zero bytes in it; made from the literal alone, the
    // array would end at the first of them.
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
    // The error lists the formats that are read, so this text has to change when a format is
    // added.
    QTest::newRow("text of no format") << QByteArray("hello\nworld\n") << false
                                       << "none of the formats that are read: NMEA 0183, GPX, "
                                          "TCX, KML, KMZ, FIT, u-blox UBX";
}

void GpsFormatsTest::damagedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // Without an extension, so nothing but the content can tell the format.
    const QString path = dir.filePath(QStringLiteral("log"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    QCOMPARE(read.ok, ok);
    // The message is in the report for a log that was used in part and in the error for one that
    // failed; joining the two lets one column serve both.
    QVERIFY2((read.output + read.error).contains(message), qPrintable(read.output + read.error));
}

// A 100 MB text node, where a value is read and where nothing is: no hang, bounded memory; a
// text that QXmlStreamReader would have to hold whole stops at the limit, with an error.
void GpsFormatsTest::hugeTextNode_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("error");

    // Nothing reads a description, so its text can be passed over without being kept, and the log
    // reads to its end however long the text is.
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
    // The file ends inside the text, and the error must still be the length and not the missing
    // end.
    QTest::newRow("never closed") << QByteArray("<gpx version=\"1.1\"><trk><trkseg><desc>")
                                  << QByteArray() << "longer than 64 MiB";
    QTest::newRow("TCX time") << QByteArray("<TrainingCenterDatabase><Activities><Activity><Lap>"
                                            "<Track><Trackpoint><Time>")
                              << QByteArray("</Time></Trackpoint></Track></Lap></Activity>"
                                            "</Activities></TrainingCenterDatabase>")
                              << "longer than 64 MiB";
}

void GpsFormatsTest::hugeTextNode()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, error);

    QTemporaryDir dir;
    // Used for the TCX row too; the content decides which reader is taken.
    const QString path = dir.filePath(QStringLiteral("huge.gpx"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        // One block written 100 times keeps the test's own memory small: 100 times 1 MiB is well
        // over the limit of 64 MiB.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            file.write(block);
        }
        // The file closes at the end of this scope, so all of it is written out before it is read.
        file.write(after);
    }
    QElapsedTimer clock;
    clock.start();
    const Read read = readLog(path);
    QCOMPARE(read.ok, error.isEmpty());
    // A successful reading must have kept at least the point before the long text; a failed one
    // must give the expected reason.
    QVERIFY2(read.ok ? read.track.size() >= 1 : read.error.contains(error), qPrintable(read.error));
    // The bound is wide, a minute, so that it catches a hang or time growing with the square of
    // the size and not a slow machine.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
}

void GpsFormatsTest::segmentBreaksSurviveMerging()
{
    Track track;
    // All fixes share one position and altitude, so time and the segment flag are the only things
    // that tell them apart.
    const auto fix = [](TimeMs time, bool startsSegment) {
        Fix f = Fix::at(time, 1, 2, 3);
        f.startsSegment = startsSegment;
        return f;
    };
    // Two segments that share their boundary instant, given out of order.
    track.add(fix(3000, false));
    track.add(fix(1000, true));
    track.add(fix(2000, false));
    track.add(fix(2000, true));
    track.add(fix(4000, false));
    track.finish();
    // Five fixes were added, but two of them are at 2000, and those become one.
    QCOMPARE(track.size(), std::size_t(4));
    QVERIFY(track.points()[0].startsSegment);
    // The merged fix at 2000 stays in the first segment, although one of the two that went into it
    // started the second.
    QVERIFY(!track.points()[1].startsSegment);
    // The break moves on to the fix at 3000, which was added without one. If it went away with the
    // merged fix, the two segments would run together.
    QVERIFY(track.points()[2].startsSegment);
    QVERIFY(!track.points()[3].startsSegment);
}

// Tables as loggers and apps export them: which column is the time, and what the report says.
void GpsFormatsTest::tableColumns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fixes"); // none: the reading fails
    QTest::addColumn<QString>("message");

    // Several rows hold these same two fixes in different columns and notations, so a failing row
    // points at its way of writing the time.
    const QStringList twoFixes{"2026-06-03T08:00:00Z 47.000000 8.000000",
                               "2026-06-03T08:00:05.250Z 47.001000 8.000000"};
    // The delimiter at the end of the header makes a fourth column without a name, while the rows
    // have three values. That must not upset the other columns.
    QTest::newRow("header ends with the delimiter")
        << QByteArray("time,lat,lon,\n2026-06-03T08:00:00Z,47,8\n"
                      "2026-06-03T08:00:05.25Z,47.001,8\n")
        << twoFixes << R"(Columns read: time "time", latitude "lat", longitude "lon", no altitude)";
    // A distance first and the time in milliseconds under a name no other program uses.
    QTest::newRow("epoch milliseconds by name, a distance first")
        << QByteArray("distance_m;timestamp_epoch;lat;lon;ele;\n0;1780473600000;47;8;400;\n"
                      "12,5;1780473605250;47,001;8;401;\n")
        << QStringList{"2026-06-03T08:00:00Z 47.000000 8.000000 400.0",
                       "2026-06-03T08:00:05.250Z 47.001000 8.000000 401.0"}
        << R"(time "timestamp_epoch" (epoch milliseconds), latitude "lat", longitude "lon", altitude "ele")";
    // The name decides over the size of the number: 5000 is 5 seconds after the start of 1970, not
    // 5000 seconds.
    QTest::newRow("milliseconds by name, however small")
        << QByteArray("time_ms,lat,lon\n5000,47,8\n")
        << QStringList{"1970-01-01T00:00:05Z 47.000000 8.000000"}
        << R"(time "time_ms" (epoch milliseconds))";
    // Tabs separate the columns, the names have capitals, and the fraction .25 of a second has to
    // come through as 250 milliseconds.
    QTest::newRow("unix seconds by name")
        << QByteArray("Unix\tLat\tLon\n1780473600\t47\t8\n1780473605.25\t47.001\t8\n") << twoFixes
        << R"(time "Unix" (epoch seconds), latitude "Lat", longitude "Lon")";
    // The name says nothing, so the values have to: numbers around 1.78e12 fit a present-day time
    // in milliseconds, while 10 and 20 in the first column do not.
    QTest::newRow("epoch by magnitude under an unknown name")
        << QByteArray("odometer,recorded,lat,lon\n10,1780473600000,47,8\n"
                      "20,1780473605250,47.001,8\n")
        << twoFixes << R"(time "recorded" (epoch milliseconds))";
    // Here the form of the values gives the column away, with a blank between date and time. The
    // running numbers in the first column must not be taken for times.
    QTest::newRow("dates and times under an unknown name")
        << QByteArray("id,when,lat,lon\n1,2026-06-03 08:00:00Z,47,8\n2,2026-06-03 "
                      "08:00:05.250Z,47.001,8\n")
        << twoFixes << R"(Columns read: time "when", latitude "lat")";
    // Neither column is a full time by itself; the two are joined for each row and the report
    // names both.
    QTest::newRow("date and time columns")
        << QByteArray("date,time,latitude,longitude\n2026-06-03,08:00:00Z,47,8\n2026-06-03,"
                      "08:00:05.25Z,47.001,8\n")
        << twoFixes << R"(time "date" and "time", latitude "latitude", longitude "longitude")";
    // The small numbers under distance and speed must not pass for times. The error quotes the
    // header and suggests names, so that a user can see what to rename.
    QTest::newRow("no column can be the time")
        << QByteArray("distance,lat,lon,speed\n0,47,8,1\n12.5,47.001,8,2\n") << QStringList{}
        << R"(none of its columns can be the time. Its header: "distance", "lat", "lon", "speed". A time column is named "time", "timestamp")";
}

void GpsFormatsTest::tableColumns()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fixes);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    // A row that lists no fixes expects the reading to fail as a whole.
    QCOMPARE(read.ok, !fixes.isEmpty());
    QVERIFY2((read.output + read.error).contains(message), qPrintable(read.output + read.error));
    // Compared after a failure too, where the track must have stayed empty.
    QCOMPARE(fixTexts(read.track), fixes);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(GpsFormatsTest)
#include "tst_gpsformats.moc"
