// SPDX-License-Identifier: GPL-3.0-or-later

// The converter program as the window runs it: three paths in, a KMZ and messages out.
#include "converterprocess.h"
#include "gpslog.h"
#include "kmzcontents.h"
#include "nmeasentence.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// The settings file that a converter run with `configHome` reads. No variable moves the
// per-user configuration folder on Windows: there the run reads the user's own settings file,
// which stays aside meanwhile.
class TestSettingsFile {
public:
    // On Windows a settings file that already exists is renamed to a name beside it, so that the
    // converter sees only what the test writes; the destructor brings it back. Elsewhere the path
    // lies under configHome, and the converter finds it there when the run is given the same
    // folder.
    explicit TestSettingsFile(const QString &configHome)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(configHome)
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/pendrix/PendrixToKMZ.ini");
        aside = path + QStringLiteral(".tst_converter");
        if (QFileInfo::exists(path)) {
            QFile::rename(path, aside);
        }
#else
        path = configHome + QStringLiteral("/pendrix/PendrixToKMZ.ini");
#endif
    }
    // Removes the test's own file before the rename, because QFile::rename refuses a target that
    // exists. If nothing was put aside, the folder is left without a settings file, as it was
    // found.
    ~TestSettingsFile() // NOLINT(modernize-use-equals-default): empty only where not Windows
    {
#ifdef Q_OS_WIN
        QFile::remove(path);
        if (QFileInfo::exists(aside)) {
            QFile::rename(aside, path);
        }
#endif
    }
    // A copy would hold the same two paths, and the second destructor would then remove the user's
    // file that the first had just brought back.
    TestSettingsFile(const TestSettingsFile &) = delete;
    TestSettingsFile &operator=(const TestSettingsFile &) = delete;

    // Only the place is prepared here: neither the folder nor the file is made by the constructor.
    // A test that wants settings creates the folder with mkpath and writes the file; a test that
    // writes none runs on the defaults.
    QString path;

private:
    // Set on Windows alone, where the user's file waits under this name while the test runs.
    QString aside;
};

// RMC and GGA each second from 10:00:00 for `seconds`, moving 0.0001° north a second from
// 47.0 N 8.0 E, then after a gap of `gap` seconds the same again.
QByteArray nmeaLog(int seconds, int gap = 0)
{
    QByteArray log;
    // Counts on through both parts, while only the time jumps by the gap. With 30 seconds and a
    // gap of 300, the first fix of the second part has second = 30: its time is 10:05:30, but its
    // latitude is 47.0030, one step beyond the 47.0029 of 10:00:29.
    int second = 0;
    for (int part = 0; part < (gap > 0 ? 2 : 1); ++part) {
        for (int i = 0; i < seconds; ++i, ++second) {
            // 36,000 s after midnight is 10:00:00. The three terms below split it again: t =
            // 36,330 gives 36330 / 3600 = 10, 36330 / 60 % 60 = 5 and 36330 % 60 = 30, so
            // "100530".
            const int t = 36000 + second + (part == 1 ? gap : 0);
            const QByteArray hms = QByteArray::number(t / 3600).rightJustified(2, '0') +
                                   QByteArray::number(t / 60 % 60).rightJustified(2, '0') +
                                   QByteArray::number(t % 60).rightJustified(2, '0');
            // NMEA writes a latitude as two digits of degrees followed by minutes, so a step of
            // 0.0001° is 0.0060 minutes. Second 10 gives 0.0600, padded to seven characters
            // "00.0600", and the field reads 4700.0600. The whole part stays at 47 as long as the
            // minutes are below 60, that is for fewer than 10,000 seconds.
            const double minutes = (second * 0.0001) * 60;
            const QByteArray latitude =
                "47" + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
            log +=
                nmeaLine("GPRMC," + hms + ",A," + latitude + ",N,00800.0000,E,1.0,0.0,030626,,,A");
            // The second sentence of the same time adds the altitude and makes no second fix: the
            // tests count one fix for each second, 60 for two parts of 30. It bears no date, which
            // ggaOnly makes use of.
            log +=
                nmeaLine("GPGGA," + hms + "," + latitude + ",N,00800.0000,E,1,08,0.9,400.0,M,,M,,");
        }
    }
    return log;
}

// The example drive's GPS fix at hhmmss, straight from its NMEA text, as "lon,lat".
QString exampleFixAt(const QByteArray &hhmmss)
{
    const QByteArray log = readFile(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    // Works on the raw text and not through the converter's own reader, so that an error in that
    // reader cannot hide in the expected value as well.
    for (const QByteArray &line : log.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        // value() gives an empty field for a line too short to have one, such as the last after
        // the split. Only a line that matches both fields is then indexed directly. startsWith
        // lets the log write fractions of a second after hhmmss.
        if (fields.value(0) == "$GPRMC" && fields.value(1).startsWith(hhmmss)) {
            // Two digits of degrees for the latitude, three for the longitude, and minutes after
            // them: 4730.0000 is 47 + 30 / 60 = 47.5. The hemisphere letters are not looked at, so
            // the result holds for logs north of the equator and east of Greenwich.
            const double lat = fields[3].left(2).toDouble() + fields[3].mid(2).toDouble() / 60;
            const double lon = fields[5].left(3).toDouble() + fields[5].mid(3).toDouble() / 60;
            // Longitude first and seven decimals, the form in which the KMZ writes coordinates, so
            // the two can be compared as text.
            return QStringLiteral("%1,%2").arg(lon, 0, 'f', 7).arg(lat, 0, 'f', 7);
        }
    }
    // A time that the log lacks gives a null string, which no pair of coordinates equals, so the
    // comparison in the test fails instead of passing by accident.
    return {};
}

// "PendrixToKMZ.exe 1.2.0, run of 2026-06-03 10:15:05 local time (UTC+02:00)", of a run
// started within the last minute.
bool isRunHeader(const QString &line)
{
    // Anchored at both ends, so the header must be the whole line. The version is any run of
    // characters without blanks, and only the local time is captured; the offset from UTC is
    // checked for its form alone.
    static const QRegularExpression form(QStringLiteral(
        "^PendrixToKMZ\\.exe \\S+, run of (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) local time "
        "\\(UTC[+-]\\d\\d:\\d\\d\\)$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) {
        return false;
    }
    const QDateTime started =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Both times are local and are compared to the second. One second into the future is let
    // through, as the header's time and this clock need not agree to the second; the upper limit
    // of a minute grows with slowdown for builds that run slower.
    const qint64 age = started.secsTo(QDateTime::currentDateTime());
    return age >= -1 && age < 60LL * slowdown;
}

// A KML colour, aabbggrr, as the colour it means.
QColor kmlColor(const QString &aabbggrr)
{
    bool ok = false;
    const uint value = aabbggrr.toUInt(&ok, 16);
    // toUInt would also accept a shorter text such as "ff", so the eight digits are asked for
    // separately. The invalid colour returned here differs from every colour the tests expect.
    if (aabbggrr.size() != 8 || !ok) {
        return {};
    }
    // KML puts the alpha first and the red last: "ff540144" has the low byte 44 as red, then 01
    // green, 54 blue and ff alpha, which is the opaque colour 0x440154. As the alpha is compared
    // too, a half transparent icon colour would not equal the expected one.
    return {int(value & 0xff), int(value >> 8 & 0xff), int(value >> 16 & 0xff), int(value >> 24)};
}

// The readings' style names and the images of a KMZ.
struct KmzReadBack {
    // Index for index with coordinates: both lists get one entry for each of kml.readings, in the
    // document's order. Readings that lie in the folder of an alarm level are not among them; the
    // survey test reads those from summaryFolders.
    QStringList styles;
    QStringList coordinates; // "lon,lat" of each reading
    QVector<ZipEntry> entries;
    KmlDocument kml;
};

// Unpacks a KMZ and parses its first entry as the KML. A file that yields no entries gives an
// empty result, so a caller's comparison fails with an ordinary message and nothing is indexed in
// an empty list. Whether the KML parsed without error is left to the caller, in kml.parsed.
KmzReadBack readBack(const QString &kmz)
{
    KmzReadBack back;
    back.entries = readZip(kmz);
    if (back.entries.isEmpty()) {
        return back;
    }
    back.kml = parseKml(back.entries.first().data);
    for (const KmlPlacemark &reading : back.kml.readings) {
        back.styles.append(reading.styleUrl);
        // Keeps the longitude and latitude and drops an altitude: "8.0000000,47.0010000,400.0"
        // becomes "8.0000000,47.0010000", so that rows need not repeat the altitude.
        back.coordinates.append(reading.coordinates.section(QLatin1Char(','), 0, 1));
    }
    return back;
}

// Whether a reading style's balloon, the HTML that Google Earth fills in, shows the reading's
// name and a row for each field: its name, then its value's entity, which the row also bears
// in an attribute, so that the balloon's style hides a row that Marble leaves unfilled.
bool balloonShowsNameAndFields(const QString &balloon, const QStringList &fields)
{
    // The style rule has to be there word for word. In CSS, \24 stands for the dollar sign, so its
    // first selector hides a row whose attribute still begins with "$[", an entity that was never
    // filled in, and the second hides a row whose value is empty.
    if (!balloon.contains(QLatin1String("<b>$[name]</b>")) ||
        !balloon.contains(QLatin1String(R"(tr[data-v^="\24["],tr[data-v=""]{display:none})"))) {
        return false;
    }
    // Each search starts where the last row was found, so the rows must stand in the order of the
    // fields; a balloon with the right rows in another order is refused.
    int at = 0;
    for (const QString &field : fields) {
        const QString entity = QStringLiteral("$[reading/%1]").arg(field);
        // Both texts go into one call of arg, which replaces the markers in a single pass. A field
        // name that itself holds "%1" would otherwise be taken for a marker by the second call.
        const QString row = QStringLiteral("<tr data-v=\"%1\"><td>%2</td><td>%1</td></tr>")
                                .arg(entity, field.toHtmlEscaped());
        at = balloon.indexOf(row, at);
        if (at < 0) {
            return false;
        }
    }
    return true;
}

// Only the GGA sentences of an NMEA log: a log without any date.
QByteArray ggaOnly(const QByteArray &log)
{
    QByteArray gga;
    // The split takes off just the line feed, so that is all that is put back; whatever else ends
    // a sentence stays on it.
    for (const QByteArray &line : log.split('\n')) {
        if (line.startsWith("$GPGGA")) {
            gga += line + '\n';
        }
    }
    return gga;
}

// Fixes each minute from 07:50 to 13:10 UTC, moving 0.001° north a minute from 47 N 8 E.
QByteArray steadyTrack()
{
    QByteArray table = "Latitude,Longitude,Timestamp\n";
    const QDateTime start(QDate(2026, 6, 3), QTime(7, 50), Qt::UTC);
    // The end is included, which makes 321 fixes up to 47.320° N. At 0.001° a minute, one second
    // of clock error moves a reading by about 0.0000167°, enough to show in the seven decimals of
    // the KMZ.
    for (int minute = 0; minute <= 320; ++minute) {
        table += QByteArray::number(47 + minute * 0.001, 'f', 7) + ",8.0000000," +
                 start.addSecs(qint64{minute} * 60).toString(Qt::ISODate).toUtf8() + '\n';
    }
    return table;
}

// Readings each 3 minutes from 07:57 to 13:03 UTC, written in +02:00 by a clock that is
// `offsetMs` ahead at 08:00 and gains `gainMs` a reading from there.
QByteArray pxLogOfClock(qint64 offsetMs, qint64 gainMs)
{
    QByteArray log = "# tz=+02:00\ntime,cps\n";
    const QDateTime eight(QDate(2026, 6, 3), QTime(8, 0), Qt::UTC);
    // 103 readings, one of them before the clock's reference point. Reading n is taken at 08:00
    // plus n × 3 minutes by an exact clock: n = -1 is 07:57, n = 100 is 13:00 and n = 101 is
    // 13:03.
    for (int n = -1; n <= 101; ++n) {
        // The interval is stretched by the gain, then the fixed error and the two hours of the
        // zone are added. With a gain of 100 ms, n = 100 shows 15:00:10 where the true local time
        // is 15:00:00, which is the second sync point in driftingClockFollowsSyncPoints.
        const QDateTime shown =
            eight.addMSecs(qint64{n} * (180'000 + gainMs) + offsetMs).addSecs(7200);
        // Milliseconds are written out, since a gain of 100 ms a reading would vanish in whole
        // seconds. The value is n + 1, so the readings run from 0 to 102 and each has a value of
        // its own.
        log += shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() + ',' +
               QByteArray::number(n + 1) + '\n';
    }
    return log;
}

// What is left of a run once its folder is gone: the report and exit code, the KMZ's entries byte
// for byte, and the places of the readings. After a refused run the two lists are empty.
struct ClockRun {
    Run run;
    QVector<ZipEntry> entries;
    QStringList coordinates;
};

// Converts a log from pxLogOfClock against steadyTrack. The scratch folder lasts only as long as
// this call, so the KMZ is read back into the result before the return. If an input cannot be
// written, the converter is not started and the result holds no entries, which the callers' checks
// then notice.
ClockRun convertWithClock(const QByteArray &px, const QStringList &options)
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    ClockRun result;
    if (!writeFile(gps, steadyTrack()) || !writeFile(pxPath, px)) {
        return result;
    }
    result.run = runConverter(options + QStringList{kmz, gps, pxPath});
    const KmzReadBack back = readBack(kmz);
    result.entries = back.entries;
    result.coordinates = back.coordinates;
    return result;
}

} // namespace

// The tests start the converter as a process of its own and judge it by its exit code, its report
// and the files it leaves. Most take a fresh QTemporaryDir, so they do not depend on one another
// or on their order. A slot ending in _data supplies the rows for the slot named before the
// ending. A failed check returns from the test function at once, which is why clean-up is left to
// destructors and scope guards.
class ConverterTest : public QObject {
    Q_OBJECT

private slots:
    void examplesBecomeAKmz();
    void readingsAndOptions_data();
    void readingsAndOptions();
    void failuresLeaveNoTrace_data();
    void failuresLeaveNoTrace();
    void clockSetWrongGetsAHint_data();
    void clockSetWrongGetsAHint();
    void wrongUsage_data();
    void wrongUsage();
    void pastedPathsAndOutputNames_data();
    void pastedPathsAndOutputNames();
    void gpsFormatsListedInHelpAndDocs();
    void versionNamesTheLicences();
    void tableGpsLogSouthAndWest();
    void summerTimeEndsDuringTheSurvey();
    void loneFixIsOnTheMap();
    void ownKmzReadsBackAsGpsLog();
    void oneHugeLineIsNoFix();
    void tenThousandColumns();
    void fullDiskKeepsTheOldKmz_data();
    void fullDiskKeepsTheOldKmz();
    void gisFilesBesideTheKmz();
    void gisFilesReplaceTheOldOnlyAllTogether_data();
    void gisFilesReplaceTheOldOnlyAllTogether();
    void outputThatMustNotBeReplaced_data();
    void outputThatMustNotBeReplaced();
    void interruptedRunsLeaveNothing_data();
    void interruptedRunsLeaveNothing();
    void kmzOpenInAnotherProgram_data();
    void kmzOpenInAnotherProgram();
    void hostileInputs_data();
    void hostileInputs();
    void pathsAreBytes();
    void settingsAndTheirOrder_data();
    void settingsAndTheirOrder();
    void colourScales_data();
    void colourScales();
    void palettes_data();
    void palettes();
    void reservedColumnsKeepTimeAndName();
    void readingTextReadsBackAsWritten();
    void columnsTypedByTheirPlacedValues_data();
    void columnsTypedByTheirPlacedValues();
    void noQtWarningWithoutRuntimeDirectory_data();
    void noQtWarningWithoutRuntimeDirectory();
    void logsAsSpreadsheetsSaveThem_data();
    void logsAsSpreadsheetsSaveThem();
    void driftingClockFollowsSyncPoints();
    void oneSyncPointIsTheOffset();
    void syncPointsRefused_data();
    void syncPointsRefused();
    void surveySummaryHasKnownAnswers_data();
    void surveySummaryHasKnownAnswers();
};

// Runs the example drive with the default options and follows the result inwards: the report, then
// the entries of the zip, the images, the structure of the KML, its styles, and at last single
// readings, which are held against the example logs themselves.
void ConverterTest::examplesBecomeAKmz()
{
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("drive.kmz"));
    const Run run = runConverter({kmz, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                  QStringLiteral(EXAMPLES_DIR "/drive-px.txt")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // The example has a fix each second for half an hour, 30 × 60 = 1,800. The report groups
    // digits with a comma whatever the locale.
    QVERIFY2(run.output.contains(QStringLiteral("GPS log drive-gps.txt: 1,800 fixes")),
             qPrintable(run.output));
    QVERIFY(run.output.contains(QStringLiteral("Matched 360 of 360 readings")));
    QVERIFY(run.output.contains(QStringLiteral("Wrote ") + QDir::toNativeSeparators(kmz)));

    const QVector<ZipEntry> entries = readZip(kmz);
    QStringList names;
    for (const ZipEntry &entry : entries) {
        names.append(entry.name);
    }
    // The order counts as well as the names: the KML comes first, and readBack relies on that when
    // it parses the first entry. The later indexes into entries hold only after this check has
    // passed.
    QCOMPARE(names, (QStringList{"doc.kml", "files/dot-ogr-sym-3.png", "files/legend.png",
                                 "files/summary.png"}));
    QVERIFY(entries[0].deflated);
    // One white dot with a dark rim, which viewers tint to each style's icon colour.
    const QImage dot = QImage::fromData(entries[1].data, "PNG");
    QCOMPARE(dot.pixelColor(dot.rect().center()), QColor(Qt::white));
    // Three pixels below the upper edge, in the middle of the width, lies the rim. A grey value
    // under 128 tells it from the white body that the line above checks at the centre.
    QVERIFY(qGray(dot.pixel(dot.width() / 2, 3)) < 128);
    const QImage legend = QImage::fromData(entries[2].data, "PNG");
    QVERIFY(legend.width() > 50 && legend.height() > 100);

    const KmlDocument kml = parseKml(entries[0].data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    QCOMPARE(kml.name, QStringLiteral("drive-px.txt"));
    QCOMPARE(kml.folderNames, (QStringList{"Summary", "GPS track", "Readings", "Track by value"}));
    QCOMPARE(kml.overlayIcons, QStringList{"files/legend.png"});
    // In the readings' document: at the top, GDAL would make it a layer of its own.
    QCOMPARE(kml.overlayParents, QStringList{"Readings"});
    // The legend states its image's own size, which Marble needs to draw it at all.
    QCOMPARE(kml.overlaySizes,
             QStringList{
                 QStringLiteral("%1 %2 pixels pixels").arg(legend.width()).arg(legend.height())});
    // One part with all 1,800 positions: the drive has no gap, so the line is not broken, and no
    // lone fix is drawn. The coordinates of a part are separated by single blanks, which is what
    // the split counts.
    QCOMPARE(kml.trackParts.size(), 1);
    QCOMPARE(kml.trackParts[0].split(QLatin1Char(' ')).size(), 1800);
    QCOMPARE(kml.trackStyles, QStringList{"#track"});
    QCOMPARE(kml.readings.size(), 360);
    // The schema's order: the document's name and styles, then its features, none of them
    // outside a folder.
    QCOMPARE(kml.documentChildOrder.mid(0, 2), (QStringList{"name", "open"}));
    // Counted from the end, because the number of styles before the folders is not the point here.
    // The four features are the same ones as in folderNames, with the readings as a document among
    // the folders.
    QCOMPARE(kml.documentChildOrder.mid(kml.documentChildOrder.size() - 5),
             (QStringList{"Style", "Folder", "Folder", "Document", "Folder"}));
    // The readings' own styles are in their document, where Marble looks for them.
    QStringList readingsHead{QStringLiteral("name")};
    // Ten styles: one for each of the nine default bands, and one for readings without a value.
    for (int style = 0; style < 10; ++style) {
        readingsHead.append(QStringLiteral("Style"));
    }
    readingsHead << QStringLiteral("Schema") << QStringLiteral("ScreenOverlay")
                 << QStringLiteral("Placemark");
    QCOMPARE(kml.readingsChildOrder.mid(0, readingsHead.size()), readingsHead);
    QCOMPARE(kml.styleParents.value(QStringLiteral("band-0")), QStringLiteral("Readings"));
    QCOMPARE(kml.styleParents.value(QStringLiteral("no-value")), QStringLiteral("Readings"));
    // The track's styles have no parent of their own, which means that they stand at the top of
    // the document, beside the folders that use them.
    QCOMPARE(kml.styleParents.value(QStringLiteral("track")), QString());
    QCOMPARE(kml.styleParents.value(QStringLiteral("lone-fix")), QString());
    // Typed values: the channels' numbers as numbers, the time as text.
    QCOMPARE(kml.schemaIds, QStringList{"r"});
    QCOMPARE(kml.schemaFields,
             (QStringList{"time string", "signal_mV double", "temperature_C double"}));
    QCOMPARE(kml.styleIds.size(), 12); // track, lone fixes, nine bands, no value
    // The colours are the icon colours: viridis from dark purple to yellow, grey for no value,
    // the track's colour for lone fixes. The line has no icon, which Marble draws halfway.
    QCOMPARE(kmlColor(kml.styleIconColors.value(QStringLiteral("band-0"))), QColor(0x440154));
    QCOMPARE(kmlColor(kml.styleIconColors.value(QStringLiteral("band-8"))), QColor(0xfde725));
    QCOMPARE(kmlColor(kml.styleIconColors.value(QStringLiteral("no-value"))), QColor(0x9e9e9e));
    QCOMPARE(kmlColor(kml.styleIconColors.value(QStringLiteral("lone-fix"))), QColor(0xd66b2e));
    QVERIFY(!kml.styleIcons.contains(QStringLiteral("track")));
    // The line's style is left out of the icon check only; the hidden label is asked of all twelve
    // styles.
    for (const QString &id : kml.styleIds) {
        if (id != QLatin1String("track")) {
            QCOMPARE(kml.styleIcons.value(id), QStringLiteral("files/dot-ogr-sym-3.png"));
        }
        // Labels hidden by transparent black as well, the one colour Marble draws no label in.
        QCOMPARE(kml.styleLabelColors.value(id), QStringLiteral("00000000"));
    }

    // Collects the styles in use. The example's values spread over the whole scale, so at the end
    // each of the nine bands must have been used, and no reading may have been drawn grey: that
    // would make a tenth style.
    QSet<QString> bandsUsed;
    for (const KmlPlacemark &reading : kml.readings) {
        QCOMPARE(reading.childOrder,
                 (QStringList{"name", "TimeStamp", "styleUrl", "ExtendedData", "Point"}));
        // "#r" leads to the schema whose id was checked above; the typed fields of a reading mean
        // nothing to a viewer if the two differ.
        QCOMPARE(reading.schemaUrls, QStringList{"#r"});
        // mid(1) drops the "#" from the style's address to get the id under which the maps of
        // styles are keyed. As each reading is checked through its own style, every style in use
        // is known to bear a complete balloon.
        QVERIFY(balloonShowsNameAndFields(kml.styleBalloons.value(reading.styleUrl.mid(1)),
                                          {"time", "signal_mV", "temperature_C"}));
        QVERIFY2(kml.styleIds.contains(reading.styleUrl.mid(1)), qPrintable(reading.styleUrl));
        bandsUsed.insert(reading.styleUrl);
        // QMap sorts its keys, so the time comes last here although it is the first column of the
        // log; the order in the file is what schemaFields checked.
        QCOMPARE(reading.data.keys(), (QStringList{"signal_mV", "temperature_C", "time"}));
    }
    QCOMPARE(bandsUsed.size(), 9);

    // The PX times are local (+02:00); each falls on a whole-second fix of the drive.
    const KmlPlacemark &second = kml.readings[1];
    QCOMPARE(second.when, QStringLiteral("2026-06-03T08:00:05Z"));
    QCOMPARE(second.data.value(QStringLiteral("time")), QStringLiteral("2026-06-03 10:00:05"));
    // The reading's local 10:00:05 is 08:00:05 UTC, and the expected place is computed from the
    // NMEA text for that second. No interpolation comes in, so the texts must agree to the last
    // digit.
    QCOMPARE(second.coordinates.section(QLatin1Char(','), 0, 1), exampleFixAt("080005"));
    // 360 readings, 5 s apart, end 359 × 5 = 1,795 s after the first, at 08:29:55 UTC.
    QCOMPARE(kml.readings.last().coordinates.section(QLatin1Char(','), 0, 1),
             exampleFixAt("082955"));
    const QByteArray px = readFile(QStringLiteral(EXAMPLES_DIR "/drive-px.txt"));
    // The value has to follow the time in the log exactly as the KMZ shows it, so a number that
    // was parsed and written again in another form would be noticed.
    QVERIFY(px.contains("2026-06-03 10:00:05," +
                        second.data.value(QStringLiteral("signal_mV")).toUtf8() + ","));
}

// Every fix the report counts is on the map: one between two gaps is drawn as a dot, a placemark
// of its own with an icon, while the lines' style has none.
void ConverterTest::loneFixIsOnTheMap()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    // Two parts, 10:00:00 to 10:00:29 and 10:10:30 to 10:10:59, and a fix at 10:05:00 that comes
    // last in the file though it lies between them. It is 271 s after the one part and 331 s or so
    // before the other, both more than the gap of 120 s that is bridged by default.
    QVERIFY(writeFile(gps, nmeaLog(30, 600) +
                               nmeaLine("GPRMC,100500,A,4710.0000,N,00810.0000,E,,,030626,,,A")));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // The reading lies on the first part; it is there because a run without a placed reading
    // fails.
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    const Run run = runConverter({kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("61 fixes")), qPrintable(run.output));
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries[0].data);
    // The two lines come first and the dot after them, whatever their times. The dot stands at 47
    // + 10 / 60 = 47.1666667 and 8 + 10 / 60 = 8.1666667, and has no altitude because its only
    // sentence is an RMC.
    QCOMPARE(kml.trackParts.size(), 3);
    QCOMPARE(kml.trackParts[0].split(QLatin1Char(' ')).size(), 30);
    QCOMPARE(kml.trackParts[1].split(QLatin1Char(' ')).size(), 30);
    QCOMPARE(kml.trackParts[2], QStringLiteral("8.1666667,47.1666667"));
    // Two placemarks for three parts: both lines belong to one, under a single style, while the
    // dot is a placemark with a style that has an icon.
    QCOMPARE(kml.trackStyles, (QStringList{"#track", "#lone-fix"}));
    QVERIFY(!kml.styleIcons.contains(QStringLiteral("track")));
    QCOMPARE(kml.styleIcons.value(QStringLiteral("lone-fix")),
             QStringLiteral("files/dot-ogr-sym-3.png"));
    QVERIFY(entries[0].data.contains("<name>Lone fix 2026-06-03 10:05:00 UTC</name>"));
}

// A survey in Zurich's local time from 01:30 to 03:20 on the night summer time ends (at 03:00
// the clocks go back to 02:00): the readings through the repeated hour, before and after the
// change, each fall on the track where their own offset puts them. The GPS log has a fix a
// minute from 23:00 UTC, each 0.0001° north of the one before.
void ConverterTest::summerTimeEndsDuringTheSurvey()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    const QDateTime start(QDate(2026, 10, 24), QTime(23, 0), Qt::UTC);
    QByteArray fixes = "time,lat,lon\n";
    // 240 minutes, from 23:00 to 03:00 UTC. Minute m lies at 47 + m × 0.0001, so a latitude can be
    // read back as a time: 47.0130 is minute 130, which is 01:10 UTC.
    for (qint64 minute = 0; minute <= 240; ++minute) {
        fixes += start.addSecs(minute * 60).toString(Qt::ISODate).toLatin1() + ',' +
                 QByteArray::number(47 + double(minute) * 1e-4, 'f', 4) + ",8\n";
    }
    QVERIFY(writeFile(gps, fixes));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // Only the step back from 02:40 to 02:10 tells that the clocks have changed. The 02:40 before
    // it is still at +02:00, so 00:40 UTC and 47.0100; the 02:10 after it is at +01:00, so 01:10
    // UTC and 47.0130. Read with the first offset throughout, the fourth reading would fall an
    // hour too early.
    QVERIFY(writeFile(px, "# tz=Europe/Zurich\ntime,cps\n2026-10-25 01:30:00,1\n"
                          "2026-10-25 02:00:00,2\n2026-10-25 02:40:00,3\n2026-10-25 02:10:00,4\n"
                          "2026-10-25 02:50:00,5\n2026-10-25 03:20:00,6\n"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));

    const Run run = runConverter({kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Matched 6 of 6 readings")),
             qPrintable(run.output));
    // 23:30, 00:00, 00:40, 01:10, 01:50 and 02:20 UTC.
    QCOMPARE(readBack(kmz).coordinates,
             (QStringList{"8.0000000,47.0030000", "8.0000000,47.0060000", "8.0000000,47.0100000",
                          "8.0000000,47.0130000", "8.0000000,47.0170000", "8.0000000,47.0200000"}));
}

// A KMZ this converter wrote, given as the GPS log: its readings become the fixes.
void ConverterTest::ownKmzReadsBackAsGpsLog()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("drive.kmz"));
    const QString px = QStringLiteral(EXAMPLES_DIR "/drive-px.txt");
    // Not const, as the same variable takes the second run, whose GPS log is the file this one
    // writes.
    Run run = runConverter({first, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"), px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString second = dir.filePath(QStringLiteral("again.kmz"));
    run = runConverter({second, first, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("drive.kmz (KMZ)")), qPrintable(run.output));
    // 360 fixes and not 1,800: the readings with their times are taken, not the line of the track,
    // which has positions alone. The span is therefore that of the readings too, and ends at
    // 08:29:55.
    QVERIFY2(run.output.contains(QStringLiteral("GPS log drive.kmz: 360 fixes from 2026-06-03 "
                                                "08:00:00 UTC to 2026-06-03 08:29:55 UTC")),
             qPrintable(run.output));
    // Each reading now finds the fix that was made from itself, so none is lost, and the last one
    // comes out at the same place as in the first KMZ.
    QVERIFY2(run.output.contains(QStringLiteral("Matched 360 of 360 readings")),
             qPrintable(run.output));
    const KmlDocument kml = parseKml(readZip(second).value(0).data);
    QCOMPARE(kml.readings.size(), 360);
    QCOMPARE(kml.readings.last().coordinates.section(QLatin1Char(','), 0, 1),
             exampleFixAt("082955"));
}

// A GPS log from 10:00:00 to 10:00:29 and 10:05:30 to 10:05:59 (a gap of 5 minutes).
void ConverterTest::readingsAndOptions_data()
{
    // A row gives the PX log, the options, and what must come out for the placed readings in
    // order: their positions and their styles. The message is one part of the report and not the
    // whole. Position and time are tied together: a reading n seconds after 10:00:00 in the first
    // part lies at 47 + n × 0.0001.
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("coordinates"); // of the placed readings, "lon,lat"
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QString>("message");

    const QByteArray rows = "2026-06-03T09:59:40Z,1\n"  // before the track
                            "2026-06-03T09:59:55Z,2\n"  // within 10 s before it
                            "2026-06-03T10:00:10Z,3\n"  // on a fix
                            "2026-06-03T10:02:00Z,4\n"  // in the gap
                            "2026-06-03T10:06:05Z,5\n"  // within 10 s after the end
                            "2026-06-03T10:06:30Z,6\n"; // after the track
    // 09:59:55 takes the place of the first fix, and 10:06:05 that of the last, second 59, at
    // 47.0059. The scale covers the placed values 2, 3 and 5 only: nine bands of a third each, so
    // 2 is in band 0, 3 starts band 3, and 5, the upper end, belongs to the last band.
    QTest::newRow("placing around gaps and ends")
        << QByteArray("time,cps\n" + rows) << QStringList{}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0010000", "8.0000000,47.0059000"}
        << QStringList{"#band-0", "#band-3", "#band-8"}
        << "Matched 3 of 6 readings to positions; not placed: 1 before the track, 1 after the "
           "track, 1 in gaps of the track";
    // 10:02:00 is 91 s into the 301 s between the two parts, whose ends lie at 47.0029 and
    // 47.0030: 47.0029 + 0.0001 × 91 / 301 = 47.0029302. The readings 20 s before and 31 s after
    // the track take its end positions, within the 40 s allowed.
    QTest::newRow("wider limits place everything in reach")
        << QByteArray("time,cps\n" + rows) << QStringList{"--max-gap=600", "--max-outside=40"}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0000000", "8.0000000,47.0010000",
                       "8.0000000,47.0029302", "8.0000000,47.0059000", "8.0000000,47.0059000"}
        << QStringList{"#band-0", "#band-1", "#band-3", "#band-5", "#band-7", "#band-8"}
        << "Matched 6 of 6 readings";
    // 12:00:00 at +02:00 is 10:00:00 UTC, and the offset of 20 s moves it to 47.0020. A single
    // value has no spread, so it lands in the middle one of the nine bands, band 4.
    QTest::newRow("time offset and zone from the log")
        << QByteArray("# tz=+02:00\ntime,cps\n2026-06-03 12:00:00,7\n")
        << QStringList{"--time-offset=20"} << QStringList{"8.0000000,47.0020000"}
        << QStringList{"#band-4"} << "Matched 1 of 1";
    // One digit and no minutes are enough for a zone: +2 is read as +02:00.
    QTest::newRow("zone of one-digit hours from the log")
        << QByteArray("# tz=+2\ntime,cps\n2026-06-03 12:00:10,7\n") << QStringList{}
        << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"} << "Matched 1 of 1";
    QTest::newRow("named zone from the log, in its summer time")
        << QByteArray("# tz=Europe/Zurich\ntime,cps\n2026-06-03 12:00:10,7\n") << QStringList{}
        << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"} << "Matched 1 of 1";
    // New York is four hours behind UTC in June, so 06:00:10 is 10:00:10 UTC. The report says
    // where the zone was set, which is how a user finds the setting to change.
    QTest::newRow("named zone option")
        << QByteArray("time,cps\n2026-06-03 06:00:10,7\n")
        << QStringList{"--data-tz=America/New_York"} << QStringList{"8.0000000,47.0010000"}
        << QStringList{"#band-4"} << "data zone America/New_York (command line)";
    // At +01:00 the reading is at 10:00:03 UTC, on the track. Had the log's own +02:00 been used,
    // it would be at 09:00:03, an hour too early, and the run would fail.
    QTest::newRow("zone option wins over the log's")
        << QByteArray("# tz=+02:00\ntime,cps\n2026-06-03 11:00:03,7\n")
        << QStringList{"--data-tz=+01:00"} << QStringList{"8.0000000,47.0003000"}
        << QStringList{"#band-4"} << "Matched 1 of 1";
    // With semicolons between the fields a comma can be a decimal comma, so "1,5" is one value.
    // Half a second lies half-way between two fixes, at 47.00005. The reading without a value is
    // placed all the same, and drawn grey.
    QTest::newRow("interpolated half-way, readings without a value grey")
        << QByteArray("time;cps;note\n2026-06-03T10:00:00.5Z;1,5;a\n2026-06-03T10:00:01Z;;b\n")
        << QStringList{} << QStringList{"8.0000000,47.0000500", "8.0000000,47.0001000"}
        << QStringList{"#band-4", "#no-value"} << "Colouring the readings by \"cps\"";
    // The name is matched without regard to case. The first column would give itself away: its two
    // values are equal, so both readings would share a band and not take the two ends.
    QTest::newRow("chosen channel")
        << QByteArray("time,cps,dose\n2026-06-03T10:00:00Z,1,10\n2026-06-03T10:00:01Z,1,20\n")
        << QStringList{"--channel=DOSE"}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000"}
        << QStringList{"#band-0", "#band-8"} << "Colouring the readings by \"dose\"";
    // Without a column of numbers the readings are still worth placing, so the run succeeds and
    // draws them grey.
    QTest::newRow("no numeric channel")
        << QByteArray("time,note\n2026-06-03T10:00:00Z,start\n") << QStringList{}
        << QStringList{"8.0000000,47.0000000"} << QStringList{"#no-value"} << "drawn grey";
    // Ten seconds more would carry the first reading into the year 10000, so its line is skipped
    // and named. The second reading is not affected: 09:59:55 becomes 10:00:05.
    QTest::newRow("time offset past year 9999 skipped")
        << QByteArray("time,cps\n9999-12-31T23:59:55Z,1\n2026-06-03T09:59:55Z,2\n")
        << QStringList{"--time-offset=10"} << QStringList{"8.0000000,47.0005000"}
        << QStringList{"#band-4"}
        << "px.txt:2: time outside the years 1 to 9999 with the time offset";
    // Instruments and spreadsheets write such marks for a value they lack; a number too small
    // for a double is 0.
    QTest::newRow("missing values among numbers grey, the others coloured")
        << QByteArray("time,cps\n2026-06-03T10:00:00Z,1\n2026-06-03T10:00:01Z,NaN\n"
                      "2026-06-03T10:00:02Z,n/a\n2026-06-03T10:00:03Z,-\n"
                      "2026-06-03T10:00:04Z,1e-400\n2026-06-03T10:00:05Z,-inf\n"
                      "2026-06-03T10:00:06Z,5\n2026-06-03T10:00:07Z,NA\n")
        << QStringList{}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000", "8.0000000,47.0002000",
                       "8.0000000,47.0003000", "8.0000000,47.0004000", "8.0000000,47.0005000",
                       "8.0000000,47.0006000", "8.0000000,47.0007000"}
        << QStringList{"#band-1", "#no-value", "#no-value", "#no-value",
                       "#band-0", "#no-value", "#band-8",   "#no-value"}
        << "5 placed readings of \"cps\" have no value";
    // A column needs at least one number to be a channel. "NaN", "NA" and "-" mark missing values
    // and do not count, so the first two columns are passed over and the third is chosen.
    QTest::newRow("words and marks alone are no channel")
        << QByteArray("time,level,gap,cps\n2026-06-03T10:00:00Z,low,NA,3\n"
                      "2026-06-03T10:00:01Z,NaN,-,4\n")
        << QStringList{} << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000"}
        << QStringList{"#band-0", "#band-8"} << "Colouring the readings by \"cps\"";
    // "15,5": a decimal comma, or a stray field; either way no field is sure of its column. A
    // row that ends with the delimiter has no field more.
    QTest::newRow("more fields than the header skipped")
        << QByteArray("time,cps,dose\n2026-06-03T10:00:00Z,1,10\n2026-06-03T10:00:01Z,2,20\n"
                      "2026-06-03T10:00:02Z,3,30\n2026-06-03T10:00:03Z,4,40\n"
                      "2026-06-03T10:00:04Z,5,50\n2026-06-03T10:00:05Z,15,5,20\n"
                      "2026-06-03T10:00:06Z,6,60,,\n")
        << QStringList{}
        << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000", "8.0000000,47.0002000",
                       "8.0000000,47.0003000", "8.0000000,47.0004000", "8.0000000,47.0006000"}
        << QStringList{"#band-0", "#band-1", "#band-3", "#band-5", "#band-7", "#band-8"}
        << "1 line skipped: 1 more fields than the header\n    px.txt:7: more fields than the "
           "header";
    QTest::newRow("more fields than the header among the first rows")
        << QByteArray("time,cps,dose\n2026-06-03T10:00:00Z,1,10\n2026-06-03T10:00:01Z,15,5,20\n"
                      "2026-06-03T10:00:02Z,3,30\n")
        << QStringList{} << QStringList{"8.0000000,47.0000000", "8.0000000,47.0002000"}
        << QStringList{"#band-0", "#band-8"}
        << "1 line skipped: 1 more fields than the header\n    px.txt:3: more fields than the "
           "header";
    // The empty field after the last comma is no field too many, though the header has none to
    // match it. If it were, no reading would be left.
    QTest::newRow("every row ends with the delimiter")
        << QByteArray("time,cps\n2026-06-03T10:00:00Z,1,\n2026-06-03T10:00:01Z,2,\n")
        << QStringList{} << QStringList{"8.0000000,47.0000000", "8.0000000,47.0001000"}
        << QStringList{"#band-0", "#band-8"} << "Colouring the readings by \"cps\"";
    // The line is counted under its cause and then named with file and line; the run goes on with
    // the readings that can be read.
    QTest::newRow("unreadable times skipped and shown")
        << QByteArray("time,cps\nsoon,1\n2026-06-03T10:00:00Z,2\n") << QStringList{}
        << QStringList{"8.0000000,47.0000000"} << QStringList{"#band-4"}
        << "1 line skipped: 1 time not understood\n    px.txt:2: time not understood";
    // A date with dots is read day first, so 13 would have to be the month, and there is none.
    QTest::newRow("unreadable time quoted")
        << QByteArray("time,cps\n03.13.2026 10:00:00,1\n2026-06-03T10:00:00Z,2\n") << QStringList{}
        << QStringList{"8.0000000,47.0000000"} << QStringList{"#band-4"}
        << "px.txt:2: time not understood: \"03.13.2026 10:00:00\"";
    // Of the 60 characters 39 are shown and then an ellipsis, 40 in all, so that a damaged line
    // cannot flood the report.
    QTest::newRow("long unreadable time cut short")
        << QByteArray("time,cps\n" + QByteArray(60, 'x') + ",1\n2026-06-03T10:00:00Z,2\n")
        << QStringList{} << QStringList{"8.0000000,47.0000000"} << QStringList{"#band-4"}
        << QStringLiteral("px.txt:2: time not understood: \"%1\u2026\"\n")
               .arg(QString(39, QLatin1Char('x')));
    // The comma serves as the decimal sign in the seconds too: 10:00:20,5 is half-way between
    // second 20 and 21, at 47.00205.
    QTest::newRow("German locale: dotted dates, decimal commas")
        << QByteArray("Zeit;cps\n03.06.2026 10:00:10;3,5\n03.06.2026 10:00:20,5;4,5\n")
        << QStringList{} << QStringList{"8.0000000,47.0010000", "8.0000000,47.0020500"}
        << QStringList{"#band-0", "#band-8"} << "Matched 2 of 2 readings";
    // "6/3/2026" could be either of two days, so the order is given. Months and days may have one
    // digit or two, and AM and PM are understood.
    QTest::newRow("US locale: month first, 12-hour times")
        << QByteArray("time,cps\n6/3/2026 10:00:10 AM,1\n06/03/2026 10:00:20.5 AM,2\n")
        << QStringList{"--date-order=mdy"}
        << QStringList{"8.0000000,47.0010000", "8.0000000,47.0020500"}
        << QStringList{"#band-0", "#band-8"} << "Matched 2 of 2 readings";
    // The same directive that the command line knows as an option, here in a comment line at the
    // top of the log; the report names that line as the source.
    QTest::newRow("dates either way round, the order from the PX log")
        << QByteArray("# date-order=dmy\ntime,cps\n03/06/2026 10:00:10,1\n") << QStringList{}
        << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"}
        << "date order dmy (PX log line 1)";
    // The first date fits both orders, and only the second row, whose 13 can be no month, settles
    // it. The order then holds for the whole column, the first row included, so the log must be
    // looked through before its first date is read.
    QTest::newRow("a later day above 12 tells the order")
        << QByteArray("time,cps\n03-06-2026 10:00:10,1\n13-06-2026 10:00:00,2\n") << QStringList{}
        << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"}
        << "Dates of the PX log read day first (dmy), as \"13-06-2026 10:00:00\" shows";
    // Here the 13 stands second, so the month comes first. The row with "soon" must not end the
    // search for such a date. The reading that settled the order lies ten days after the track,
    // which is why just one of two is placed.
    QTest::newRow("a day above 12 tells month first, after an unreadable time")
        << QByteArray("time,cps\nsoon,1\n06/03/2026 10:00:10,1\n06/13/2026 10:00:00,2\n")
        << QStringList{} << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"}
        << "Matched 1 of 2 readings to positions; not placed: 1 after the track";
    // The PX log has no date at all, so it borrows the one from the GPS log; the two logs
    // therefore cannot be read independently.
    QTest::newRow("time of day alone: the day of the first fix")
        << QByteArray("time,cps\n10:00:10,1\n10:00:20.5,2\n") << QStringList{}
        << QStringList{"8.0000000,47.0010000", "8.0000000,47.0020500"}
        << QStringList{"#band-0", "#band-8"}
        << "from 2026-06-03 10:00:10 UTC to 2026-06-03 10:00:20.500 UTC";
    QTest::newRow("time of day alone: the day of date=")
        << QByteArray("time,cps\n10:00:10,1\n") << QStringList{"--date=2026-06-03"}
        << QStringList{"8.0000000,47.0010000"} << QStringList{"#band-4"} << "Matched 1 of 1";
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
    // The break between the two parts lasts 301 s. A gap limit of 600 s bridges it and leaves one
    // line, while with any other row's options the line is drawn in two parts.
    QCOMPARE(kml.trackParts.size(), options.contains(QStringLiteral("--max-gap=600")) ? 1 : 2);
    QStringList gotCoordinates;
    QStringList gotStyles;
    for (const KmlPlacemark &reading : kml.readings) {
        gotCoordinates.append(reading.coordinates.section(QLatin1Char(','), 0, 1));
        gotStyles.append(reading.styleUrl);
    }
    // Lists are compared whole, so a reading placed too many or one out of order fails the row
    // just as a wrong position does.
    QCOMPARE(gotCoordinates, coordinates);
    QCOMPARE(gotStyles, styles);
}

// In each row one thing is wrong and the rest would do, so that the error can come only from the
// cause the row is named for. The texts may hold <gps>, <px> and <kmz>, which the test replaces by
// the paths of its scratch folder. A row is compared with a part of the message, often its
// beginning or the advice at its end.
void ConverterTest::failuresLeaveNoTrace_data()
{
    QTest::addColumn<QString>("kmz"); // relative to a scratch folder
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("px");
    QTest::addColumn<QByteArray>("gpsContent"); // written unless gps names a folder or is missing
    QTest::addColumn<QByteArray>("pxContent");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    const QByteArray gps = nmeaLog(30);
    // This reading lies on the sixth fix of the log above, so the pair would convert without
    // error.
    const QByteArray px = "time,cps\n2026-06-03T10:00:05Z,1\n";
    QTest::newRow("missing GPS log")
        << "out.kmz"
        << "missing.txt"
        << "px.txt" << QByteArray() << px << QStringList{} << "Error: The GPS log ";
    // A folder can be opened on some systems and fails only on reading, so the error has to name
    // what it is.
    QTest::newRow("GPS log is a folder")
        << "out.kmz"
        << "folder"
        << "px.txt" << QByteArray() << px << QStringList{} << "is a folder, not a file";
    QTest::newRow("empty PX log") << "out.kmz"
                                  << "gps.txt"
                                  << "px.txt" << gps << QByteArray() << QStringList{}
                                  << "Error: The PX log ";
    // A text log holds no NUL bytes. The message must speak of the file's kind and not of 4,096
    // unreadable characters.
    QTest::newRow("NUL bytes") << "out.kmz"
                               << "gps.txt"
                               << "px.txt" << QByteArray(4096, '\0') << px << QStringList{}
                               << "is not a text log";
    // A UTF-16 byte order mark is no text when NUL characters follow it.
    QTest::newRow("NUL bytes after a UTF-16 byte order mark")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << QByteArray("\xFF\xFE").append(QByteArray(4096, '\0')) << px << QStringList{}
        << "is not a text log";
    // The length is given explicitly, because a QByteArray made from the literal alone would end
    // at its first NUL.
    QTest::newRow("binary junk") << "out.kmz"
                                 << "gps.txt"
                                 << "px.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << px << QStringList{} << "is not a text log";
    QTest::newRow("KMZ that is no zip") << "out.kmz"
                                        << "gps.kmz"
                                        << "px.txt" << QByteArray("PK\x03\x04\0\0 broken", 12) << px
                                        << QStringList{} << "cannot be read as one";
    // The end tag does not match the open element, so the XML breaks off before there is any fix
    // to go on with. A damaged log with fixes before the damage is a different case.
    QTest::newRow("GPX damaged before its first fix")
        << "out.kmz"
        << "gps.gpx"
        << "px.txt" << QByteArray(R"(<gpx><trk><trkseg><trkpt lat="1" lon="2"></trk>)") << px
        << QStringList{} << "is damaged (";
    QTest::newRow("truncated NMEA, no valid fix")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << QByteArray("$GPRMC,100000,A,4700.00") << px << QStringList{}
        << "holds no valid fix";
    // GGA sentences carry a time of day without a date. The error therefore names the option that
    // supplies one, instead of saying that the log has no fix.
    QTest::newRow("NMEA without a date")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << nmeaLine("GPGGA,100000,4700.0000,N,00800.0000,E,1,08,0.9,400.0,M,,M,,") << px
        << QStringList{} << "--date=YYYY-MM-DD";
    QTest::newRow("PX log of comments only")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("# nothing\n") << QStringList{} << "no header line";
    QTest::newRow("PX times unreadable") << "out.kmz"
                                         << "gps.txt"
                                         << "px.txt" << gps << QByteArray("when,cps\nnoon,1\n")
                                         << QStringList{} << "no reading whose time";
    // The log states no zone, so the message offers both remedies: an offset for clocks that
    // differ, and a zone line for times that are local. It gives both time spans, from which the
    // user can see the difference of two hours.
    QTest::newRow("no reading on the track")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n2026-06-03T12:00:00Z,1\n") << QStringList{}
        << "The readings run from 2026-06-03 12:00:00 UTC to 2026-06-03 12:00:00 UTC, the track "
           "from 2026-06-03 10:00:00 UTC to 2026-06-03 10:00:29 UTC. If the clocks differ, shift "
           "the readings with --time-offset=SECONDS (or a line \"# time-offset=SECONDS\" at the "
           "top of the PX log, or time-offset=SECONDS in the settings file PendrixToKMZ.ini); if "
           "the PX log's times are local, give its zone in a first line such as \"# tz=+02:00\".";
    // 3 and 6 are both possible as a month, and no later row settles it, so the converter asks
    // rather than picks one. The message names all three places where the order can be set.
    QTest::newRow("dates either way round without an order")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n03/06/2026 10:00:05,1\n03/06/2026 10:00:06,2\n")
        << QStringList{}
        << "The dates of the PX log in column \"time\" can be read day first or month first: "
           "none of their days is above 12 (the first is \"03/06/2026 10:00:05\"). Give their "
           "order with --date-order=dmy|mdy|ymd (or a line \"# date-order=dmy|mdy|ymd\" at the "
           "top of the PX log, or date-order=dmy|mdy|ymd in the settings file PendrixToKMZ.ini).";
    // "soon" is no date and is passed over; the date quoted as the first is the first that could
    // be read both ways.
    QTest::newRow("dates either way round after an unreadable time")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\nsoon,1\n03-06-2026 10:00:05,1\n")
        << QStringList{}
        << "(the first is \"03-06-2026 10:00:05\"). Give their order with --date-order=";
    // The date given for times without one applies to the PX log as well. It is a day after the
    // track here, so the run gets as far as placing and fails there.
    QTest::newRow("time of day alone on another day than the track")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n10:00:05,1\n")
        << QStringList{"--date=2026-06-04"} << "The readings run from 2026-06-04 10:00:05 UTC";
    // 10:00:05 in Zurich's summer time is 08:00:05 UTC, two hours before the track. As the log
    // names a zone, the message questions that zone, with its source, and does not suggest adding
    // one.
    QTest::newRow("no reading on the track, in the log's own zone")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("# tz=Europe/Zurich\ntime,cps\n2026-06-03 10:00:05,1\n")
        << QStringList{}
        << "The readings run from 2026-06-03 08:00:05 UTC to 2026-06-03 08:00:05 UTC, the track "
           "from 2026-06-03 10:00:00 UTC to 2026-06-03 10:00:29 UTC. If the clocks differ, shift "
           "the readings with --time-offset=SECONDS (or a line \"# time-offset=SECONDS\" at the "
           "top of the PX log, or time-offset=SECONDS in the settings file PendrixToKMZ.ini); the "
           "PX log's times without a zone were read in Europe/Zurich (its own \"# tz=\" line): if "
           "they were logged in another zone, correct it.";
    // The option has precedence over the log's line, so the message must blame the option:
    // 10:00:05 at -05:00 is 15:00:05 UTC. Pointing at the unused line would send the user to the
    // wrong place.
    QTest::newRow("no reading on the track, in the zone option")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("# tz=+02:00\ntime,cps\n2026-06-03 10:00:05,1\n")
        << QStringList{"--data-tz=-05:00"}
        << "the PX log's times without a zone were read in -05:00 (command line): if they were "
           "logged in another zone, correct it.";
    QTest::newRow("zone abbreviation in the PX log")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("# tz=CEST\ntime,cps\n2026-06-03 12:00:05,1\n")
        << QStringList{}
        << "sets tz to \"CEST\", but tz takes an offset such as +02:00, +0200, +02 or -05:30, "
           "UTC, or a zone name such as Europe/Zurich (not an abbreviation such as CEST, which "
           "stands for different zones in different places). Correct the line or remove it.";
    QTest::newRow("unreadable zone line of the PX log, named by its line")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps
        << QByteArray(
               "# serial=7\n# tz=+02:00\n# tz=Zurich time\ntime,cps\n2026-06-03 12:00:05,1\n")
        << QStringList{"--data-tz=+02:00"} << "Error: Line 3 of the PX log ";
    // Offsets have a limit, and a table GPS log is checked for its zone line just as a PX log is.
    // The colon in place of the equals sign is understood, or the line would be an ordinary
    // comment.
    QTest::newRow("unreadable zone line of a table GPS log")
        << "out.kmz"
        << "gps.csv"
        << "px.txt" << QByteArray("# tz: +25:00\ntime,lat,lon\n2026-06-03 10:00:00,47,8\n") << px
        << QStringList{} << "Error: Line 1 of the GPS log ";
    // The message lists the columns that could be chosen, and says where the wrong name came from.
    QTest::newRow("unknown channel")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << gps << QByteArray("time,cps\n2026-06-03T10:00:05Z,1\n")
        << QStringList{"--channel=dose"}
        << "no numeric column \"dose\" for the channel (command line). Its numeric columns are: "
           "cps. Choose one with --channel=NAME (or a line \"# channel=NAME\" at the top of the "
           "PX log, or channel=NAME in the settings file PendrixToKMZ.ini).";
    // The folder is not created on the user's behalf.
    QTest::newRow("KMZ in a folder that does not exist")
        << "nowhere/out.kmz"
        << "gps.txt"
        << "px.txt" << gps << px << QStringList{} << "its folder does not exist";
    QTest::newRow("KMZ path is a folder")
        << "folder"
        << "gps.txt"
        << "px.txt" << gps << px << QStringList{} << "it is a folder";
    // Caught before anything is written, because the finished KMZ replaces the file at its path,
    // and the log would be lost.
    QTest::newRow("KMZ path is the PX log")
        << "px.txt"
        << "gps.txt"
        << "px.txt" << gps << px << QStringList{} << "is one of the input logs";
    QTest::newRow("no KMZ path") << ""
                                 << "gps.txt"
                                 << "px.txt" << gps << px << QStringList{} << "No KMZ file";

    // Logs in the wrong fields, told by their first bytes before either is read.
    const QByteArray gpxTrack = R"(<?xml version="1.0"?><gpx version="1.1"><trk><trkseg>)"
                                R"(<trkpt lat="47" lon="8"><time>2026-06-03T10:00:00Z</time>)"
                                R"(</trkpt></trkseg></trk></gpx>)";
    // A table with latitude and longitude columns counts as a GPS log, one with times and values
    // alone as a PX log; the rows below play the two against each other.
    const QByteArray positions = "time,lat,lon\n2026-06-03T10:00:00Z,47,8\n";
    const QByteArray ubx("\xB5\x62\x01\x07\x00\x00\x08\x19", 8); // one empty frame
    // The beginning that several rows share. Each goes on with the format found in the PX field,
    // so the row also checks that the format was recognised from its content.
    const QString swapped = "Error: The two fields look swapped: the PX log ";
    // The contents are exchanged, not the names: the file called gps.txt holds the readings. The
    // run would otherwise end in an error about a missing fix or header, which says nothing of the
    // real mistake.
    QTest::newRow("swapped: NMEA in the PX field, a PX log in the GPS field")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << px << gps << QStringList{}
        << swapped + "<px> is a GPS log (NMEA 0183), and the GPS log <gps> looks like a PX log. "
                     "Put the receiver's GPS log in the GPS field and the PX log of readings in "
                     "the PX field.";
    QTest::newRow("swapped: GPX in the PX field")
        << "out.kmz"
        << "gps.txt"
        << "px.gpx" << px << gpxTrack << QStringList{} << swapped + "<px> is a GPS log (GPX 1.1)";
    QTest::newRow("swapped: KML in the PX field")
        << "out.kmz"
        << "gps.txt"
        << "px.kml" << px
        << QByteArray(R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Document/></kml>)")
        << QStringList{} << swapped + "<px> is a GPS log (KML";
    QTest::newRow("swapped: FIT bytes in the PX field")
        << "out.kmz"
        << "gps.txt"
        << "px.fit" << px << readFile(QStringLiteral(TEST_DATA_DIR "/fit/drive-start.fit"))
        << QStringList{} << swapped + "<px> is a GPS log (FIT";
    QTest::newRow("swapped: UBX bytes in the PX field")
        << "out.kmz"
        << "gps.txt"
        << "px.ubx" << px << ubx << QStringList{} << swapped + "<px> is a GPS log (u-blox UBX)";
    // Told from the other side than the rows above, since a table of positions could be a log of
    // readings with two more columns. Only together with a GPS field that holds readings does it
    // look like a swap.
    QTest::newRow("swapped: a table of positions in the PX field")
        << "out.kmz"
        << "gps.txt"
        << "px.csv" << px << positions << QStringList{}
        << "Error: The two fields look swapped: the GPS log <gps> looks like a PX log (readings "
           "with times, no latitude and longitude columns), and the PX log <px> is a table of "
           "positions.";
    // Both names are the same, so the test writes the file twice with equal content. The message
    // is about the one file and says which of the two fields it belongs in.
    QTest::newRow("a GPS log in both fields, the same file")
        << "out.kmz"
        << "gps.txt"
        << "gps.txt" << gps << gps << QStringList{}
        << "Error: The same file <px> is given as the GPS log and as the PX log: it is a GPS log "
           "(NMEA 0183). Choose the PX log of readings in the PX field.";
    QTest::newRow("a PX log in both fields, the same file")
        << "out.kmz"
        << "px.txt"
        << "px.txt" << px << px << QStringList{}
        << "Error: The same file <gps> is given as the GPS log and as the PX log: it is a PX log "
           "of readings, with no latitude and longitude columns. Choose the receiver's GPS log "
           "in the GPS field.";
    // One log is in the wrong field and the other in the right one, so this is not called a swap;
    // exchanging the two would not help.
    QTest::newRow("GPS logs in both fields")
        << "out.kmz"
        << "gps.txt"
        << "px.gpx" << gps << gpxTrack << QStringList{}
        << "Error: The PX log <px> is a GPS log (GPX 1.1), not a log of readings. Choose the PX "
           "log of readings in the PX field.";
    // Two files with equal content but different names: they are judged by their own paths and
    // content, not as the same file given twice.
    QTest::newRow("PX logs in both fields")
        << "out.kmz"
        << "gps.txt"
        << "px.txt" << px << px << QStringList{}
        << "Error: The GPS log <gps> looks like a PX log: readings with times, but no latitude "
           "and longitude columns";

    // Points without times: a planned route, or a track stripped of its times.
    QTest::newRow("GPX route without times")
        << "out.kmz"
        << "route.gpx"
        << "px.txt"
        << QByteArray(R"(<gpx version="1.1"><rte><rtept lat="47" lon="8"/>)"
                      R"(<rtept lat="47.1" lon="8.1"><name>B</name></rtept></rte></gpx>)")
        << px << QStringList{}
        << "Error: The GPS log <gps> holds no valid fix: its 2 route or way points have no times, "
           "like the points of a planned route, which give positions only. No reading can be "
           "placed on them: use the track the receiver recorded on the way (a GPX track, <trk>, "
           "with a time for each point).";
    QTest::newRow("GPX track without times")
        << "out.kmz"
        << "track.gpx"
        << "px.txt"
        << QByteArray(R"(<gpx><trk><trkseg><trkpt lat="47" lon="8"/></trkseg></trk></gpx>)") << px
        << QStringList{}
        << "Error: The GPS log <gps> holds no valid fix: its track point has no times, like a "
           "planned or "
           "edited track, which gives positions only.";

    // Refused although it could be written: the error proposes a name, which the test builds from
    // the same base name.
    QTest::newRow("output named .kml")
        << "out.kml"
        << "gps.txt"
        << "px.txt" << gps << px << QStringList{}
        << "Error: The output file <kmz> is named .kml, but what is written is a KMZ: a zip of the "
           "KML with the images it shows, which viewers open only under a .kmz name. Name it "
           "<kmz-as-kmz> and try again.";
    QTest::newRow("output named .KML, in capitals")
        << "OUT.KML"
        << "gps.txt"
        << "px.txt" << gps << px << QStringList{} << "is named .kml";
}

void ConverterTest::failuresLeaveNoTrace()
{
    QFETCH(QString, kmz);
    QFETCH(QString, gps);
    QFETCH(QString, px);
    QFETCH(QByteArray, gpsContent);
    QFETCH(QByteArray, pxContent);
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    QTemporaryDir dir;
    // Present in each row, for the rows that name a folder as the GPS log or as the output.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    if (gps != QLatin1String("folder") && gps != QLatin1String("missing.txt")) {
        QVERIFY(writeFile(dir.filePath(gps), gpsContent));
    }
    QVERIFY(writeFile(dir.filePath(px), pxContent));
    // An earlier result at the KMZ path must survive a failed run untouched.
    const QString oldKmz = dir.filePath(QStringLiteral("out.kmz"));
    // This file lies at the output path of most rows. In the others it is a bystander, and must
    // survive just the same.
    QVERIFY(writeFile(oldKmz, "earlier result"));
    // Hidden entries are listed too, so a partial file left under a name that starts with a dot
    // would be found by the comparison at the end.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // An empty name stays empty. Through filePath it would become the path of the folder, and the
    // row would test something else.
    const QStringList arguments{kmz.isEmpty() ? QString() : dir.filePath(kmz), dir.filePath(gps),
                                dir.filePath(px)};
    QElapsedTimer clock;
    clock.start();
    const Run run = runConverter(options + arguments);
    // 1 stands for a run that failed on its files or settings in them; a command line that cannot
    // be understood ends with 2, as wrongUsage checks.
    QCOMPARE(run.exitCode, 1);
    // The converter prints paths with the system's own separators, so the expected ones are
    // converted in the same way before they replace the markers.
    error.replace(QStringLiteral("<gps>"), QDir::toNativeSeparators(arguments[1]))
        .replace(QStringLiteral("<px>"), QDir::toNativeSeparators(arguments[2]))
        .replace(QStringLiteral("<kmz-as-kmz>"),
                 QDir::toNativeSeparators(
                     dir.filePath(QFileInfo(kmz).completeBaseName() + QStringLiteral(".kmz"))))
        .replace(QStringLiteral("<kmz>"), QDir::toNativeSeparators(arguments[0]));
    QVERIFY2(run.output.contains(error), qPrintable(run.output));
    // "Error: " has to begin a line. Inside a line it could be part of a file name or of another
    // message.
    QVERIFY2(run.output.contains(QStringLiteral("\nError: ")) ||
                 run.output.startsWith(QStringLiteral("Error: ")),
             qPrintable(run.output));
    // The run's own line first, the error last, so that runs one after another in the window's
    // pane are told apart.
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(isRunHeader(lines.value(0)), qPrintable(run.output));
    QVERIFY2(lines.last().startsWith(QStringLiteral("Error: ")), qPrintable(run.output));
    // A failure must come promptly as well. The limit is generous and grows with slowdown.
    QVERIFY(clock.elapsed() < 10000LL * slowdown);
    QCOMPARE(readFile(oldKmz), QByteArray("earlier result"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
}

void ConverterTest::clockSetWrongGetsAHint_data()
{
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("hint"); // empty: none

    // Without a zone the times are taken as UTC, and 12:00:05 is two hours after the track. A
    // shift of a whole zone offset, in a log that names no zone, suggests local time: 2 h earlier
    // corresponds to +02:00.
    QTest::newRow("local time without a zone line")
        << QByteArray("time,cps\n2026-06-03 12:00:05,1\n2026-06-03 12:00:15,2\n") << QStringList{}
        << 1
        << "No reading falls on the GPS track. Moved 2 h earlier, 2 of 2 readings would fall on "
           "it: is the PX log in local time? Add a line `# tz=+02:00` at its top, or set "
           "`data-tz=+02:00`.";
    // These times end in Z, so no zone can be at fault, and the hint turns to the date. One day is
    // 24 × 3,600 = 86,400 s, positive because the readings have to move later.
    QTest::newRow("the instrument's date a day behind")
        << QByteArray("time,cps\n2026-06-02T10:00:05Z,1\n2026-06-02T10:00:15Z,2\n") << QStringList{}
        << 1
        << "No reading falls on the GPS track. Moved 1 day later, 2 of 2 readings would fall on "
           "it: is the instrument's date off? Set `time-offset=86400` (or a line "
           "`# time-offset=86400` at the top of the PX log).";
    // 11:00:05 at +00:00 is an hour after 10:00:05. As a zone was given, the hint asks whether it
    // is right, and states the correction in seconds with its sign.
    QTest::newRow("a zone given, and off by an hour")
        << QByteArray("time,cps\n2026-06-03 11:00:05,1\n2026-06-03 11:00:15,2\n"
                      "2026-06-03 11:00:25,3\n")
        << QStringList{"--data-tz=+00:00"} << 1
        << "Moved 1 h earlier, 3 of 3 readings would fall on it: is the PX log's zone right? Set "
           "`time-offset=-3600`";
    // One reading is placed, so the run succeeds and the hint comes with a finished KMZ. Moved by
    // two hours the other three would fall on the track and the first would leave it, hence 3 of
    // 4.
    QTest::newRow("most readings after the track, one on it")
        << QByteArray("time,cps\n2026-06-03 10:00:05,1\n2026-06-03 12:00:05,2\n"
                      "2026-06-03 12:00:15,3\n2026-06-03 12:00:25,4\n")
        << QStringList{} << 0
        << "Most readings miss the GPS track. Moved 2 h earlier, 3 of 4 readings would fall on "
           "it: is the PX log in local time? Add a line `# tz=+02:00` at its top";
    QByteArray allDay("time,cps\n");
    for (int hour = 0; hour < 24; ++hour) {
        // The hour of the track is left out, so nothing is placed and the run fails. Yet there
        // must be no hint: with one reading an hour over the day, a shift brings only a reading or
        // so onto a track of 29 s.
        if (hour != 10) {
            allDay +=
                "2026-06-03T" + QByteArray::number(hour).rightJustified(2, '0') + ":00:05Z,1\n";
        }
    }
    QTest::newRow("readings over hours the track does not span")
        << allDay << QStringList{} << 1 << QString();
    // Half of the readings are placed as they are, and two hours earlier it would again be one of
    // two, so there is nothing to gain by a shift.
    QTest::newRow("readings on the track")
        << QByteArray("time,cps\n2026-06-03T10:00:05Z,1\n2026-06-03T12:00:05Z,2\n") << QStringList{}
        << 0 << QString();
}

// Only advice: the run ends as it would without it.
void ConverterTest::clockSetWrongGetsAHint()
{
    QFETCH(QByteArray, px);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, hint);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QVERIFY(writeFile(pxPath, px));

    const Run run =
        runConverter(options + QStringList{dir.filePath(QStringLiteral("out.kmz")), gps, pxPath});
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    // The phrase that each hint contains stands for the hint as a whole; if the wording changes in
    // the converter, this check would pass without testing anything.
    if (hint.isEmpty()) {
        QVERIFY2(!run.output.contains(QStringLiteral("would fall on it")), qPrintable(run.output));
    } else {
        QVERIFY2(run.output.contains(hint), qPrintable(run.output));
    }
}

void ConverterTest::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The option stands last, so there is no argument after it that could be its value.
    QTest::newRow("an option without its value, after the paths")
        << QStringList{"a", "b", "c", "--time-offset"}
        << "--time-offset needs a value: --time-offset=VALUE or --time-offset VALUE.";
    QTest::newRow("two paths") << QStringList{"a.kmz", "gps.txt"} << "Expected three paths";
    // With the row above, the count is bounded from both sides: neither a missing nor a surplus
    // path is guessed at.
    QTest::newRow("four paths") << QStringList{"a", "b", "c", "d"} << "Expected three paths";
    QTest::newRow("bad offset") << QStringList{"--time-offset=soon", "a", "b", "c"}
                                << "--time-offset takes";
    QTest::newRow("bad zone") << QStringList{"--data-tz=Mars", "a", "b", "c"} << "--data-tz takes";
    // The form is right, but February has no 30th day.
    QTest::newRow("bad date") << QStringList{"--date=2026-02-30", "a", "b", "c"} << "--date takes";
    QTest::newRow("negative gap") << QStringList{"--max-gap=-1", "a", "b", "c"}
                                  << "--max-gap takes";
    // An argument that is no known option counts as a path, since a file may be called that. The
    // user learns of it by the number: four paths where three are expected.
    QTest::newRow("unknown option is a path") << QStringList{"--fast", "a", "b", "c"} << "got 4";
    // Many number parsers accept "nan", and a comparison with it is false, so a check by limits
    // alone could let it through. It stands in the last place of the HH:MM:SS form here, not just
    // where a plain number is expected.
    QTest::newRow("offset of nan seconds")
        << QStringList{"--time-offset=-0:0:nan", "a", "b", "c"} << "--time-offset takes";
    QTest::newRow("infinite gap") << QStringList{"--max-gap=inf", "a", "b", "c"}
                                  << "--max-gap takes";
    QTest::newRow("hexadecimal reach")
        << QStringList{"--max-outside=0x10", "a", "b", "c"} << "--max-outside takes";
    QTest::newRow("one band") << QStringList{"--bands=1", "a", "b", "c"} << "--bands takes";
    // One more than the highest allowed; the row above has one less than the lowest.
    QTest::newRow("thirteen bands")
        << QStringList{"--bands=13", "a", "b", "c"} << "--bands takes a whole number from 2 to 12";
    QTest::newRow("range upside down")
        << QStringList{"--range=5:1", "a", "b", "c"} << "--range takes";
    QTest::newRow("range of nan") << QStringList{"--range=nan:1", "a", "b", "c"} << "--range takes";
    // Each end is a valid double, but they are 3.4e308 apart, beyond the largest double of about
    // 1.797e308, so the width of the range would be infinite.
    QTest::newRow("range wider than a double holds")
        << QStringList{"--range=-1.7e308:1.7e308", "a", "b", "c"}
        << "--range takes two numbers MIN:MAX with MIN below MAX and at most 1.79e308 apart";
    QTest::newRow("unknown scale")
        << QStringList{"--scale=cubic", "a", "b", "c"} << "--scale takes linear or log";
    QTest::newRow("unknown palette")
        << QStringList{"--palette=jet", "a", "b", "c"} << "--palette takes";
    // Both options are valid on their own and only clash together, so this can be checked only
    // after all of them have been read.
    QTest::newRow("log scale over a range from 0")
        << QStringList{"--scale=log", "--range=0:10", "a", "b", "c"}
        << "needs a range whose minimum is above 0";
}

void ConverterTest::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = runConverter(arguments);
    // A code of its own, apart from the 1 of a failed conversion. None of the paths in these rows
    // exists, so the arguments must have been judged before any file was looked for.
    QCOMPARE(run.exitCode, 2);
    // The run's own line, then the error, which ends the output.
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly two lines: no help text follows, and no second error.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(isRunHeader(lines[0]), qPrintable(run.output));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Error: ")), qPrintable(run.output));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

void ConverterTest::pastedPathsAndOutputNames_data()
{
    // "<dir>" stands for the scratch folder, "<home>" for the home folder the run is given.
    QTest::addColumn<QStringList>("given"); // KMZ, GPS log, PX log
    QTest::addColumn<QString>("written");   // the KMZ that the run writes, in the scratch folder
    QTest::addColumn<QStringList>("notes"); // the report's lines on the paths

    const QString gps = QStringLiteral("<dir>/gps.txt");
    const QString px = QStringLiteral("<dir>/px.txt");
    const QString kmz = QStringLiteral("<dir>/out.kmz");
    QTest::newRow("as given") << QStringList{kmz, gps, px} << "out.kmz" << QStringList{};
    // The notes come in the order GPS log, PX log, KMZ, which differs from the order of the
    // arguments. For the output "does not exist" means the path with its quotes; without them it
    // is simply a new file.
    QTest::newRow("Explorer's Copy as path: quotes around each")
        << QStringList{"\"" + kmz + "\"", "\"" + gps + "\"", "\"" + px + "\""} << "out.kmz"
        << QStringList{"The GPS log path as given does not exist; using it without the quotes "
                       "around it: <dir>/gps.txt",
                       "The PX log path as given does not exist; using it without the quotes "
                       "around it: <dir>/px.txt",
                       "The KMZ file path as given does not exist; using it without the quotes "
                       "around it: <dir>/out.kmz"};
    // Blanks are taken off first and then the quotes, and the note tells both steps in that order.
    // A tab counts as a blank.
    QTest::newRow("a blank at the end, and quotes with blanks outside them")
        << QStringList{kmz + " ", " \"" + gps + "\"  ", px + "\t"} << "out.kmz"
        << QStringList{"The GPS log path as given does not exist; using it without the blanks "
                       "at its ends, without the quotes around it: <dir>/gps.txt",
                       "The PX log path as given does not exist; using it without the blanks at "
                       "its ends: <dir>/px.txt",
                       "The KMZ file path as given does not exist; using it without the blanks "
                       "at its ends: <dir>/out.kmz"};
    // Only a part of the note is given here, because the row is about the kind of quote.
    QTest::newRow("single quotes") << QStringList{kmz, "'" + gps + "'", px} << "out.kmz"
                                   << QStringList{"using it without the quotes around it"};
    QTest::newRow("KMZ name without a suffix")
        << QStringList{"<dir>/drive", gps, px} << "drive.kmz"
        << QStringList{"The KMZ file <dir>/drive has no suffix, which viewers know a KMZ by; "
                       "writing <dir>/drive.kmz"};
    // The dot is not doubled: "drive." becomes "drive.kmz", the same as "drive".
    QTest::newRow("KMZ name ending in a dot") << QStringList{"<dir>/drive.", gps, px} << "drive.kmz"
                                              << QStringList{"writing <dir>/drive.kmz"};
    // Two corrections for one path, each with its own note: the quotes must be off before the
    // missing suffix can be seen.
    QTest::newRow("quoted KMZ name without a suffix")
        << QStringList{"\"<dir>/drive\"", gps, px} << "drive.kmz"
        << QStringList{"using it without the quotes around it: <dir>/drive",
                       "writing <dir>/drive.kmz"};
    // A suffix that was chosen is respected, and there is no note. The case of .kml, which is
    // refused, is among the failures.
    QTest::newRow("KMZ of another suffix is left so")
        << QStringList{"<dir>/drive.zip", gps, px} << "drive.zip" << QStringList{};
#ifndef Q_OS_WIN
    QTest::newRow("~/ as the home folder")
        << QStringList{"~/drive.kmz", "~/gps.txt", px} << "drive.kmz"
        << QStringList{"The GPS log path as given does not exist; using it with ~ as the home "
                       "folder: <home>/gps.txt",
                       "The KMZ file path as given does not exist; using it with ~ as the home "
                       "folder: <home>/drive.kmz"};
    // A name that does exist as given is the user's, blanks and quotes and all.
    QTest::newRow("a log whose name ends in a blank")
        << QStringList{kmz, gps, "<dir>/px blank.txt "} << "out.kmz" << QStringList{};
#endif
}

void ConverterTest::pastedPathsAndOutputNames()
{
    QFETCH(QStringList, given);
    QFETCH(QString, written);
    QFETCH(QStringList, notes);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("gps.txt")), nmeaLog(30)));
    const QByteArray px = "time,cps\n2026-06-03T10:00:05Z,1\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("px.txt")), px));
#ifndef Q_OS_WIN
    // Written in every row, so the name with the blank at its end exists whenever it is asked for.
    // The converter must try a path as given before it trims anything.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("px blank.txt ")), px));
    // The run's home is the scratch folder.
    const QByteArray home = qgetenv("HOME");
    // Changes the environment of the test program itself, which the converter inherits.
    qputenv("HOME", QFile::encodeName(dir.path()));
    // Puts the home folder back even when a check below returns early, so that later tests do not
    // inherit a folder that has been deleted.
    const auto restoreHome = qScopeGuard([&home] { qputenv("HOME", home); });
#endif
    // Both markers lead to the scratch folder, as that is the home folder too. They stay distinct
    // in the rows to show which rule produced the path.
    const auto filled = [&dir](QString text) {
        return text.replace(QStringLiteral("<dir>"), dir.path())
            .replace(QStringLiteral("<home>"), dir.path());
    };
    QStringList arguments;
    for (const QString &path : given) {
        arguments.append(filled(path));
    }

    const Run run = runConverter(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    for (const QString &note : notes) {
        QVERIFY2(run.output.contains(QDir::toNativeSeparators(filled(note))),
                 qPrintable(run.output));
    }
    // The rows list the notes they expect, and this counts all that were printed. A correction
    // that was made without need, and that no row asks about, would otherwise go unnoticed.
    QCOMPARE(run.output.count(QStringLiteral(" path as given does not exist")) +
                 run.output.count(QStringLiteral(" has no suffix, ")),
             notes.size());
    const QStringList expected{written, "gps.txt", "px.txt"};
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Taken out of the listing because only some systems have it, while the expected list is the
    // same for all.
    files.removeAll(QStringLiteral("px blank.txt "));
    // entryList returns the names sorted, so the expected ones are sorted as well. The comparison
    // shows that the KMZ was written under the corrected name and under no other.
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(files, sorted);
    QVERIFY(!readZip(dir.filePath(written)).isEmpty());
}

// --help and the table of formats in docs/converter.md name each format of the reader table
// by its own name, so that neither falls behind when a reader is added or renamed.
void ConverterTest::gpsFormatsListedInHelpAndDocs()
{
    const QStringList names = gpsFormatNames();
    const Run help = runConverter({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // The help wraps its lines.
    const QString helpText = help.output.simplified();
    for (const QString &name : names) {
        QVERIFY2(helpText.contains(name), qPrintable(name + QStringLiteral(" in\n") + help.output));
    }

    QFile docs(QStringLiteral(EXAMPLES_DIR "/../docs/converter.md"));
    QVERIFY(docs.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(docs.readAll()).split(QLatin1Char('\n'));
    // Two searches, one after the other: the sentence that introduces the table, then the first
    // line of a table after it. Both stop at the end of the text, so documentation that has lost
    // either of them gives an empty list and a failed comparison.
    int at = 0;
    while (at < lines.size() && !lines[at].endsWith(QStringLiteral("Formats read:"))) {
        ++at;
    }
    while (at < lines.size() && !lines[at].startsWith(QLatin1Char('|'))) {
        ++at;
    }
    QStringList rows; // the first cell of each row, below the header and its rule
    // Skips the header and the rule below it, then takes rows until the first line that does not
    // begin with a bar.
    for (at += 2; at < lines.size() && lines[at].startsWith(QLatin1Char('|')); ++at) {
        // The line starts with a bar, so section 0 is the empty text before it and the first cell
        // is section 1.
        rows.append(lines[at].section(QLatin1Char('|'), 1, 1).trimmed());
    }
    // The order must be the same as in the reader table, not just the set of names.
    QCOMPARE(rows, names);
}

// --version names the program's licence and those of the libraries it is built with, whose
// notices every package carries.
void ConverterTest::versionNamesTheLicences()
{
    const Run version = runConverter({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    const QStringList lines = version.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked before lines[0] is used; it also asks for more than a bare version line.
    QVERIFY2(lines.size() >= 3, qPrintable(version.output));
    QVERIFY2(lines[0].startsWith(QStringLiteral("PendrixToKMZ.exe ")), qPrintable(lines[0]));
    for (const char *named :
         {"GPL-3.0-or-later", "NO WARRANTY", "Qt (LGPL-3.0)", "zlib", "minizip (Zlib licence)"}) {
        QVERIFY2(version.output.contains(QLatin1String(named)),
                 qPrintable(QLatin1String(named) + QStringLiteral(" in\n") + version.output));
    }
}

// A GPS log as a table, in the southern and western hemispheres, below sea level.
void ConverterTest::tableGpsLogSouthAndWest()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.csv"));
    // Semicolons between the fields and commas as decimal signs, with the columns in an order and
    // under names that the converter has to recognise from the header.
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
    QCOMPARE(kml.trackParts,
             QStringList{"-151.2100000,-33.8500000,-3.2 -0.5000000,-0.0000001,0.0"});
    // The values are chosen at the limits of the output: a latitude of -0.0000001 keeps its sign
    // at seven decimals, while an altitude of -0.04 rounds to nothing at one decimal and must read
    // 0.0, not -0.0. A reading on a fix gets the same text as the track.
    QCOMPARE(kml.readings.size(), 2);
    QCOMPARE(kml.readings[0].coordinates, QStringLiteral("-151.2100000,-33.8500000,-3.2"));
    QCOMPARE(kml.readings[1].coordinates, QStringLiteral("-0.5000000,-0.0000001,0.0"));
}

void ConverterTest::oneHugeLineIsNoFix()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    {
        // The block ends the file's life before the converter starts, so that all the data has
        // been flushed to the disk.
        QFile file(gps);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'A');
        // 100 blocks of 1 MiB without a single line end. The longest line that is read has
        // 1,048,576 bytes, so this is a hundred times over the limit, and must be skipped without
        // being held in memory as a whole.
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
    // The skipped line is reported with its number like any other, and only then comes the error
    // that nothing usable is left.
    QVERIFY2(run.output.contains(QStringLiteral("gps.txt:1: line too long")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("neither NMEA sentences nor a header line")),
             qPrintable(run.output));
    // Reading must stay proportional to the size of the file; searching the growing line again for
    // each block would not meet this limit.
    QVERIFY(clock.elapsed() < 10000LL * slowdown);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.kmz"))));
}

void ConverterTest::tenThousandColumns()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QByteArray header = "time";
    QByteArray row = "2026-06-03T10:00:05Z";
    // Column names c0 to c9999 beside the time. Each row gives column c the value c, so that a
    // value can be traced to its column at the far end.
    for (int column = 0; column < 10000; ++column) {
        header += ",c" + QByteArray::number(column);
        row += "," + QByteArray::number(column);
    }
    QByteArray px = header + "\n";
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
    // Work that grows with the square of the number of columns, such as looking up each name in a
    // list, would show here: 10,000 columns would then mean 100 million steps for a row.
    QVERIFY(clock.elapsed() < 20000LL * slowdown);
    const QVector<ZipEntry> entries = readZip(kmz);
    QVERIFY(!entries.isEmpty());
    const KmlDocument kml = parseKml(entries.first().data);
    QCOMPARE(kml.readings.size(), 20);
    // 10,000 channels and the time, 10,001 fields, each under its own name; none is cut off or
    // merged.
    QCOMPARE(kml.readings.first().data.size(), 10001);
    QCOMPARE(kml.readings.first().data.value(QStringLiteral("c9999")), QStringLiteral("9999"));
}

void ConverterTest::fullDiskKeepsTheOldKmz_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("the example drive") << false;
    // Some 470 KB of KML a reading, 3,000 readings: a run that went on after the first failed
    // write would keep the 1.4 GB it could not write.
    QTest::newRow("wide readings") << true;
}

void ConverterTest::fullDiskKeepsTheOldKmz()
{
#ifdef PENDRIX_WITHOUT_FILE_SIZE_LIMIT
    QSKIP("The full disk is a file-size limit set by a Linux shell: the test "
          "tst_converter_fulldisk, disabled in this build, stands for this one.");
#else
    QFETCH(bool, wide);
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("drive.kmz"));
    // The file that must outlive the failed run.
    QVERIFY(writeFile(kmz, "earlier result"));
    QString gps = QStringLiteral(EXAMPLES_DIR "/drive-gps.txt");
    QString px = QStringLiteral(EXAMPLES_DIR "/drive-px.txt");
    if (wide) {
        // 3,000 readings of 2,000 columns are 6 million values. Each is written with its column's
        // name, which the long names below make the greater part of the KML.
        constexpr int readings = 3000;
        constexpr int columns = 2000;
        gps = dir.filePath(QStringLiteral("gps.txt"));
        px = dir.filePath(QStringLiteral("px.txt"));
        // Ten seconds longer than the readings, so that each of them falls on the track and is
        // written out.
        QVERIFY(writeFile(gps, nmeaLog(readings + 10)));
        QByteArray log = "time";
        for (int column = 0; column < columns; ++column) {
            // Pads the number with the letter c to 200 characters; the number at the end keeps the
            // names distinct.
            log += ',' + QByteArray::number(column).rightJustified(200, 'c');
        }
        QByteArray values;
        for (int column = 0; column < columns; ++column) {
            values += ",1";
        }
        for (int second = 0; second < readings; ++second) {
            const int t = 36000 + second;
            log += "\n2026-06-03T" + QByteArray::number(t / 3600).rightJustified(2, '0') + ':' +
                   QByteArray::number(t / 60 % 60).rightJustified(2, '0') + ':' +
                   QByteArray::number(t % 60).rightJustified(2, '0') + 'Z' + values;
        }
        QVERIFY(writeFile(px, log + '\n'));
    }

    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The last argument limits the size of a file the process may write, which stands in for a
    // disk without room. Both logs are only read, so the limit does not touch them.
    const Run run = runConverter({kmz, gps, px}, QString(), 16);
    QCOMPARE(run.exitCode, 1);
    // Why, in the words of the file's own error.
    QVERIFY2(run.output.contains(QStringLiteral("Error: Writing the KMZ file")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral(" failed: File too large. Nothing was written")),
             qPrintable(run.output));
    QCOMPARE(readFile(kmz), QByteArray("earlier result"));
    // No partial file may stay behind, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    // The example drive is too small for its memory use to say anything.
    if (wide) {
        // The largest of the test's converter runs so far, this one among them.
        rusage usage{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        // Linux gives the peak in kilobytes. It is the highest among the children that have ended,
        // so an earlier run that needed more would count as well.
        const long peakMb = usage.ru_maxrss / 1024;
        // AddressSanitizer holds up to 256 MB of freed memory back from reuse.
        const long boundMb = slowdown > 1 ? 800 : 400;
        QVERIFY2(peakMb < boundMb, qPrintable(QStringLiteral("%1 MB").arg(peakMb)));
    }
#endif
}

// also=geojson,csv: the files under the KMZ's name, each named in the report, the GeoJSON a
// reading a Point feature and the track after them.
void ConverterTest::gisFilesBesideTheKmz()
{
    QTemporaryDir dir;
    // The suffix in capitals is accepted as it is, and the names of the other files are formed
    // without it: drive.geojson, not drive.KMZ.geojson.
    const QString kmz = dir.filePath(QStringLiteral("drive.KMZ"));
    const Run run = runConverter({QStringLiteral("--also=geojson,csv"), kmz,
                                  QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                  QStringLiteral(EXAMPLES_DIR "/drive-px.txt")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Two formats asked for, five files written: the GeoJSON comes with a QML file, the CSV with a
    // CSVT and a PRJ.
    for (const char *suffix : {"geojson", "qml", "csv", "csvt", "prj"}) {
        const QString path = dir.filePath(QStringLiteral("drive.") + QLatin1String(suffix));
        QVERIFY2(
            run.output.contains(QStringLiteral("Wrote %1 (").arg(QDir::toNativeSeparators(path))),
            qPrintable(run.output));
    }
    // The five and the KMZ; nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 6);

    QJsonParseError error{};
    const QJsonDocument geojson =
        QJsonDocument::fromJson(readFile(dir.filePath(QStringLiteral("drive.geojson"))), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray features = geojson.object().value(QStringLiteral("features")).toArray();
    // 360 readings and one feature for the track, which is the last.
    QCOMPARE(features.size(), 361);
    const QJsonObject first = features.first().toObject();
    QCOMPARE(first.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("type")),
             QJsonValue(QStringLiteral("Point")));
    const QJsonObject properties = first.value(QStringLiteral("properties")).toObject();
    QCOMPARE(properties.value(QStringLiteral("time_utc")),
             QJsonValue(QStringLiteral("2026-06-03T08:00:00Z")));
    // A JSON number: compared with the text "120" the values would differ in type and the check
    // would fail.
    QCOMPARE(properties.value(QStringLiteral("signal_mV")), QJsonValue(120));
    // The reading's own time as the log wrote it, in local time, beside time_utc, which is two
    // hours earlier.
    QCOMPARE(properties.value(QStringLiteral("time")),
             QJsonValue(QStringLiteral("2026-06-03 10:00:00")));
    QCOMPARE(features.last()
                 .toObject()
                 .value(QStringLiteral("geometry"))
                 .toObject()
                 .value(QStringLiteral("type")),
             QJsonValue(QStringLiteral("MultiLineString")));

    const QList<QByteArray> rows = readFile(dir.filePath(QStringLiteral("drive.csv"))).split('\n');
    // The carriage return shows that lines end in CRLF, since the split takes off only the line
    // feed. The five columns before the log's own are added by the converter.
    QCOMPARE(
        rows.first(),
        QByteArray("time_utc,latitude,longitude,altitude,band,time,signal_mV,temperature_C\r"));
    QCOMPARE(rows.size(), 362); // the header, 360 readings and the empty text after the last
}

// Every file of a run is written whole before the first replaces an old one: a full disk, or a
// file beside the KMZ that must not be replaced, leaves every old file as it was and no
// partial one behind.
void ConverterTest::gisFilesReplaceTheOldOnlyAllTogether_data()
{
    QTest::addColumn<QString>("also");
    QTest::addColumn<int>("fileSizeLimitKb");
    QTest::addColumn<QString>("pxName");
    QTest::addColumn<QString>("message");

    // The example's KMZ takes some 53 KB, its GeoJSON 139 KB and its CSV 30 KB; the shell's
    // limit counts blocks of 512 bytes.
    QTest::newRow("the GeoJSON too large for the disk")
        << "geojson,csv" << 150 << "px.txt"
        << "Error: Writing <dir>/drive.geojson failed: File too large. Nothing was written";
    QTest::newRow("the KMZ too large, the CSV not")
        << "csv" << 36 << "px.txt"
        << "Error: Writing the KMZ file <dir>/drive.kmz failed: File too large. Nothing was "
           "written";
    // Nothing is wrong with the size here: the CSV beside drive.kmz would be called drive.csv, and
    // that is the name of the log being read. The check of the output path has to cover each file
    // that is derived from it.
    QTest::newRow("the CSV would be the PX log")
        << "csv" << 0 << "drive.csv"
        << "Error: The file <dir>/drive.csv that also= asks for beside the KMZ is one of the "
           "input logs; writing it would destroy it.";
}

void ConverterTest::gisFilesReplaceTheOldOnlyAllTogether()
{
#ifdef PENDRIX_WITHOUT_FILE_SIZE_LIMIT
    QSKIP("The full disk is a file-size limit set by a Linux shell.");
#else
    QFETCH(QString, also);
    QFETCH(int, fileSizeLimitKb);
    QFETCH(QString, pxName);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString px = dir.filePath(pxName);
    // A copy of the example in the scratch folder, as its name must be able to coincide with that
    // of an output.
    QVERIFY(writeFile(px, readFile(QStringLiteral(EXAMPLES_DIR "/drive-px.txt"))));
    for (const char *suffix : {"kmz", "geojson", "qml", "csv", "csvt", "prj"}) {
        const QString path = dir.filePath(QStringLiteral("drive.") + QLatin1String(suffix));
        // The PX log keeps its content in the row where it bears the name of an output. Each other
        // name gets a text of its own, so an old file exchanged for another would be noticed too.
        if (path != px) {
            QVERIFY(writeFile(path, QByteArray("earlier ") + suffix));
        }
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    const Run run =
        runConverter({QStringLiteral("--also=") + also, dir.filePath(QStringLiteral("drive.kmz")),
                      QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"), px},
                     QString(), fileSizeLimitKb);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(
                 message.replace(QStringLiteral("<dir>"), QDir::toNativeSeparators(dir.path()))),
             qPrintable(run.output));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    for (const char *suffix : {"kmz", "geojson", "qml", "csv", "csvt", "prj"}) {
        const QString path = dir.filePath(QStringLiteral("drive.") + QLatin1String(suffix));
        // All six are looked at, those that could have been written in full as well. A run that
        // replaced them one by one would leave the earlier ones new and the later ones old.
        QCOMPARE(readFile(path), path == px ? readFile(QStringLiteral(EXAMPLES_DIR "/drive-px.txt"))
                                            : QByteArray("earlier ") + suffix);
    }
#endif
}

// The KMZ replaces whatever is at its path, so the path must not lead to a file that is not
// the user's output: an input log or the settings file under any name, or something that is
// not a file at all.
void ConverterTest::outputThatMustNotBeReplaced_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message"); // <kmz> stands for the KMZ path

    // Three messages for three reasons, and the error names the path as the user gave it, not the
    // file it leads to.
    const QString input = QStringLiteral("Error: The KMZ file <kmz> is one of the input logs; "
                                         "writing it would destroy the log.");
    const QString settings = QStringLiteral("Error: The KMZ file <kmz> is the converter's "
                                            "settings file; writing it would destroy the "
                                            "settings.");
    const QString notRegular = QStringLiteral(
        "Error: The KMZ file <kmz> is not a regular file (it is a pipe, a device or a socket). "
        "Choose another output file.");
    QTest::newRow("hard link to the PX log") << "px hard link" << input;
    QTest::newRow("symbolic link to the GPS log") << "gps symbolic link" << input;
    QTest::newRow("PX log through a bind mount") << "px bind mount" << input;
    QTest::newRow("settings file") << "settings" << settings;
    QTest::newRow("hard link to the settings file") << "settings hard link" << settings;
    QTest::newRow("named pipe") << "pipe" << notRegular;
    QTest::newRow("device") << "device" << notRegular;
}

void ConverterTest::outputThatMustNotBeReplaced()
{
    QFETCH(QString, output);
    QFETCH(QString, message);
#ifndef Q_OS_UNIX
    if (output != QLatin1String("settings")) {
        QSKIP("Links, bind mounts, pipes and device nodes are made here the Unix way.");
    }
#endif
    QTemporaryDir dir;
    const QString configHome = dir.filePath(QStringLiteral("config"));
    // Declared after the scratch folder, so it is destroyed first; on Windows it gives the user's
    // settings back.
    const TestSettingsFile settings(configHome);
    QVERIFY(QDir().mkpath(QFileInfo(settings.path).absolutePath()));
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QByteArray gpsContent = nmeaLog(30);
    const QByteArray pxContent = "time,cps\n2026-06-03T10:00:05Z,1\n";
    // A valid setting, so the run gets as far as checking the output and does not stop at the
    // settings file itself.
    const QByteArray iniContent = "palette=magma\n";
    QVERIFY(writeFile(gps, gpsContent));
    QVERIFY(writeFile(px, pxContent));
    QVERIFY(writeFile(settings.path, iniContent));

    QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QString unmount;
    // Set up before anything is mounted, as the checks and skips below may return early. It runs
    // before the destructor of dir, so the mount is gone by the time the folder is deleted.
    const auto cleanUp = qScopeGuard([&unmount] {
        if (!unmount.isEmpty()) {
            QProcess::execute(QStringLiteral("umount"), {unmount});
        }
    });
#ifdef Q_OS_UNIX
    const QByteArray kmzBytes = QFile::encodeName(kmz);
    // A hard link has a path of its own and nothing in it that points to the log, so comparing
    // paths, even resolved ones, cannot find it; the files themselves have to be compared.
    if (output == QLatin1String("px hard link")) {
        QCOMPARE(::link(QFile::encodeName(px).constData(), kmzBytes.constData()), 0);
    } else if (output == QLatin1String("gps symbolic link")) {
        // Here the path does resolve to the log, though the name given is out.kmz.
        QVERIFY(QFile::link(gps, kmz));
    } else if (output == QLatin1String("settings hard link")) {
        QCOMPARE(::link(QFile::encodeName(settings.path).constData(), kmzBytes.constData()), 0);
    } else if (output == QLatin1String("pipe")) {
        // A pipe without a reader would hold up whoever opens it for writing, so its kind has to
        // be found out first.
        QCOMPARE(::mkfifo(kmzBytes.constData(), 0600), 0);
    } else if (output == QLatin1String("device")) {
        // A node of its own for /dev/null, so that a failure replaces this one, not the
        // system's.
        if (::mknod(kmzBytes.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QSKIP("Making a device node needs root.");
        }
    } else if (output == QLatin1String("px bind mount")) {
        const QString mountPoint = dir.filePath(QStringLiteral("mounted"));
        QVERIFY(QDir().mkpath(mountPoint));
        // Shows the same folder under a second path. Its px.txt is the log, reached neither by a
        // link nor by the path that the converter was given for it.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("--bind"), dir.path(), mountPoint}) != 0) {
            QSKIP("A bind mount needs root and a system that allows it.");
        }
        // Only now is there something to unmount; after a failed mount the guard must not touch
        // the folder.
        unmount = mountPoint;
        kmz = mountPoint + QStringLiteral("/px.txt");
    }
#endif
    if (output == QLatin1String("settings")) {
        kmz = settings.path;
    }
    const QFileInfo before(kmz);

    const Run run = runConverter({kmz, gps, px}, configHome);
    QCOMPARE(run.exitCode, 1);
    message.replace(QStringLiteral("<kmz>"), QDir::toNativeSeparators(kmz));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    // All three files are compared, whichever of them the row aims at.
    QCOMPARE(readFile(gps), gpsContent);
    QCOMPARE(readFile(px), pxContent);
    QCOMPARE(readFile(settings.path), iniContent);
    const QFileInfo after(kmz);
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.isSymLink(), before.isSymLink());
}

void ConverterTest::interruptedRunsLeaveNothing_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("gisFiles"); // also=geojson,csv: five files more, written at once
#ifdef Q_OS_UNIX
    // SIGINT and SIGTERM can be caught, so the converter can clear away its partial files before
    // it ends.
    QTest::newRow("Ctrl+C") << SIGINT << false;
    QTest::newRow("kill") << SIGTERM << false;
    // The window's Abort: nothing can be done on the way out, so the next run into the folder
    // cleans up.
    QTest::newRow("kill -9") << SIGKILL << false;
    QTest::newRow("Ctrl+C, with the GIS files") << SIGINT << true;
    QTest::newRow("kill, with the GIS files") << SIGTERM << true;
    QTest::newRow("kill -9, with the GIS files") << SIGKILL << true;
#else
    // The window's Abort (TerminateProcess): the system removes the files marked for deletion.
    QTest::newRow("killed") << 0 << false;
    QTest::newRow("killed, with the GIS files") << 0 << true;
#endif
}

// On a folder whose file system has no unnamed files (FAT sticks, network shares, FUSE) the KMZ
// is written under a name of the converter's own while the run goes on.
void ConverterTest::interruptedRunsLeaveNothing()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, gisFiles);
    QTemporaryDir dir;
#ifdef Q_OS_WIN
    // Every folder is one without unnamed files.
    const QString disk = dir.filePath(QStringLiteral("disk"));
    const QString stick = disk;
    QVERIFY(QDir().mkpath(disk));
#else
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()) {
        QSKIP("bindfs is not installed (scripts/install-dependencies.sh --tests installs it).");
    }
    // The test looks at disk directly, while the converter writes to stick, the same content
    // through a FUSE mount. The mount is what takes unnamed files away, so the partial file gets a
    // name that can be seen in disk.
    const QString disk = dir.filePath(QStringLiteral("disk"));
    const QString stick = dir.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(disk) && QDir().mkpath(stick));
    if (QProcess::execute(QStringLiteral("bindfs"), {disk, stick}) != 0) {
        QSKIP("This system does not allow FUSE mounts.");
    }
    // Unmounts before the scratch folder is deleted, since the guard was made after it. It holds
    // for early returns too, as when a check fails while the converter is running.
    const auto unmount =
        qScopeGuard([&stick] { QProcess::execute(QStringLiteral("umount"), {stick}); });
#endif

    // Wide readings, which take seconds to write.
    constexpr int readings = 2000;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // A track of 2,010 s covers all 2,000 readings, so each of them is written.
    QVERIFY(writeFile(gps, nmeaLog(readings + 10)));
    QByteArray log = "time";
    QByteArray values;
    for (int column = 0; column < 2000; ++column) {
        log += ",column " + QByteArray::number(column).rightJustified(100, '0');
        values += ",1";
    }
    for (int second = 0; second < readings; ++second) {
        // The times are seconds since 1970: 20,607 days of 86,400 s and 36,000 s are
        // 1,780,480,800, which is 10:00:00 UTC on the day of the track. So reading n falls on fix
        // n.
        log += "\n" + QByteArray::number(1780480800 + second) + values;
    }
    QVERIFY(writeFile(px, log + '\n'));
    const QString kmz = stick + QStringLiteral("/out.kmz");
    QVERIFY(writeFile(kmz, "earlier result"));
    // Looks only for names that end in .partial; the listing at the end of the test looks for
    // files under any name.
    const auto partialFiles = [&disk] {
        return QDir(disk).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden);
    };

    QProcess converter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty configuration folder, so that the settings of whoever runs the test have no
    // influence. runConverter is not used here because the process has to be caught in the middle
    // of its work.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), emptyConfigHome());
    converter.setProcessEnvironment(environment);
    const QStringList also =
        gisFiles ? QStringList{QStringLiteral("--also=geojson,csv")} : QStringList();
    converter.start(QStringLiteral(CONVERTER_EXE), also + QStringList{kmz, gps, px});
    QByteArray output;
    // The line that begins with "Writing " tells that the output has been opened. The loop also
    // ends when nothing comes for 30 s or the process is over, and the check after it then shows
    // what was printed.
    while (!output.contains("\nWriting ") && converter.waitForReadyRead(30000 * slowdown)) {
        output += converter.readAllStandardOutput();
    }
    QVERIFY2(output.contains("\nWriting "), output.constData());
    // The KMZ alone, or with the GeoJSON, QML, CSV, CSVT and PRJ files. They are all open at the
    // same time, because none may take its final name before the last is complete.
    const int written = gisFiles ? 6 : 1;
    // Makes sure that the run is interrupted while there is something to clean up; without it the
    // test could pass on a run that had not begun to write.
    QCOMPARE(partialFiles().size(), written);
#ifdef Q_OS_WIN
    Q_UNUSED(signalNumber)
    converter.kill();
#else
    QCOMPARE(::kill(pid_t(converter.processId()), signalNumber), 0);
#endif
    QVERIFY(converter.waitForFinished(30000 * slowdown));
    // On Unix QProcess reports CrashExit for a process that a signal ended. So a converter that
    // catches Ctrl+C to clean up must afterwards still end by that signal, and not with an exit
    // code, for its caller to see what happened.
    QCOMPARE(converter.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readFile(kmz), QByteArray("earlier result"));

#ifdef Q_OS_UNIX
    // SIGKILL cannot be caught, so the partial files are expected to be there, as many as were
    // open.
    if (signalNumber == SIGKILL) {
        const QStringList left = partialFiles();
        QCOMPARE(left.size(), written);
        // The KMZ's partial file is named after it, with the converter's mark in the middle. That
        // mark is how a later run can tell such files from those of other programs.
        QVERIFY2(left.filter(QStringLiteral("out.kmz.PendrixToKMZ-")).size() == 1,
                 qPrintable(left.join(QLatin1Char(' '))));
        const QString small = dir.filePath(QStringLiteral("small.txt"));
        QVERIFY(writeFile(small, "time,cps\n2026-06-03T10:00:05Z,1\n"));
        // The next run writes another file into the same folder. It must clear away the leftovers
        // of out.kmz as well, so it cannot go by its own output's name.
        const Run next = runConverter({stick + QStringLiteral("/other.kmz"), gps, small});
        QVERIFY2(next.exitCode == 0, qPrintable(next.output));
    }
#endif
    // The end is the same for each signal: after Ctrl+C and kill through the run itself, after
    // kill -9 through the run that followed.
    QCOMPARE(partialFiles(), QStringList());
    // Nothing beside the KMZ, under any name.
    QStringList left = QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("other.kmz")); // the next run's, after kill -9
    QCOMPARE(left, QStringList{"out.kmz"});
}

void ConverterTest::kmzOpenInAnotherProgram_data()
{
    QTest::addColumn<int>("sharing"); // what the other program lets others do with the file
    QTest::addColumn<bool>("toldBeforeReading");
#ifdef Q_OS_WIN
    // Without leave to delete, Windows refuses to replace the file, and this can be found out by
    // trying it before the logs are read.
    QTest::newRow("shared with none") << 0 << true;
    QTest::newRow("shared for reading") << int(FILE_SHARE_READ) << true;
    QTest::newRow("shared for reading and writing")
        << int(FILE_SHARE_READ | FILE_SHARE_WRITE) << true;
    // Replaced where Windows replaces a file open for deleting (POSIX semantics), else told when
    // the replacing fails, as Wine and older Windows do.
    QTest::newRow("shared for deleting too")
        << int(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) << false;
#endif
}

// A map viewer that shows the KMZ keeps it open; told before the logs are read, in one sentence
// that says what to do.
void ConverterTest::kmzOpenInAnotherProgram()
{
#ifndef Q_OS_WIN
    QSKIP("Only Windows keeps a file open elsewhere from being replaced.");
#else
    QFETCH(int, sharing);
    QFETCH(bool, toldBeforeReading);
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(kmz, "earlier result"));
    // Opened for reading, as a viewer would, with the sharing of the row. This handle is what
    // blocks the converter, so it has to stay open until the run is over.
    const HANDLE viewer = CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(kmz).utf16()), GENERIC_READ,
        DWORD(sharing), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(viewer != INVALID_HANDLE_VALUE);
    // Closes the handle if a check returns early; QTemporaryDir could not remove the file
    // otherwise.
    auto closeViewer = qScopeGuard([viewer] { CloseHandle(viewer); });
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));

    const Run run = runConverter({kmz, gps, px});
    // Where Windows does replace a file that is shared for deleting, the result must be a complete
    // KMZ. The same row may also end in the error, so both outcomes are let through.
    if (!toldBeforeReading && run.exitCode == 0) {
        QVERIFY(!readZip(kmz).isEmpty());
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(
                     QStringLiteral("\nError: The KMZ file %1 is open in another program (a map "
                                    "viewer?), which keeps it from being replaced. Close it "
                                    "there, or choose another name for the KMZ, and try again.\n")
                         .arg(QDir::toNativeSeparators(kmz))),
                 qPrintable(run.output));
        // The line about reading appears only if the error came late, when the replacing failed.
        // In the other rows the user is told before a long conversion starts.
        QCOMPARE(run.output.contains(QStringLiteral("Reading the GPS log")), !toldBeforeReading);
        // The guard is called off because the handle is closed by hand on the next line. That has
        // to come before the old content is read, since a file shared with none cannot be opened a
        // second time.
        closeViewer.dismiss();
        CloseHandle(viewer);
        QCOMPARE(readFile(kmz), QByteArray("earlier result"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"gps.txt", "out.kmz", "px.txt"}));
#endif
}

// The files here are odd in kind, size or number. A row says how the run ends: with 0 when the
// oddity can be passed over, with 1 when it cannot, and then the message has to tell the user
// which file and which line to look at.
void ConverterTest::hostileInputs_data()
{
    QTest::addColumn<QByteArray>("gps");
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QByteArray>("ini"); // the settings file, none when null
    // "gps", "px" or "ini": a named pipe in that file's place; "device": /dev/null as GPS log.
    QTest::addColumn<QString>("special");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // <gps>, <px> and <ini> stand for the paths

    const QByteArray gps = nmeaLog(30);
    const QByteArray px = "time,cps\n2026-06-03T10:00:05Z,1\n";
    // 1 << 20 = 1,048,576 bytes, the limit that the messages quote. The rows stay close to it on
    // either side, or go to twice its length.
    const int longest = 1 << 20;
    const QString notRegular = QStringLiteral(
        " is not a regular file (it is a pipe, a device or a socket). Choose the log file itself.");

    QTest::newRow("GPS log is a named pipe")
        << gps << px << QByteArray() << "gps" << 1 << "Error: The GPS log <gps>" + notRegular;
    QTest::newRow("PX log is a named pipe")
        << gps << px << QByteArray() << "px" << 1 << "Error: The PX log <px>" + notRegular;
    QTest::newRow("GPS log is a device") << gps << px << QByteArray() << "device" << 1
                                         << "Error: The GPS log /dev/null" + notRegular;
    QTest::newRow("settings file is a named pipe")
        << gps << px << QByteArray("") << "ini" << 1
        << "Error: The settings file <ini> is not a regular file (it is a pipe, a device or a "
           "socket). Remove it or put a text file in its place.";
    // Twice the longest line without a line end, so two errors apply. The one about binary data is
    // expected, because a remark about the length would not help.
    QTest::newRow("settings file of NUL bytes")
        << gps << px << QByteArray(2 * longest, '\0') << "" << 1
        << "Error: The settings file <ini> is not a text file: line 1 holds binary data (a NUL "
           "byte). Correct the file or remove it.";
    // One byte over the limit. A setting on a line that cannot be read might matter, so the run
    // stops here, unlike with an over-long comment in a log.
    QTest::newRow("settings line over the longest line")
        << gps << px << "palette=magma\n" + QByteArray(longest + 1, 'a') + "\nbands=3\n"
        << "" << 1
        << "Error: Line 2 of the settings file <ini> is longer than 1,048,576 bytes, the longest "
           "line that is read. Correct the line or remove it.";
    QTest::newRow("settings line of the longest length")
        << gps << px << "#" + QByteArray(longest - 1, 'a') + "\r\npalette=magma\n"
        << "" << 0 << "palette magma (PendrixToKMZ.ini line 2)";
    // The header has four letters and 1,048,576 commas, four bytes too many. Without the header no
    // column is known, so there is nothing to continue with.
    QTest::newRow("PX header over the longest line")
        << gps << "# tz=UTC\ntime" + QByteArray(longest, ',') + "\n2026-06-03T10:00:05Z,1\n"
        << QByteArray() << "" << 1
        << "Error: Line 2 of the PX log <px>, its header line, is longer than 1,048,576 bytes, "
           "the longest line that is read. Check that you chose the PX log.";
    // Not every over-long line before the header is fatal: this one is a comment, is skipped, and
    // the header after it is still found.
    QTest::newRow("PX comment over the longest line before the header")
        << gps << "#" + QByteArray(2 * longest, 'x') + "\n" + px << QByteArray() << "" << 0
        << "Matched 1 of 1";
    // The tail of the long line was once read as a line of its own, and its fix used.
    QByteArray lastLine = nmeaLine("GPRMC,100040,A,4700.1000,N,00800.0000,E,1.0,0.0,030626,,,A");
    // Takes the line end off, so the sentence is the very end of the file. It is valid in itself,
    // with a fix at 10:00:40, and would be a 31st fix if the tail were read as a line of its own.
    lastLine.chop(2);
    QTest::newRow("GPS log ends in an over-long line without a line end")
        << gps + QByteArray(2 * longest, 'x') + lastLine << px << QByteArray() << "" << 0
        << "GPS log gps.txt: 30 fixes from 2026-06-03 10:00:00 UTC to 2026-06-03 10:00:29 UTC\n"
           "  1 line skipped: 1 line too long\n    gps.txt:61: line too long\n";

    QByteArray sameNames = "time";
    QByteArray values = "2026-06-03T10:00:05Z";
    // Columns of the same name are told apart by a number, so the last can be chosen as "a
    // (20000)". Finding a free number for each by trying from the start would take some 200
    // million steps.
    for (int i = 0; i < 20000; ++i) {
        sameNames += ",a";
        values += "," + QByteArray::number(i);
    }
    QTest::newRow("20,000 columns of one name") << gps << sameNames + "\n" + values + "\n"
                                                << QByteArray("channel=a (20000)\n") << "" << 0
                                                << "Colouring the readings by \"a (20000)\"";
    QByteArray directives;
    QByteArray unknownKeys;
    // Names without meaning in great number: 200,000 different ones in the log, and in the
    // settings 100,000 that each occur twice. They are reported and ignored, and collecting them
    // must not take time that grows with the square of their number.
    for (int i = 0; i < 200000; ++i) {
        directives += "# n" + QByteArray::number(i) + "=v\n";
        unknownKeys += "k" + QByteArray::number(i % 100000) + "=v\n";
    }
    QTest::newRow("200,000 unknown directives and settings")
        << gps << directives + px << unknownKeys << "" << 0
        << "k99998, k99999\n  Lines \"# name=value\" at the top of the PX log that set "
           "nothing, kept as comments: n0, n1, n2,";
}

// Each hostile input ends within the time limit, in a result or an error that says what is
// wrong, and a failed run leaves the earlier KMZ as it was.
void ConverterTest::hostileInputs()
{
    QFETCH(QByteArray, gps);
    QFETCH(QByteArray, px);
    QFETCH(QByteArray, ini);
    QFETCH(QString, special);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
#ifndef Q_OS_UNIX
    if (!special.isEmpty()) {
        QSKIP("Named pipes and /dev/null are Unix's.");
    }
#endif

    QTemporaryDir dir;
    const QString configHome = dir.filePath(QStringLiteral("config"));
    const TestSettingsFile settings(configHome);
    const QString &iniPath = settings.path;
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));
    QString gpsPath = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    // Puts one input in place: a named pipe if the row asks for it under this name, nothing if the
    // content is null, else a file. A content that is empty but not null still makes a file.
    const auto place = [&special](const char *name, const QString &path,
                                  const QByteArray &content) {
        if (special == QLatin1String(name)) {
#ifdef Q_OS_UNIX
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
            return false;
#endif
        }
        return content.isNull() || writeFile(path, content);
    };
    QVERIFY(place("gps", gpsPath, gps));
    QVERIFY(place("px", pxPath, px));
    QVERIFY(place("ini", iniPath, ini));
    // gps.txt has been written as well, but the converter is given the device instead.
    if (special == QLatin1String("device")) {
        gpsPath = QStringLiteral("/dev/null");
    }
    QVERIFY(writeFile(kmz, "earlier result"));

    QElapsedTimer clock;
    clock.start();
    const Run run = runConverter({kmz, gpsPath, pxPath}, configHome);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    message.replace(QStringLiteral("<gps>"), QDir::toNativeSeparators(gpsPath))
        .replace(QStringLiteral("<px>"), QDir::toNativeSeparators(pxPath))
        .replace(QStringLiteral("<ini>"), QDir::toNativeSeparators(iniPath));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    // A converter that opened a pipe for reading would wait for a writer that never comes; the
    // limit stands for such a wait, too, apart from slow reading.
    QVERIFY(clock.elapsed() < 20000LL * slowdown);
    if (exitCode == 0) {
        // An odd input that is passed over must not be reported as an error, neither at the start
        // of the output nor on a later line.
        QVERIFY2(!run.output.startsWith(QStringLiteral("Error:")) &&
                     !run.output.contains(QStringLiteral("\nError:")),
                 qPrintable(run.output));
    } else {
        QCOMPARE(readFile(kmz), QByteArray("earlier result"));
    }
}

// A path is bytes: a name that is not UTF-8 opens its file and names the KMZ exactly, and a
// newline in a name does not start a report line of its own.
void ConverterTest::pathsAreBytes()
{
#ifndef Q_OS_UNIX
    QSKIP("Paths are bytes only on Unix.");
#else
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // QTemporaryDir cannot remove a name that its own decoding does not give back.
    const auto removeByteNames = qScopeGuard([&folder] {
        std::remove((folder + "/out\xE9.kmz").constData());
        std::remove((folder + "/gps\xE9.txt").constData());
    });
    {
        // Written with the C library, which takes the name as bytes. The byte E9 followed by a dot
        // is not valid UTF-8, so the name could not be passed through a QString and back.
        FILE *file = std::fopen((folder + "/gps\xE9.txt").constData(), "wb");
        QVERIFY(file != nullptr);
        const QByteArray log = nmeaLog(30);
        QCOMPARE(std::fwrite(log.constData(), 1, std::size_t(log.size()), file),
                 std::size_t(log.size()));
        QCOMPARE(std::fclose(file), 0);
    }
    // The part after the line break looks like an error of the converter. Printed as it is, it
    // would begin a line of the report.
    const QString px = dir.filePath(QStringLiteral("px\nError: not one.txt"));
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));

    // The shell hands the converter the bytes as printf makes them.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), emptyConfigHome());
    process.setProcessEnvironment(environment);
    // The shell receives the converter as $0, the folder as $1 and the PX log as $2, so no path
    // has to be quoted within the script. Octal 351 is the byte E9. With exec the converter takes
    // the shell's place, and the exit code is its own.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("e=$(printf '\\351'); exec \"$0\" \"$1/out$e.kmz\" "
                                  "\"$1/gps$e.txt\" \"$2\""),
                   QStringLiteral(CONVERTER_EXE), dir.path(), px});
    QVERIFY(process.waitForFinished(60000 * slowdown));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output));
    // The byte is shown as \xe9 in the report, so a name that cannot be decoded can still be
    // recognised.
    QVERIFY2(output.contains(QStringLiteral("Reading the GPS log ") + dir.path() +
                             QStringLiteral("/gps\\xe9.txt (NMEA 0183)\n")),
             qPrintable(output));
    // The line break in the name is shown as the two characters \n, which keeps the report to one
    // line for the log.
    QVERIFY2(output.contains(QStringLiteral("PX log px\\nError: not one.txt: 1 readings")),
             qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("\nError:")), qPrintable(output));
    QByteArrayList names;
    // The folder is listed through the system's own calls, because QDir would decode the names,
    // and the test is about their bytes.
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            names.append(entry->d_name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    // The two entries for the folder and its parent are listed by readdir as well. Beyond them
    // there are just the two logs and the KMZ under the exact name that was asked for.
    QCOMPARE(names,
             (QByteArrayList{".", "..", "gps\xE9.txt", "out\xE9.kmz", "px\nError: not one.txt"}));
    struct stat written {};
    QCOMPARE(::stat((folder + "/out\xE9.kmz").constData(), &written), 0);
    QVERIFY(written.st_size > 0);
#endif
}

// A GPS log from 10:00:00 to 10:00:29 and 10:05:30 to 10:05:59; a reading at 10:00:10 UTC lies
// at 47.0010 N, and each second of time offset moves it 0.0001° north.
void ConverterTest::settingsAndTheirOrder_data()
{
    QTest::addColumn<QByteArray>("ini"); // the settings file, none when empty
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QByteArray>("gps"); // empty: the GPS log above
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("latitude"); // of the first reading, when the run succeeds
    QTest::addColumn<QString>("message");

    // One reading at 10:00:10 UTC, with two channels for the row about the choice of a channel.
    // Its time has a zone of its own, so zone settings leave it alone.
    const QByteArray rows = "time,cps,dose\n2026-06-03T10:00:10Z,1,5\n";
    // The same moment written as local time at +02:00. With a wrong zone it would be at least an
    // hour off a track of six minutes, and the run would fail.
    const QByteArray localRows = "time,cps\n2026-06-03 12:00:10,1\n";
    QTest::newRow("default") << QByteArray() << rows << QByteArray() << QStringList{} << 0
                             << "47.0010000"
                             << "Matched 1 of 1";
    // 10:00:10 and 5 s more is second 15, at 47.0015. The report gives the value together with the
    // file and line it came from.
    QTest::newRow("settings file") << QByteArray("time-offset=5\n") << rows << QByteArray()
                                   << QStringList{} << 0 << "47.0015000"
                                   << "time offset 5 s (PendrixToKMZ.ini line 1)";
    // The log's line is nearer to the data than the settings file, and wins: 10 - 3.5 = 6.5 s, at
    // 47.00065. A section heading in the settings file and blanks around the equals sign do no
    // harm.
    QTest::newRow("directive over settings file")
        << QByteArray("[General]\ntime-offset=5\n") << "# time-offset = -3.5\n" + rows
        << QByteArray() << QStringList{} << 0 << "47.0006500"
        << "time offset -3.5 s (PX log line 1)";
    // All three places set the offset, to 5, 7 and 9 s, and the latitude shows which was used: 10
    // + 9 = 19 s, at 47.0019. The option is written as a time here, and reported in seconds.
    QTest::newRow("command line over directive")
        << QByteArray("time-offset=5\n") << "# time-offset=7\n" + rows << QByteArray()
        << QStringList{"--time-offset=00:00:09"} << 0 << "47.0019000"
        << "time offset 9 s (command line)";
    QTest::newRow("zone from the settings file")
        << QByteArray("data-tz=+02:00\n") << localRows << QByteArray() << QStringList{} << 0
        << "47.0010000"
        << "data zone +02:00 (PendrixToKMZ.ini line 1)";
    // For the PX log its own tz counts before data-tz, even when both are in the same file: at
    // +02:00 the reading is on the track, at +01:00 it would be an hour late. The report still
    // names the data zone, since that would apply to a GPS table without a zone.
    QTest::newRow("log's own zone over zone directive")
        << QByteArray("data-tz=-05:00\n") << "# data-tz=+01:00\n# tz=+02:00\n" + localRows
        << QByteArray() << QStringList{} << 0 << "47.0010000"
        << "data zone +01:00 (PX log line 1)";
    // On the command line the zone does win over the log's own, so that a wrong line can be
    // corrected without editing the log.
    QTest::newRow("zone option over the log's own zone")
        << QByteArray() << "# tz=+05:00\n" + localRows << QByteArray()
        << QStringList{"--data-tz=+02:00"} << 0 << "47.0010000"
        << "Matched 1 of 1";
    // The same precedence for a GPS table: as UTC its fixes are at 10:00:00 and 10:00:10, and the
    // reading at 10:00:05 lies half-way, at 47.0005. At +02:00 they would be two hours earlier.
    QTest::newRow("zone option over a table GPS log's own zone")
        << QByteArray() << QByteArray("time,cps\n2026-06-03T10:00:05Z,1\n")
        << QByteArray("# tz=+02:00\ntime,lat,lon\n2026-06-03 10:00:00,47,8\n"
                      "2026-06-03 10:00:10,47.001,8\n")
        << QStringList{"--data-tz=UTC"} << 0 << "47.0005000"
        << "Matched 1 of 1";
    // A line in the PX log also sets the zone for the other file: the table's 12:00:00 becomes
    // 10:00:00 UTC. So the PX log's directives have to be read before the GPS log.
    QTest::newRow("zone directive for the GPS log")
        << QByteArray() << QByteArray("# data-tz=+02:00\ntime,cps\n2026-06-03T10:00:05Z,1\n")
        << QByteArray("time,lat,lon\n2026-06-03 12:00:00,47,8\n2026-06-03 12:00:10,47.001,8\n")
        << QStringList{} << 0 << "47.0005000"
        << "Matched 1 of 1";
    // The GPS log has times of day alone here. The day from the directive puts it under the
    // reading; the one from the settings file would leave it years away.
    QTest::newRow("date directive for the GPS log")
        << QByteArray("date=2020-01-01\n") << "# date=2026-06-03\n" + rows
        << ggaOnly(nmeaLog(30, 300)) << QStringList{} << 0 << "47.0010000"
        << "date 2026-06-03 (PX log line 1)";
    // The same reading in the gap as in readingsAndOptions, with the limit set by a line of the
    // log and not by an option; the place is the same, 47.0029302.
    QTest::newRow("widest gap from a directive")
        << QByteArray() << QByteArray("# max-gap=600\ntime,cps\n2026-06-03T10:02:00Z,1\n")
        << QByteArray() << QStringList{} << 0 << "47.0029302"
        << "max gap 600 s (PX log line 1)";
    // One setting comes from the log and the other four from the settings file, each reported with
    // its own line. Precedence is decided for each setting separately, not for the files as a
    // whole. The directive's name is matched without regard to case.
    QTest::newRow("channel: directive over settings file")
        << QByteArray("channel=cps\npalette=magma\nbands=4\nscale=log\nrange=1:100\n")
        << "# CHANNEL=dose\n" + rows << QByteArray() << QStringList{} << 0 << "47.0010000"
        << "channel \"dose\" (PX log line 1)\n  range 1 to 100 (PendrixToKMZ.ini line 5)\n"
           "  bands 4 (PendrixToKMZ.ini line 3)\n  scale log (PendrixToKMZ.ini line 4)\n"
           "  palette magma (PendrixToKMZ.ini line 2)";
    // Lines that only look like settings are kept as comments and listed, so that a misspelt name
    // can be noticed. "serial" is listed once, though it occurs twice in different case.
    QTest::newRow("metadata lines are no settings")
        << QByteArray("colour=red\n") << "# serial=0042\n# Serial=7\n# operator=Ann\n" + rows
        << QByteArray() << QStringList{} << 0 << "47.0010000"
        << "Names in PendrixToKMZ.ini that are no setting, ignored: colour\n  Lines \"# "
           "name=value\" at the top of the PX log that set nothing, kept as comments: serial, "
           "operator";
    // Only lines above the header can set anything. With the offset applied the reading would be
    // at 47.0015.
    QTest::newRow("directive after the header is a comment")
        << QByteArray() << QByteArray("time,cps\n# time-offset=5\n2026-06-03T10:00:10Z,1\n")
        << QByteArray() << QStringList{} << 0 << "47.0010000"
        << "Matched 1 of 1";
    QTest::newRow("bad directive")
        << QByteArray() << "\n# time-offset=-0:0:nan\n" + rows << QByteArray() << QStringList{} << 1
        << ""
        << "Error: Line 2 of the PX log <px> sets time-offset to \"-0:0:nan\", but time-offset "
           "takes seconds such as -3600 or 12.5, or [-]HH:MM:SS.";
    // The option would override the directive, but a directive that cannot be read is an error
    // nevertheless, as with the zone line in the failures.
    QTest::newRow("bad directive, right option")
        << QByteArray() << "# bands=20\n" + rows << QByteArray() << QStringList{"--bands=3"} << 1
        << ""
        << "Error: Line 1 of the PX log <px> sets bands to \"20\"";
    // The comment and the empty line are counted, so the number is the one an editor shows.
    QTest::newRow("bad value in the settings file")
        << QByteArray("; mine\n\nmax-outside=-1\n") << rows << QByteArray() << QStringList{} << 1
        << ""
        << "Error: Line 3 of the settings file <ini> sets max-outside to \"-1\", but max-outside "
           "takes a number of seconds, 0 or more.";
    QTest::newRow("settings file line without a value")
        << QByteArray("palette magma\n") << rows << QByteArray() << QStringList{} << 1 << ""
        << "Error: Line 1 of the settings file <ini> is not \"name=value\"";
    // Each of the two is right in itself. The error has to name both places, since either could be
    // the one to change.
    QTest::newRow("log scale and a range from 0, from two places")
        << QByteArray("range=0:10\n") << rows << QByteArray() << QStringList{"--scale=log"} << 1
        << ""
        << "Error: scale=log (command line) needs a range whose minimum is above 0, but range "
           "(PendrixToKMZ.ini line 1) starts at 0.";
}

void ConverterTest::settingsAndTheirOrder()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, px);
    QFETCH(QByteArray, gps);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, latitude);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString configHome = dir.filePath(QStringLiteral("config"));
    const TestSettingsFile settings(configHome);
    const QString &settingsFile = settings.path;
    // A row without settings leaves no file and no folder, so it also covers a user who never made
    // one.
    if (!ini.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        QVERIFY(writeFile(settingsFile, ini));
    }
    const QString gpsPath = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gpsPath, gps.isEmpty() ? nmeaLog(30, 300) : gps));
    QVERIFY(writeFile(pxPath, px));

    const Run run = runConverter(options + QStringList{kmz, gpsPath, pxPath}, configHome);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    message.replace(QStringLiteral("<px>"), QDir::toNativeSeparators(pxPath))
        .replace(QStringLiteral("<ini>"), QDir::toNativeSeparators(settingsFile));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    if (exitCode == 0) {
        const KmzReadBack back = readBack(kmz);
        QVERIFY(!back.coordinates.isEmpty());
        // From the coordinates "8.0000000,47.0010000" only the part after the comma is taken, as
        // the track does not change its longitude.
        QCOMPARE(back.coordinates.first().section(QLatin1Char(','), 1), latitude);
    } else {
        // There was no KMZ before the run, so after a failure there must be none.
        QVERIFY(!QFileInfo::exists(kmz));
    }
}

// A GPS log from 10:00:00 to 10:00:29; one reading each second from 10:00:00.
void ConverterTest::colourScales_data()
{
    QTest::addColumn<QByteArrayList>("values");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QString>("message");

    // Nine bands of 10. A value on an edge belongs to the band above it, so 10 is in band 1, but
    // the upper end 90 stays in band 8. Values outside, -5 and 2000, take the end bands and are
    // not drawn grey.
    QTest::newRow("fixed range: at, below and above")
        << QByteArrayList{"-5", "0", "10", "45", "89.9", "90", "2e3"} << QStringList{"--range=0:90"}
        << QStringList{"#band-0", "#band-0", "#band-1", "#band-4", "#band-8", "#band-8", "#band-8"}
        << 9 << "range 0 to 90 (command line)";
    // Bands of 50 from -100: 40 lies in the third, from 0 to 50, and 50 starts the fourth. Over
    // the readings' own range the two would have taken the first and the last.
    QTest::newRow("fixed range wider than the readings")
        << QByteArrayList{"40", "50"} << QStringList{"--range=-100:100", "--bands=4"}
        << QStringList{"#band-2", "#band-3"} << 4 << "Matched 2 of 2";
    // The bands are 1 wide and start at the lowest value; 4, the highest, would begin a fifth band
    // and is put into the last.
    QTest::newRow("four bands over the readings' own range")
        << QByteArrayList{"0", "1", "2", "3", "4"} << QStringList{"--bands=4"}
        << QStringList{"#band-0", "#band-1", "#band-2", "#band-3", "#band-3"} << 4
        << "bands 4 (command line)";
    QTest::newRow("twelve bands") << QByteArrayList{"0", "12"} << QStringList{"--bands=12"}
                                  << QStringList{"#band-0", "#band-11"} << 12 << "Matched 2 of 2";
    // One decade for each band: 10 starts band 1 and 100 band 2, and 1000 as the upper end stays
    // there. Three readings are grey, but the message counts two, since the third has no value at
    // all and so is no matter of the scale.
    QTest::newRow("log scale, zero and negative readings grey")
        << QByteArrayList{"1", "10", "100", "1000", "0", "-3", ""}
        << QStringList{"--scale=log", "--bands=3"}
        << QStringList{"#band-0",   "#band-1",   "#band-2",  "#band-2",
                       "#no-value", "#no-value", "#no-value"}
        << 3
        << "2 placed readings of \"cps\" are 0 or less, which a log scale cannot show: they are "
           "drawn grey as \"no value\".";
    // The bands are 1 to 10, 10 to 100 and 100 to 1000. With a fixed range a value below the
    // minimum is shown in the first band as long as it is above 0.
    QTest::newRow("log scale over a fixed range")
        << QByteArrayList{"0.5", "5", "50", "5000"}
        << QStringList{"--scale=log", "--range=1:1000", "--bands=3"}
        << QStringList{"#band-0", "#band-0", "#band-1", "#band-2"} << 3 << "scale log";
    // Readings whose spread no double holds still get bands with edges, none grey.
    QTest::newRow("readings at the ends of the doubles")
        << QByteArrayList{"-1.7e308", "0", "1e308", "1.7e308"} << QStringList{}
        << QStringList{"#band-0", "#band-4", "#band-7", "#band-8"} << 9 << "Matched 4 of 4";
}

void ConverterTest::colourScales()
{
    QFETCH(QByteArrayList, values);
    QFETCH(QStringList, options);
    QFETCH(QStringList, styles);
    QFETCH(int, bands);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QByteArray log = "time,cps\n";
    for (int i = 0; i < values.size(); ++i) {
        // The number of the value is its second, so each reading falls on a fix of its own and the
        // order is kept.
        log += "2026-06-03T10:00:" + QByteArray::number(i).rightJustified(2, '0') + "Z," +
               values[i] + "\n";
    }
    QVERIFY(writeFile(px, log));

    const Run run = runConverter(options + QStringList{kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    const KmzReadBack back = readBack(kmz);
    QCOMPARE(back.styles, styles);
    // The track, its lone fixes, the bands and no value; every band a colour of its own.
    QCOMPARE(back.kml.styleIds.size(), bands + 3);
    QSet<QString> colors;
    for (int band = 0; band < bands; ++band) {
        colors.insert(back.kml.styleIconColors.value(QStringLiteral("band-%1").arg(band)));
    }
    // A set keeps equal colours once, so it has as many members as there are bands only if no two
    // bands look the same. A missing style would add an empty text at most once.
    QCOMPARE(colors.size(), bands);
}

void ConverterTest::palettes_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("last");

    QTest::newRow("viridis") << "viridis" << QColor(0x440154) << QColor(0xfde725);
    QTest::newRow("cividis") << "cividis" << QColor(0x00224e) << QColor(0xfee838);
    // The capital letter is on purpose: names of palettes are matched without regard to case.
    QTest::newRow("magma") << "Magma" << QColor(0x000004) << QColor(0xfcfdbf);
    QTest::newRow("plasma") << "plasma" << QColor(0x0d0887) << QColor(0xf0f921);
    QTest::newRow("inferno") << "inferno" << QColor(0x000004) << QColor(0xfcffa4);
}

void ConverterTest::palettes()
{
    QFETCH(QString, palette);
    QFETCH(QColor, first);
    QFETCH(QColor, last);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:00Z,1\n2026-06-03T10:00:01Z,2\n"));

    // Five bands, so that the ends of the palette are bands 0 and 4 and there is a middle one,
    // band 2.
    const Run run = runConverter(
        {QStringLiteral("--palette=") + palette, QStringLiteral("--bands=5"), kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const KmzReadBack back = readBack(kmz);
    // Goes through kmlColor, as the KML writes its colours in another order of bytes than QColor
    // does.
    const auto bandColor = [&back](int band) {
        return kmlColor(back.kml.styleIconColors.value(QStringLiteral("band-%1").arg(band)));
    };
    QCOMPARE(bandColor(0), first);
    QCOMPARE(bandColor(4), last);
    // The middle band lies between the ends, neither of them.
    const QColor middle = bandColor(2);
    QVERIFY(middle.isValid() && middle != first && middle != last);
}

// A time column "timestamp" of a log two hours ahead of UTC, and a column "Name": the readings
// keep their UTC times and names, the columns their values under the new names.
void ConverterTest::reservedColumnsKeepTimeAndName()
{
    QTemporaryDir dir;
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    const Run run = runConverter({kmz, QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                  QStringLiteral(TEST_DATA_DIR "/px/reserved-names.txt")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Each column that had to be renamed is reported with its old and its new name, for users who
    // look for it in the viewer.
    QVERIFY2(run.output.contains(QStringLiteral(
                 "PX columns whose names map viewers use for their own fields are in the KMZ "
                 "under other names: \"timestamp\" as \"timestamp_px\", \"Name\" as "
                 "\"Name_px\", \"icon\" as \"icon_px\"\n")),
             qPrintable(run.output));
    const KmlDocument kml = parseKml(readZip(kmz).value(0).data);
    QCOMPARE(kml.readings.size(), 2);
    const KmlPlacemark &first = kml.readings[0];
    // The time comes from the column "timestamp", so renaming the column for the output must not
    // keep it from being the time column: 10:00:00 in the log is 08:00:00 UTC.
    QCOMPARE(first.when, QStringLiteral("2026-06-03T08:00:00Z"));
    // The reading's name is built from the channel and the time. A field called "Name" could take
    // its place in a viewer, which the new name prevents.
    QCOMPARE(first.name, QStringLiteral("dose = 1.5 (2026-06-03 08:00:00 UTC)"));
    QVERIFY(balloonShowsNameAndFields(kml.styleBalloons.value(first.styleUrl.mid(1)),
                                      {"timestamp_px", "Name_px", "dose", "icon_px"}));
    QCOMPARE(kml.schemaFields, (QStringList{"timestamp_px string", "Name_px string", "dose double",
                                            "icon_px string"}));
    // The values are stored under the new names, the time as the log wrote it. The balloon, the
    // schema and the data must agree on these names, as the viewer joins them by name.
    QCOMPARE(first.data, (QMap<QString, QString>{{"timestamp_px", "2026-06-03 10:00:00"},
                                                 {"Name_px", "north gate"},
                                                 {"dose", "1.5"},
                                                 {"icon_px", "warning.png"}}));
    QCOMPARE(kml.readings[1].data.value(QStringLiteral("Name_px")), QStringLiteral("south gate"));
}

// Markup, quotes, a tab, accents, a control character and a byte that is no UTF-8 in names and
// values: every reader gets them back as they were, less what XML cannot carry.
void ConverterTest::readingTextReadsBackAsWritten()
{
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gps, nmeaLog(30, 300)));
    // In the log, quotes within a quoted field are doubled. The first row has all the awkward
    // characters, the second no text, and the third a mark in place of a number.
    QVERIFY(writeFile(pxPath,
                      "time,cps,\"a \"\"q\"\" <b>&\",note,empty\n"
                      "2026-06-03T10:00:00Z,1,\"x<y & \"\"z\"\"\",caf\xc3\xa9\tbar\x01\xff!,\n"
                      "2026-06-03T10:00:01Z,2,,,\n"
                      "2026-06-03T10:00:02Z,N/A,,,\n"));

    const Run run = runConverter({kmz, gps, pxPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const KmlDocument kml = parseKml(readZip(kmz).value(0).data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    QCOMPARE(kml.readings.size(), 3);
    // The control character is gone, as XML has no way to write it, and the byte FF has become the
    // replacement character. The column "empty" is missing from the map: a field without a value
    // is not written.
    const QMap<QString, QString> first{
        {QStringLiteral("time"), QStringLiteral("2026-06-03T10:00:00Z")},
        {QStringLiteral("cps"), QStringLiteral("1")},
        {QStringLiteral("a \"q\" <b>&"), QStringLiteral("x<y & \"z\"")},
        {QStringLiteral("note"), QStringLiteral("caf\u00e9\tbar\ufffd!")}};
    QCOMPARE(kml.readings[0].data, first);
    // Only the two fields with values are there, although the schema and the balloon list all five
    // columns.
    QCOMPARE(kml.readings[1].data.keys(), (QStringList{"cps", "time"}));
    QVERIFY(balloonShowsNameAndFields(kml.styleBalloons.value(kml.readings[0].styleUrl.mid(1)),
                                      {"time", "cps", "a \"q\" <b>&", "note", "empty"}));
    // "N/A" among the numbers keeps "cps" text, as the log wrote it.
    QCOMPARE(kml.schemaFields, (QStringList{"time string", "cps string", "a \"q\" <b>& string",
                                            "note string", "empty string"}));
    // A missing value's mark is drawn grey, and kept as the log wrote it.
    QCOMPARE(kml.readings[2].styleUrl, QStringLiteral("#no-value"));
    QCOMPARE(kml.readings[2].data.value(QStringLiteral("cps")), QStringLiteral("N/A"));
    // The name shows the mark as well, so a user sees why the reading is grey.
    QCOMPARE(kml.readings[2].name, QStringLiteral("cps = N/A (2026-06-03 10:00:02 UTC)"));
}

// A column is typed as numbers when every placed reading that has a value holds a number in it;
// the readings that were not placed do not count. `a` is the column, of the readings at 10:00:00
// and 10:00:01 (placed) and 11:00:00 (after the track).
void ConverterTest::columnsTypedByTheirPlacedValues_data()
{
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("firstValue"); // in doc.kml

    QTest::newRow("numbers") << QByteArray("time,a\n0Z,1\n1Z,2.5\n11Z,3\n") << "double"
                             << "1";
    // An empty field is no value and does not speak against numbers. The text "-1e3" is kept as it
    // was written and not turned into -1000.
    QTest::newRow("numbers and an empty field")
        << QByteArray("time,a\n0Z,-1e3\n1Z,\n11Z,3\n") << "double"
        << "-1e3";
    // The mark is a text that the KMZ keeps, and a field declared as a number could not hold it.
    // So one such reading makes the whole column text, although it can still colour the readings.
    QTest::newRow("a mark of a missing value among numbers")
        << QByteArray("time,a\n0Z,1\n1Z,N/A\n11Z,3\n") << "string"
        << "1";
    QTest::newRow("words") << QByteArray("time,a\n0Z,dry\n1Z,2\n11Z,3\n") << "string"
                           << "dry";
    // The word belongs to the reading at 11:00:00, which is not in the KMZ, so it must not decide
    // the type. The type is therefore known only once the readings have been placed.
    QTest::newRow("a word in a reading off the track")
        << QByteArray("time,a\n0Z,1\n1Z,2\n11Z,wet\n") << "double"
        << "1";
    // "NaN" does not pass for a number here. The number 3 is in the reading that was not placed,
    // so it does not count either.
    QTest::newRow("marks alone") << QByteArray("time,a\n0Z,NaN\n1Z,-\n11Z,3\n") << "string"
                                 << "NaN";
    // The comma becomes a point, as a field of the type double needs it; the text is otherwise the
    // log's.
    QTest::newRow("decimal commas, read with a point")
        << QByteArray("time;a\n0Z;1,5\n1Z;-0,25\n11Z;3\n") << "double"
        << "1.5";
}

void ConverterTest::columnsTypedByTheirPlacedValues()
{
    QFETCH(QByteArray, px);
    QFETCH(QString, type);
    QFETCH(QString, firstValue);
    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gps, nmeaLog(30)));
    // The rows use 0Z, 1Z and 11Z as short forms of the three times. The line break before them
    // keeps "1Z" from being found within "11Z".
    px.replace("\n0Z", "\n2026-06-03T10:00:00Z")
        .replace("\n1Z", "\n2026-06-03T10:00:01Z")
        .replace("\n11Z", "\n2026-06-03T11:00:00Z");
    QVERIFY(writeFile(pxPath, px));
    const Run run = runConverter({kmz, gps, pxPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const KmlDocument kml = parseKml(readZip(kmz).value(0).data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    QCOMPARE(kml.schemaFields, (QStringList{"time string", "a " + type}));
    QCOMPARE(kml.readings.size(), 2);
    QCOMPARE(kml.readings[0].data.value(QStringLiteral("a")), firstValue);
}

// Cron, services and root shells run the converter without a runtime directory of their own:
// its standard error stays for its own errors.
void ConverterTest::noQtWarningWithoutRuntimeDirectory_data()
{
    QTest::addColumn<bool>("unset");
    QTest::newRow("XDG_RUNTIME_DIR unset") << true;
    QTest::newRow("XDG_RUNTIME_DIR open to all") << false;
}

void ConverterTest::noQtWarningWithoutRuntimeDirectory()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no XDG_RUNTIME_DIR");
#else
    QFETCH(bool, unset);
    QTemporaryDir dir;
    // runConverter is not used, since the environment has to be changed and the standard error
    // looked at by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), emptyConfigHome());
    if (unset) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else {
        // Leave for others to read and enter is more than a runtime directory may have; Qt warns
        // of such a folder when it looks at it.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    }
    QProcess converter;
    converter.setProcessEnvironment(environment);
    converter.start(QStringLiteral(CONVERTER_EXE), {dir.filePath(QStringLiteral("drive.kmz")),
                                                    QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"),
                                                    QStringLiteral(EXAMPLES_DIR "/drive-px.txt")});
    QVERIFY(converter.waitForFinished(60000));
    QCOMPARE(converter.exitCode(), 0);
    // Not a single character is allowed, so any warning of Qt's would fail the test, whatever its
    // wording.
    QCOMPARE(QString::fromUtf8(converter.readAllStandardError()), QString());
#endif
}

void ConverterTest::logsAsSpreadsheetsSaveThem_data()
{
    QTest::addColumn<QByteArray>("gps");
    QTest::addColumn<QByteArray>("px");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("readAsWindows1252");

    // Eight rows: more than the first rows the delimiter is told by, so that both passes read
    // past them.
    QString readings = QStringLiteral("time\tTemp \u00b0C\tnote\r\n");
    QString table = QStringLiteral("time\tlat\tlon\r\n");
    // Reading and fix i share the second i, so each reading is placed on a fix. The degree sign in
    // the header and the accent in the values are what a wrong encoding would spoil.
    for (int i = 0; i < 8; ++i) {
        readings += QStringLiteral("2026-06-03T10:00:0%1Z\t18.%1\tcaf\u00e9\r\n").arg(i);
        table += QStringLiteral("2026-06-03T10:00:0%1Z\t47.000%1\t8\r\n").arg(i);
    }
    const QByteArray nmea = nmeaLog(30);
    // Lower case against "Temp °C" in the log: the match without regard to case has to work on
    // decoded text, not on bytes.
    const QStringList channel{QStringLiteral("--channel=temp \u00b0c")};
    QTest::newRow("PX log in UTF-16LE")
        << nmea << utf16WithByteOrderMark(readings) << channel << false;
    QTest::newRow("PX log in UTF-16BE")
        << nmea << utf16WithByteOrderMark(readings, true) << channel << false;
    // For these characters Latin-1 and Windows-1252 have the same bytes. Such a byte followed by
    // an ASCII character is not valid UTF-8, which is how the encoding is noticed.
    QTest::newRow("PX log in Windows-1252") << nmea << readings.toLatin1() << channel << true;
    // The directive stands above the header, in the same encoding, so the encoding has to be known
    // before the first line is interpreted.
    QTest::newRow("Windows-1252 channel directive")
        << nmea << QString(QStringLiteral("# channel=Temp \u00b0C\r\n") + readings).toLatin1()
        << QStringList{} << true;
    QTest::newRow("GPS table in UTF-16LE")
        << utf16WithByteOrderMark(table) << readings.toUtf8() << channel << false;
    QTest::newRow("GPS table in UTF-16BE")
        << utf16WithByteOrderMark(table, true) << readings.toUtf8() << channel << false;
    // The format of a GPS log is told by its first bytes, and in UTF-16 these are not "$G". It has
    // to be decoded first, also for formats that are plain ASCII.
    QTest::newRow("NMEA log in UTF-16LE") << utf16WithByteOrderMark(QString::fromLatin1(nmea))
                                          << readings.toUtf8() << channel << false;
}

// A spreadsheet's "Unicode Text" (UTF-16 with its byte order mark, tabs, CRLF) and a header
// from an older Windows program: the names, values and the channel read as they were meant.
void ConverterTest::logsAsSpreadsheetsSaveThem()
{
    QFETCH(QByteArray, gps);
    QFETCH(QByteArray, px);
    QFETCH(QStringList, options);
    QFETCH(bool, readAsWindows1252);

    QTemporaryDir dir;
    const QString gpsPath = dir.filePath(QStringLiteral("gps.txt"));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeFile(gpsPath, gps));
    QVERIFY(writeFile(pxPath, px));

    const Run run = runConverter(options + QStringList{kmz, gpsPath, pxPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Colouring the readings by \"Temp \u00b0C\"")),
             qPrintable(run.output));
    // Exactly once, though the log is read in two passes, and not at all for UTF-8 and UTF-16
    // logs.
    QCOMPARE(run.output.count(QStringLiteral("\n  The PX log is not UTF-8; read as "
                                             "Windows-1252.\n")),
             readAsWindows1252 ? 1 : 0);
    const KmlDocument kml = parseKml(readZip(kmz).value(0).data);
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    QCOMPARE(kml.readings.size(), 8);
    const QMap<QString, QString> last{
        {QStringLiteral("time"), QStringLiteral("2026-06-03T10:00:07Z")},
        {QStringLiteral("Temp \u00b0C"), QStringLiteral("18.7")},
        {QStringLiteral("note"), QStringLiteral("caf\u00e9")}};
    // The last reading is checked because it lies beyond the first rows; an encoding that was
    // applied only to those would show here.
    QCOMPARE(kml.readings.last().data, last);
    QCOMPARE(kml.readings.last().name,
             QStringLiteral("Temp \u00b0C = 18.7 (2026-06-03 10:00:07 UTC)"));
}

// A clock that gains 10 s in 5 h, set right at 08:00 and read at 13:00:10 when GPS showed
// 13:00:00: its readings land where those of an exact clock do, before, between and after
// the points.
void ConverterTest::driftingClockFollowsSyncPoints()
{
    const ClockRun exact = convertWithClock(pxLogOfClock(0, 0), {});
    // The points are given with the PX time first, as the clock showed it in local time, then the
    // GPS time in UTC. At 10:00:00 local both agree; at 15:00:10 the clock is 10 s ahead of
    // 13:00:00 UTC.
    const ClockRun drifting = convertWithClock(
        pxLogOfClock(0, 100), {"--time-sync=2026-06-03 10:00:00@2026-06-03T08:00:00Z",
                               "--time-sync=2026-06-03 15:00:10@2026-06-03T13:00:00Z"});
    QVERIFY2(exact.run.exitCode == 0, qPrintable(exact.run.output));
    QVERIFY2(drifting.run.exitCode == 0, qPrintable(drifting.run.output));
    // All readings from n = -1 to 101 are placed. With the next line this makes sure that the loop
    // compares the same reading in both lists.
    QCOMPARE(exact.coordinates.size(), 103);
    QCOMPARE(drifting.coordinates.size(), exact.coordinates.size());
    for (int i = 0; i < exact.coordinates.size(); ++i) {
        const double want = exact.coordinates[i].section(QLatin1Char(','), 1).toDouble();
        const double got = drifting.coordinates[i].section(QLatin1Char(','), 1).toDouble();
        // 1e-6 degrees are 0.06 s of clock on this track, so even the gain of a single reading,
        // 0.1 s, would be noticed if it were not corrected.
        QVERIFY2(std::abs(got - want) <= 1e-6, qPrintable(drifting.coordinates[i]));
    }
    // The gain is 100 ms in each 180 s, so 2 s an hour. The figures are for the first and the last
    // reading, which both lie outside the two points: the same rate is carried on to -0.1 s at n =
    // -1 and 10.1 s at n = 101.
    QVERIFY2(drifting.run.output.contains(
                 "Time sync: the PX clock was 0.1 s behind GPS at 2026-06-03 07:57:00 UTC and "
                 "10.1 s ahead of GPS at 2026-06-03 13:03:00 UTC: it gains 2 s an hour"),
             qPrintable(drifting.run.output));
    // The same points as lines of the PX log, read in its zone.
    const ClockRun fromLog =
        convertWithClock("# time-sync=2026-06-03 10:00:00@2026-06-03T08:00:00Z\n"
                         "# time-sync=2026-06-03 15:00:10@2026-06-03T13:00:00Z\n" +
                             pxLogOfClock(0, 100),
                         {});
    QCOMPARE(fromLog.coordinates, drifting.coordinates);
    // Without the points the same log is placed up to 10 s off.
    const ClockRun uncorrected = convertWithClock(pxLogOfClock(0, 100), {});
    // Shows that the log does need the correction; a drift too small to move a reading would make
    // the comparisons above meaningless.
    QVERIFY(uncorrected.coordinates != exact.coordinates);
}

// One point is the offset it gives: the same KMZ, byte for byte in every entry.
void ConverterTest::oneSyncPointIsTheOffset()
{
    // A clock without drift that is 4 s behind, so the sync point says that it showed 08:00:00 UTC
    // at 08:00:04.
    const QByteArray px = pxLogOfClock(-4000, 0);
    const ClockRun synced =
        convertWithClock(px, {"--time-sync=2026-06-03 10:00:00@2026-06-03T08:00:04Z"});
    const ClockRun offset = convertWithClock(px, {"--time-offset=4"});
    QVERIFY2(synced.run.exitCode == 0, qPrintable(synced.run.output));
    QVERIFY2(offset.run.exitCode == 0, qPrintable(offset.run.output));
    QVERIFY2(synced.run.output.contains(
                 "Time sync: the PX clock was 4.0 s behind GPS at 2026-06-03 07:57:00 UTC\n"),
             qPrintable(synced.run.output));
    // Equal sizes allow one index for both lists, and the check below for entries keeps two failed
    // runs from passing as equal.
    QCOMPARE(synced.entries.size(), offset.entries.size());
    QVERIFY(!synced.entries.isEmpty());
    for (int i = 0; i < synced.entries.size(); ++i) {
        QCOMPARE(synced.entries[i].name, offset.entries[i].name);
        // Compared with == and not with QCOMPARE, so that a failure names the entry and does not
        // print its bytes.
        QVERIFY2(synced.entries[i].data == offset.entries[i].data,
                 qPrintable(synced.entries[i].name));
    }
}

// Points that cannot make a correction, found once the PX log's zone reads them.
void ConverterTest::syncPointsRefused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // Written in two ways, but 10:00:00 at +02:00 is 08:00:00 UTC, so both give the same moment of
    // the PX clock. A rate between them would mean a division by zero.
    QTest::newRow("same PX time")
        << QStringList{"--time-sync=2026-06-03 10:00:00@2026-06-03T08:00:00Z",
                       "--time-sync=2026-06-03T08:00:00Z@2026-06-03T08:00:05Z"}
        << "Error: The time-sync points \"2026-06-03 10:00:00@2026-06-03T08:00:00Z\" and "
           "\"2026-06-03T08:00:00Z@2026-06-03T08:00:05Z\" (command line) give the same PX time: "
           "each point needs a PX time of its own.";
    // The later point is given first on the command line, and the message lists them by PX time.
    // Between the two the PX clock goes forward by five hours and GPS back by one.
    QTest::newRow("clocks in opposite order")
        << QStringList{"--time-sync=2026-06-03 15:00:00@2026-06-03T12:00:00Z",
                       "--time-sync=2026-06-03 10:00:00@2026-06-03T13:00:00Z"}
        << "Error: The time-sync points \"2026-06-03 10:00:00@2026-06-03T13:00:00Z\" and "
           "\"2026-06-03 15:00:00@2026-06-03T12:00:00Z\" (command line) are not in the same "
           "order on both clocks: the later PX time must have the later GPS time, or the "
           "correction would run backwards.";
    // The log writes the year first, and its dates do not settle whether 03/06 has the day or the
    // month first. A point is read by the rules of the log and not by rules of its own.
    QTest::newRow("PX time the log's rules cannot read")
        << QStringList{"--time-sync=03/06/2026 10:00:00@2026-06-03T08:00:00Z"}
        << "Error: The time-sync point \"03/06/2026 10:00:00@2026-06-03T08:00:00Z\" (command "
           "line) gives a PX time that the PX log's own rules cannot read: write it as the log "
           "writes its times, date included.";
    // Applying both would correct the clock twice, so neither is given precedence, although both
    // come from the command line.
    QTest::newRow("with an offset")
        << QStringList{"--time-sync=2026-06-03 10:00:00@2026-06-03T08:00:00Z", "--time-offset=1"}
        << "time-sync (command line) and time-offset (command line) both set the PX clock: "
           "give one of them.";
}

void ConverterTest::syncPointsRefused()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    const ClockRun refused = convertWithClock(pxLogOfClock(0, 0), options);
    QVERIFY2(refused.run.exitCode != 0, qPrintable(refused.run.output));
    QVERIFY2(refused.run.output.contains(message), qPrintable(refused.run.output));
    // The refusal comes before anything is written, so no KMZ is there to be read back.
    QVERIFY(refused.entries.isEmpty());
}

// Provides a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(ConverterTest)
#include "tst_converter.moc"

// A known survey over a GPS log from 10:00:00 to 10:00:29 and 10:05:30 to 10:05:59, 0.0001°
// (11.1195 m) north a second from 47 N 8 E, with a gap of 5 minutes the distance does not
// bridge: 29 + 20 seconds travelled, 544.86 m. Seven readings are placed; each stands for the
// time to the next, at most the 120 s of max-gap: 10, 10, 9, 120, 10, 10 and 0 s. One in the gap
// and one after the track are left out, however high.
void ConverterTest::surveySummaryHasKnownAnswers_data()
{
    // The header decides the order of the columns and where the unit is found. The readings are
    // the same in each row, so rows differ only in how they are named, divided into bands and held
    // against an alarm level.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("unit");
    // The shares are of the 169 s that the seven readings stand for together: 140 / 169 = 82.8 %,
    // 19 / 169 = 11.2 % and 10 / 169 = 5.9 %. The highest band is named first, as in a legend read
    // from above.
    QTest::addColumn<QString>("bandsLine");
    // A reading is either here or in the alarm folder, so the two lists together have seven
    // entries in each row: with an alarm level of 0.4 they are four and three.
    QTest::addColumn<QStringList>("styles");      // of the folder "Readings"
    QTest::addColumn<QStringList>("alarmStyles"); // of the folder of the alarm level
    QTest::addColumn<QString>("outsideLine");     // on readings beyond edges given outright

    // 0.1, 0.2 and 0.05 stand for 140 s, 0.3 and 0.4 for 10 s, 0.84 and 0.5 for 19 s.
    QTest::newRow("edges from a standard, an alarm level, the unit in the column's name")
        << QByteArray("time,dose_rate [µSv/h],temp_C")
        << QStringList{"--bands=0,0.25,0.5,1", "--alarm=0.4"} << "dose_rate"
        << "µSv/h"
        << "Time per band of dose_rate: 0.5 – 1: 19 s (11.2 %); 0.25 – 0.5: 10 s (5.9 %); "
           "0 – 0.25: 2 min 20 s (82.8 %)"
        << QStringList{"#band-0", "#band-1", "#band-0", "#band-0"}
        << QStringList{"#alarm-band-2", "#alarm-band-2", "#alarm-band-1"} << QString();
    // Three equal bands over the placed readings' own range, 0.05 to 0.84, known only after the
    // first pass: 0.1, 0.3, 0.2 and 0.05 stand for 150 s, 0.5 and 0.4 for 10 s, 0.84 for 9 s.
    QTest::newRow("bands over the readings' range, the unit set")
        << QByteArray("time,dose_rate,temp_C") << QStringList{"--bands=3", "--unit=µSv/h"}
        << "dose_rate"
        << "µSv/h"
        << "Time per band of dose_rate: 0.58 – 0.84: 9 s (5.3 %); 0.31 – 0.58: 10 s (5.9 %); "
           "0.05 – 0.31: 2 min 30 s (88.8 %)"
        << QStringList{"#band-0", "#band-0", "#band-2", "#band-0", "#band-0", "#band-1", "#band-1"}
        << QStringList{} << QString();
    // The range 0.05 to 0.84 gives bands of 0.2633, with edges at 0.3133 and 0.5767, shown as 0.31
    // and 0.58. So 0.3 is still in the first band, 0.4 and 0.5 are in the second, and 0.84 is in
    // the third, whatever unit is printed.
    QTest::newRow("the unit set wins over the column's")
        << QByteArray("time,dose_rate [cps],temp_C") << QStringList{"--bands=3", "--unit=µSv/h"}
        << "dose_rate"
        << "µSv/h"
        << "Time per band of dose_rate: 0.58 – 0.84: 9 s (5.3 %); 0.31 – 0.58: 10 s (5.9 %); "
           "0.05 – 0.31: 2 min 30 s (88.8 %)"
        << QStringList{"#band-0", "#band-0", "#band-2", "#band-0", "#band-0", "#band-1", "#band-1"}
        << QStringList{} << QString();
    // 0.05 below the one band, 0.84 above it: both in it, and counted.
    QTest::newRow("one band between two edges, readings beyond both")
        << QByteArray("time,dose_rate,temp_C") << QStringList{"--bands=0.1,0.5"} << "dose_rate"
        << QString() << "Time per band of dose_rate: 0.1 – 0.5: 2 min 49 s (100.0 %)"
        << QStringList{"#band-0", "#band-0", "#band-0", "#band-0", "#band-0", "#band-0", "#band-0"}
        << QStringList{}
        << "Outside the bands' edges: 1 below the first edge took the first band, 1 above the "
           "last edge took the last band";
    // The channel is given without the unit that the header puts after it, and the temperature
    // stands before it. As the first numeric column it would have been chosen without the option.
    QTest::newRow("channel named without its unit, the unit in round brackets")
        << QByteArray("time,temp_C,pm25 (µg/m³)")
        << QStringList{"--channel=pm25", "--bands=0,0.25,0.5,1", "--alarm=0.4"} << "pm25"
        << "µg/m³"
        << "Time per band of pm25: 0.5 – 1: 19 s (11.2 %); 0.25 – 0.5: 10 s (5.9 %); "
           "0 – 0.25: 2 min 20 s (82.8 %)"
        << QStringList{"#band-0", "#band-1", "#band-0", "#band-0"}
        << QStringList{"#alarm-band-2", "#alarm-band-2", "#alarm-band-1"} << QString();
}

void ConverterTest::surveySummaryHasKnownAnswers()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, options);
    QFETCH(QString, channel);
    QFETCH(QString, unit);
    QFETCH(QString, bandsLine);
    QFETCH(QStringList, styles);
    QFETCH(QStringList, alarmStyles);
    QFETCH(QString, outsideLine);

    QTemporaryDir dir;
    const QString gps = dir.filePath(QStringLiteral("gps.txt"));
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    // The same log with the gap of 301 s as in other tests, so that one reading can fall into the
    // gap.
    QVERIFY(writeFile(gps, nmeaLog(30, 300)));
    // The colour channel's column before or after the temperature's.
    const bool channelFirst = header.indexOf("temp_C") > header.indexOf(channel.toUtf8());
    // The time, then the channel's value and the temperature. The two rows with 9.9 and 99 lie in
    // the gap and after the track; if they were counted, they would be the highest of both
    // columns.
    const QList<QPair<QByteArray, QPair<QByteArray, QByteArray>>> rows = {
        {"10:00:00", {"0.1", "20"}}, {"10:00:10", {"0.3", "21"}}, {"10:00:20", {"0.84", "22"}},
        {"10:00:29", {"0.2", "23"}}, {"10:03:00", {"9.9", "99"}}, {"10:05:30", {"0.05", "24"}},
        {"10:05:40", {"0.5", "25"}}, {"10:05:50", {"0.4", "26"}}, {"11:00:00", {"9.9", "99"}}};
    QByteArray log = header + '\n';
    for (const auto &[time, values] : rows) {
        // The names in the header are only names, so the values have to be written in the header's
        // order; otherwise the temperatures would end up under the channel.
        log += "2026-06-03T" + time + "Z," +
               (channelFirst ? values.first + ',' + values.second
                             : values.second + ',' + values.first) +
               '\n';
    }
    QVERIFY(writeFile(px, log));

    const Run run = runConverter(options + QStringList{kmz, gps, px});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Puts the unit after a number with a blank, or leaves the number alone when the row has no
    // unit, which must not leave a blank at the end.
    const auto value = [&unit](const QString &number) {
        return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
    };
    // From the first placed reading to the last, 10:00:00 to 10:05:50, gap included; the distance
    // leaves the gap out, and 544.86 m is shown as 545 m.
    const QString surveyLine =
        QStringLiteral("Survey: 7 readings placed, 2 left out, from 2026-06-03 10:00:00 UTC to "
                       "2026-06-03 10:05:50 UTC (5 min 50 s), 545 m along the track");
    // The mean is that of the readings, not weighted by time: the seven values add up to 2.39, and
    // 2.39 / 7 = 0.341429 to six digits. The lowest is the first reading after the gap, second 30
    // of the movement, at 47.0030.
    const QString channelLine =
        QStringLiteral("%1: lowest %2 at 2026-06-03 10:05:30 UTC (47.003000 N, 8.000000 E), mean "
                       "%3, highest %4 at 2026-06-03 10:00:20 UTC (47.002000 N, 8.000000 E), of "
                       "7 readings")
            .arg(channel, value(QStringLiteral("0.05")), value(QStringLiteral("0.341429")),
                 value(QStringLiteral("0.84")));
    // The other numeric column is summed up too, always without a unit as its header has none in
    // brackets. Its seven values run from 20 to 26, with the mean 23.
    const QString otherLine = QStringLiteral(
        "temp_C: lowest 20 at 2026-06-03 10:00:00 UTC (47.000000 N, 8.000000 E), mean 23, "
        "highest 26 at 2026-06-03 10:05:50 UTC (47.005000 N, 8.000000 E), of 7 readings");
    // At the level counts as reached, but not as above it: 0.84, 0.5 and 0.4 are three readings,
    // while the time above is the 9 s and 10 s of the first two. The last reading stands for no
    // time in any case.
    const QString alarmLine =
        QStringLiteral("Alarm level %1 of %2: 3 readings at or above it, 19 s above it, the "
                       "first at 2026-06-03 10:00:20 UTC, the last at 2026-06-03 10:05:50 UTC")
            .arg(value(QStringLiteral("0.4")), channel);
    // The line break belongs to what is looked for, so nothing may follow the expected text on its
    // line.
    for (const QString &line : {surveyLine, channelLine, otherLine, bandsLine}) {
        QVERIFY2(run.output.contains(line + QLatin1Char('\n')), qPrintable(run.output));
    }
    // Compared in both directions: a row without an alarm level must not have the line.
    QCOMPARE(run.output.contains(alarmLine), !alarmStyles.isEmpty());
    QCOMPARE(run.output.contains(QStringLiteral("Outside the bands' edges")),
             !outsideLine.isEmpty());
    QVERIFY2(run.output.contains(outsideLine), qPrintable(run.output));

    const KmzReadBack back = readBack(kmz);
    const KmlDocument &kml = back.kml;
    QVERIFY2(kml.parsed, qPrintable(kml.error));
    // A snippet and a description come before the styles, which is the place that the KML schema
    // gives them.
    QCOMPARE(kml.documentChildOrder.mid(0, 4),
             (QStringList{"name", "open", "Snippet", "description"}));
    QCOMPARE(kml.snippet,
             QStringLiteral("7 readings over 5 min 50 s, 545 m; highest %1 %2 at 2026-06-03 "
                            "10:00:20 UTC%3")
                 .arg(channel, value(QStringLiteral("0.84")),
                      alarmStyles.isEmpty() ? QString()
                                            : QStringLiteral("; 3 at or above the alarm level")));
    // The description's table: the report's figures, each band's among them, in its cells.
    QStringList cells = {QStringLiteral("5 min 50 s"),
                         QStringLiteral("545 m"),
                         value(QStringLiteral("0.05")),
                         value(QStringLiteral("0.341429")),
                         value(QStringLiteral("0.84")),
                         QStringLiteral("2026-06-03 10:00:20 UTC, 47.002000 N, 8.000000 E")};
    // Takes the figures for the bands out of the report's line instead of stating them again.
    // Behind the line's title, "0.5 – 1: 19 s (11.2 %)" is split at the colon and the bracket into
    // the label, the time and the share; chopped(1) drops the closing bracket.
    for (const QString &band :
         bandsLine.section(QStringLiteral(": "), 1).split(QStringLiteral("; "))) {
        const QString label = band.section(QStringLiteral(": "), 0, 0);
        const QString time =
            band.section(QStringLiteral(": "), 1).section(QStringLiteral(" ("), 0, 0);
        cells << label << time << band.section(QStringLiteral(" ("), 1).chopped(1);
    }
    for (const QString &cell : cells) {
        // Between the end of one tag and the start of the next the cell must hold this text and
        // nothing more, so "9 s" is not found within "19 s".
        QVERIFY2(kml.description.contains(QLatin1String(">") + cell + QLatin1String("<")),
                 qPrintable(cell + QLatin1Char('\n') + kml.description));
    }

    // The highest and lowest at their readings' places, the folder first.
    QCOMPARE(kml.folderNames.first(), QStringLiteral("Summary"));
    // Exactly two placemarks, the highest and then the lowest, which the indexes below rely on.
    const QVector<KmlPlacemark> extremes = kml.summaryFolders.value(QStringLiteral("Summary"));
    QCOMPARE(extremes.size(), 2);
    QCOMPARE(extremes[0].name, QStringLiteral("Highest %1: %2").arg(channel, value("0.84")));
    QCOMPARE(extremes[0].coordinates.section(QLatin1Char(','), 0, 1),
             QStringLiteral("8.0000000,47.0020000"));
    QCOMPARE(extremes[0].when, QStringLiteral("2026-06-03T10:00:20Z"));
    // 22 is the temperature of the reading with 0.84: the description shows all values of that
    // same reading, not the highest of each column.
    QVERIFY2(extremes[0].description.contains(QStringLiteral(">22<")),
             qPrintable(extremes[0].description));
    QCOMPARE(extremes[1].name, QStringLiteral("Lowest %1: %2").arg(channel, value("0.05")));
    QCOMPARE(extremes[1].coordinates.section(QLatin1Char(','), 0, 1),
             QStringLiteral("8.0000000,47.0030000"));

    // The readings at or above the alarm level in their folder alone, the others in Readings.
    QCOMPARE(back.styles, styles);
    const QString alarmFolder = QStringLiteral("At or above ") + value(QStringLiteral("0.4"));
    // Without an alarm level the folder is absent, not empty.
    QCOMPARE(kml.folderNames.contains(alarmFolder), !alarmStyles.isEmpty());
    QStringList alarmNames;
    QStringList gotAlarmStyles;
    // value() gives an empty list when there is no such folder, so the loop does nothing and the
    // comparison is with an empty list of styles.
    for (const KmlPlacemark &reading : kml.summaryFolders.value(alarmFolder)) {
        alarmNames.append(reading.name);
        gotAlarmStyles.append(reading.styleUrl);
        // The alarm readings have styles of their own for their bands, and each one in use has to
        // be defined in the document.
        QVERIFY(kml.styleIds.contains(reading.styleUrl.mid(1)));
    }
    QCOMPARE(gotAlarmStyles, alarmStyles);
    if (!alarmStyles.isEmpty()) {
        // In the order of the log, not of the values. 0.4 is among them, as the level itself
        // belongs to the folder.
        QCOMPARE(alarmNames, (QStringList{QStringLiteral("%1 = %2 (2026-06-03 10:00:20 UTC)")
                                              .arg(channel, value(QStringLiteral("0.84"))),
                                          QStringLiteral("%1 = %2 (2026-06-03 10:05:40 UTC)")
                                              .arg(channel, value(QStringLiteral("0.5"))),
                                          QStringLiteral("%1 = %2 (2026-06-03 10:05:50 UTC)")
                                              .arg(channel, value(QStringLiteral("0.4")))}));
    }
    QCOMPARE(kml.readings.first().name,
             QStringLiteral("%1 = %2 (2026-06-03 10:00:00 UTC)").arg(channel, value("0.1")));
}
