// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpslog.h"
#include "nmea.h"
#include "nmeasentence.h"
#include "testfiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What build() leaves for a test to look at: dated is the answer of the builder's finish(), and
// skips holds the lines left out, with their reasons.
struct Built {
    bool dated = false;
    Track track;
    SkipLog skips{QStringLiteral("gps.txt")};
};

// Feeds the lines in order, numbered from 1. The builder finishes before the track does, because
// fixes without a date can get their day from fallbackDay as late as that call.
void build(const QList<QByteArray> &lines, std::optional<qint64> fallbackDay, Built &built)
{
    NmeaTrackBuilder builder(built.skips, built.track);
    qint64 number = 0;
    for (const QByteArray &line : lines) {
        builder.addLine(line, ++number);
    }
    built.dated = builder.finish(fallbackDay);
    built.track.finish();
}

// Six decimals for the position, and the altitude only when it is known. An unknown altitude thus
// gives a shorter text and cannot pass for 0.0.
QString fixText(const Fix &fix)
{
    QString text =
        formatIsoUtc(fix.time) +
        QStringLiteral(" %1 %2").arg(fix.latitude(), 0, 'f', 6).arg(fix.longitude(), 0, 'f', 6);
    if (!std::isnan(fix.altitude)) {
        text += QStringLiteral(" %1").arg(double(fix.altitude), 0, 'f', 1);
    }
    return text;
}

// Keeps the track's order, so comparing the list checks the number and order of the fixes too.
QStringList fixTexts(const Track &track)
{
    QStringList texts;
    for (const Fix &fix : track.points()) {
        texts.append(fixText(fix));
    }
    return texts;
}

// Gives 1994-03-23 12:35:19 at 48° 07.038' = 48.117300 and 11° 31.000' = 11.516667. nmeaSentence()
// adds the dollar and the checksum to the text.
const QByteArray rmc =
    nmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
// Same second and position as rmc, with an altitude but no date. That makes it fit both for the
// merging rows and for a log without a date.
const QByteArray gga =
    nmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
// An AIS position report as a ship's multiplexer passes it on.
const QByteArray aivdm = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";

} // namespace

class NmeaTest : public QObject {
    Q_OBJECT

private slots:
    void sentences_data();
    void sentences();
    void dates_data();
    void dates();
    void logWithoutDateNeedsOne();
    void aisSentencesBeforeTheFirstFix_data();
    void aisSentencesBeforeTheFirstFix();
    void realReceiverLogs_data();
    void realReceiverLogs();
};

// One epoch's sentences → the fix it gives, or none, and what was skipped.
void NmeaTest::sentences_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("fixes");
    QTest::addColumn<QString>("skipped");

    // The text of the fix that rmc alone gives. Rows add " 545.4" where gga supplies the altitude.
    const QString fix = QStringLiteral("1994-03-23T12:35:19Z 48.117300 11.516667");
    QTest::newRow("RMC") << QList<QByteArray>{rmc} << QStringList{fix} << "";
    QTest::newRow("RMC and GGA merge, altitude from GGA")
        << QList<QByteArray>{rmc, gga} << QStringList{fix + " 545.4"} << "";
    QTest::newRow("GGA before RMC in one epoch")
        << QList<QByteArray>{gga, rmc} << QStringList{fix + " 545.4"} << "";
    QTest::newRow("junk before the dollar")
        << QList<QByteArray>{"1712 garbage>" + rmc} << QStringList{fix} << "";
    // Everything is lowered, then the letters of the fields are put back, which leaves only the
    // checksum's digits in lower case. The others must return because the checksum is taken over
    // them.
    QTest::newRow("lower-case checksum") << QList<QByteArray>{rmc.toLower()
                                                                  .replace("gprmc", "GPRMC")
                                                                  .replace(",a,", ",A,")
                                                                  .replace(",n,", ",N,")
                                                                  .replace(",e,", ",E,")
                                                                  .replace(",w", ",W")}
                                         << QStringList{fix} << "";
    QTest::newRow("no checksum")
        << QList<QByteArray>{"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"}
        << QStringList{fix} << "";
    // One digit of the latitude changes while the old checksum stays, so the line must give no fix
    // at all.
    QTest::newRow("checksum mismatch")
        << QList<QByteArray>{QByteArray(rmc).replace("4807.038", "4807.039")} << QStringList{}
        << "1 line skipped: 1 checksum mismatch";
    // The sentence type is told without regard to the talker before it, and sentences of different
    // talkers merge: the BD altitude joins the GN fix.
    QTest::newRow("other talkers")
        << QList<QByteArray>{nmeaSentence("GNRMC,123519,A,4807.038,N,01131.000,E,,,230394,,"),
                             nmeaSentence(
                                 "BDGGA,123519,4807.038,N,01131.000,E,2,08,0.9,10.0,M,,M,,")}
        << QStringList{fix + " 10.0"} << "";
    // 33° 51' is 33.85 and 151° 12.6' is 151.21, both negative for S and W. The date in the
    // sentence wins over the fallback day that sentences() passes.
    QTest::newRow("southern and western")
        << QList<QByteArray>{nmeaSentence("GPRMC,000000,A,3351.000,S,15112.600,W,,,010126,,")}
        << QStringList{"2026-01-01T00:00:00Z -33.850000 -151.210000"} << "";
    QTest::newRow("fraction of a second")
        << QList<QByteArray>{nmeaSentence("GPRMC,123519.25,A,4807.038,N,01131.000,E,,,230394,,")}
        << QStringList{"1994-03-23T12:35:19.250Z 48.117300 11.516667"} << "";
    QTest::newRow("minutes with eleven decimals")
        << QList<QByteArray>{nmeaSentence(
               "GPRMC,123519,A,4807.03800000000,N,01131.00000000000,E,,,230394,,")}
        << QStringList{fix} << "";
    // Second 60 is held at 23:59:59.999 of the same day. Counted on, it would fall on 1 January.
    QTest::newRow("leap second: the last moment of its minute")
        << QList<QByteArray>{nmeaSentence("GPRMC,235960.5,A,4807.038,N,01131.000,E,,,311216,,")}
        << QStringList{"2016-12-31T23:59:59.999Z 48.117300 11.516667"} << "";
    QTest::newRow("RMC status V") << QList<QByteArray>{nmeaSentence(
                                         "GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,")}
                                  << QStringList{}
                                  << "1 line skipped: 1 invalid fix (RMC status not A)";
    // The GGA is one second later than the RMC, so a second fix would show up if quality 0 were
    // let through.
    QTest::newRow("GGA quality 0")
        << QList<QByteArray>{rmc, nmeaSentence("GPGGA,123520,4807.038,N,01131.000,E,0,00,,,M,,M,,")}
        << QStringList{fix} << "1 line skipped: 1 invalid fix (GGA quality 0)";
    // GLL has a time but no date and takes the day from the RMC before it. 48° 07.100' is
    // 48.118333.
    QTest::newRow("GLL status A, dated by RMC")
        << QList<QByteArray>{rmc, nmeaSentence("GPGLL,4807.100,N,01131.100,E,123520,A,A")}
        << QStringList{fix, "1994-03-23T12:35:20Z 48.118333 11.518333"} << "";
    QTest::newRow("GLL status V")
        << QList<QByteArray>{rmc, nmeaSentence("GPGLL,4807.100,N,01131.100,E,123520,V,N")}
        << QStringList{fix} << "1 line skipped: 1 invalid fix (GLL status not A)";
    // Empty fields read as numbers would put a fix at 0° 0'.
    QTest::newRow("empty position is missing, not zero")
        << QList<QByteArray>{rmc, nmeaSentence("GPGGA,123520,,,,,1,08,0.9,545.4,M,,M,,")}
        << QStringList{fix} << "1 line skipped: 1 fix without a valid position";
    QTest::newRow("empty altitude stays unknown")
        << QList<QByteArray>{rmc,
                             nmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,,M,,M,,")}
        << QStringList{fix} << "";
    // None of these lines counts as skipped, not even the empty one. Text that is neither a
    // sentence nor a comment does, as the "hello" row shows.
    QTest::newRow("other sentences and comments ignored")
        << QList<QByteArray>{"# a comment", nmeaSentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"),
                             rmc, ""}
        << QStringList{fix} << "";
    QTest::newRow("AIS sentences passed over")
        << QList<QByteArray>{aivdm, rmc, aivdm} << QStringList{fix} << "";
    QTest::newRow("text that is no sentence") << QList<QByteArray>{rmc, "hello"} << QStringList{fix}
                                              << "1 line skipped: 1 not an NMEA sentence";
    // 47° 60.000' is 47 + 60 / 60 = 48, so exactly 60 is accepted. The next row shows that 60.001
    // is not.
    QTest::newRow("60 minutes are the next degree")
        << QList<QByteArray>{nmeaSentence("GPRMC,123519,A,4760.000,N,00760.000,E,,,230394,,")}
        << QStringList{"1994-03-23T12:35:19Z 48.000000 8.000000"} << "";
    QTest::newRow("more than 60 minutes")
        << QList<QByteArray>{nmeaSentence("GPRMC,123519,A,4760.001,N,00800.000,E,,,230394,,")}
        << QStringList{} << "1 line skipped: 1 fix without a valid position";
    // 89 + 1 = 90 and 179 + 1 = 180: the ends of both ranges still count as valid positions.
    QTest::newRow("60 minutes past 89 degrees")
        << QList<QByteArray>{nmeaSentence("GPRMC,123519,A,8960.000,S,17960.000,W,,,230394,,")}
        << QStringList{"1994-03-23T12:35:19Z -90.000000 -180.000000"} << "";
    QTest::newRow("latitude beyond 90")
        << QList<QByteArray>{nmeaSentence("GPRMC,123519,A,9107.038,N,01131.000,E,,,230394,,")}
        << QStringList{} << "1 line skipped: 1 fix without a valid position";
}

void NmeaTest::sentences()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, fixes);
    QFETCH(QString, skipped);

    Built built;
    // The fallback day equals the date in rmc. It does not replace a date that the lines bring
    // themselves.
    build(lines, daysFromCivil(1994, 3, 23), built);
    QCOMPARE(fixTexts(built.track), fixes);
    QCOMPARE(built.skips.summary(), skipped);
}

// Sequences of times and dates → the dates the fixes get.
void NmeaTest::dates_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("times");

    // The date is written day, month, year with two digits each: "311299" is 31 December 1999.
    // Speed and course are left empty.
    const auto rmcAt = [](const char *time, const char *date) {
        return nmeaSentence(QByteArray("GPRMC,") + time + ",A,4807.038,N,01131.000,E,,," + date +
                            ",,");
    };
    const auto ggaAt = [](const char *time) {
        return nmeaSentence(QByteArray("GPGGA,") + time +
                            ",4807.038,N,01131.000,E,1,08,0.9,5.0,M,,M,,");
    };
    // The time falls from 235959 to 000000 with no new date given, which must be taken as the next
    // day.
    QTest::newRow("date carries over midnight")
        << QList<QByteArray>{rmcAt("235959", "311299"), ggaAt("000000"), ggaAt("000001")}
        << QStringList{"1999-12-31T23:59:59Z", "2000-01-01T00:00:00Z", "2000-01-01T00:00:01Z"};
    // The date comes only with the third sentence. Going back from there, 000000 is the same day
    // and 235958 the day before, which also gives times before 1970, negative in the fix.
    QTest::newRow("fixes before the first date are dated back")
        << QList<QByteArray>{ggaAt("235958"), ggaAt("000000"), rmcAt("000001", "010170")}
        << QStringList{"1969-12-31T23:59:58Z", "1970-01-01T00:00:00Z", "1970-01-01T00:00:01Z"};
    // ZDA follows the fix it dates and adds none of its own.
    QTest::newRow("ZDA gives the date")
        << QList<QByteArray>{ggaAt("081411"), nmeaSentence("GPZDA,081411,26,05,2014,,")}
        << QStringList{"2014-05-26T08:14:11Z"};
    // The sentences stand in the other order: the fixes come out sorted by time, so 1970 goes
    // before 2069.
    QTest::newRow("year 69 is 2069, 70 is 1970")
        << QList<QByteArray>{rmcAt("120000", "010169"), rmcAt("120001", "010170")}
        << QStringList{"1970-01-01T12:00:01Z", "2069-01-01T12:00:00Z"};
    // The first fix keeps 1 January although a later date follows, and the GGA without a date goes
    // with the latest one.
    QTest::newRow("a later date wins from there on")
        << QList<QByteArray>{rmcAt("100000", "010126"), rmcAt("100001", "050126"), ggaAt("100002")}
        << QStringList{"2026-01-01T10:00:00Z", "2026-01-05T10:00:01Z", "2026-01-05T10:00:02Z"};
    // Two seconds back is no midnight, unlike the fall of nearly a day in the first row. The fix
    // stays on its day and is sorted into place.
    QTest::newRow("a fix slightly out of order is no new day")
        << QList<QByteArray>{rmcAt("100005", "010126"), ggaAt("100003"), ggaAt("100006")}
        << QStringList{"2026-01-01T10:00:03Z", "2026-01-01T10:00:05Z", "2026-01-01T10:00:06Z"};
    // The second sentence for 10:00:05 comes after another instant, so fixes must merge by their
    // time and not only when they are neighbours.
    QTest::newRow("duplicates of one instant merge")
        << QList<QByteArray>{rmcAt("100005", "010126"), ggaAt("100006"), ggaAt("100005")}
        << QStringList{"2026-01-01T10:00:05Z", "2026-01-01T10:00:06Z"};
}

void NmeaTest::dates()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, times);

    Built built;
    // With no fallback day, the dates must come from the lines themselves.
    build(lines, std::nullopt, built);
    QVERIFY(built.dated);
    QStringList got;
    for (const Fix &fix : built.track.points()) {
        got.append(formatIsoUtc(fix.time));
    }
    QCOMPARE(got, times);
}

// The same lines twice: without a date or a fallback day the builder reports the track as undated,
// and with a day given it uses that one.
void NmeaTest::logWithoutDateNeedsOne()
{
    const QList<QByteArray> lines{gga};
    Built undated;
    build(lines, std::nullopt, undated);
    QVERIFY(!undated.dated);

    Built given;
    build(lines, daysFromCivil(2026, 6, 3), given);
    QVERIFY(given.dated);
    QCOMPARE(fixTexts(given.track), QStringList{"2026-06-03T12:35:19Z 48.117300 11.516667 545.4"});
}

// A ship's multiplexer writes AIS sentences, hundreds of them before the receiver's first fix:
// the log is NMEA however many come first within the bytes a format is told by.
void NmeaTest::aisSentencesBeforeTheFirstFix_data()
{
    QTest::addColumn<int>("aisLines");
    QTest::newRow("199 AIS lines") << 199;
    QTest::newRow("200 AIS lines") << 200;
    // Each AIS line has 49 bytes with its line end, so this row puts 49,000 bytes before the first
    // RMC.
    QTest::newRow("1,000 AIS lines") << 1000;
}

void NmeaTest::aisSentencesBeforeTheFirstFix()
{
    QFETCH(int, aisLines);
    QByteArray log;
    for (int i = 0; i < aisLines; ++i) {
        log += aivdm + "\r\n";
    }
    // Seconds 10 to 25 give the 16 fixes expected below. Starting at 10 keeps two digits in the
    // time field without padding.
    for (int second = 10; second < 26; ++second) {
        log += nmeaLine("GPRMC,1235" + QByteArray::number(second) +
                        ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
        // AIS goes on between the fixes as well, so passing over it only at the start would not be
        // enough.
        log += aivdm + "\r\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bridge.log"));
    QVERIFY(writeFile(path, log));
    // Collects what the report writes, since the format found and the number of fixes are checked
    // in that text.
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    Report report(&output);
    Track track;
    QString error;
    QVERIFY2(readGpsLog(path, {}, report, track, error), qPrintable(error));
    const QString shown = QString::fromUtf8(output.data());
    QVERIFY2(shown.contains(QStringLiteral("(NMEA 0183)")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("bridge.log: 16 fixes from 1994-03-23 12:35:10 UTC")),
             qPrintable(shown));
    // AIS lines are passed over, not counted as skipped, however many there are.
    QVERIFY2(!shown.contains(QStringLiteral("skipped")), qPrintable(shown));
}

void NmeaTest::realReceiverLogs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fixes");
    QTest::addColumn<QString>("first");

    // The last column is the start of the first fix's text. Left empty, as in the rows below, only
    // the date and the number of fixes are checked.
    QTest::newRow("BU-353, GLONASS talkers and ZDA")
        << "bu353-glonass.log" << 9 << "2014-05-26T08:14:11Z 55.686592 37.621453";
    QTest::newRow("Garmin, GLL beside RMC and GGA") << "garmin38.log" << 6 << "";
    QTest::newRow("week rollover, broken date field") << "april6_2019.log" << 2 << "";
}

void NmeaTest::realReceiverLogs()
{
    QFETCH(QString, file);
    QFETCH(int, fixes);
    QFETCH(QString, first);

    QFile log(QStringLiteral(TEST_DATA_DIR "/receivers/") + file);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines;
    while (!log.atEnd()) {
        // Removes the line end, so that the builder gets the lines as the other tests give them.
        lines.append(log.readLine().trimmed());
    }
    Built built;
    build(lines, std::nullopt, built);
    // No fallback day is given, so each log must bring a date that can be used, even the one with
    // a broken date field.
    QVERIFY(built.dated);
    QCOMPARE(int(built.track.size()), fixes);
    if (!first.isEmpty()) {
        // Compared only as far as the expected text goes, because fixText() may add an altitude
        // after it. The count checked above makes sure that there is a first fix.
        QCOMPARE(fixText(built.track.points().front()).left(first.size()), first);
    }
}

QTEST_GUILESS_MAIN(NmeaTest)
#include "tst_nmea.moc"
