/*
 * Checks the parsing of timestamps, durations and decimals against fixed texts. A `_data` method
 * fills a table, and the test of the same name runs once per row, fetching the columns by name.
 * Timestamps are compared as text from formatIsoUtc, so those rows depend on parser and formatter
 * together. The last test changes the locale of the whole process, so it gathers its results first
 * and compares them only after leaving that locale.
 */
#include "numbertext.h"
#include "timeparse.h"

#include <QTest>
#include <clocale>

class TimeParseTest : public QObject {
    Q_OBJECT

private slots:
    void timestamps_data();
    void timestamps();
    void durations_data();
    void durations();
    void numbersIgnoreTheLocale();
};

void TimeParseTest::timestamps_data()
{
    QTest::addColumn<QByteArray>("text");
    // Counted eastwards from UTC: 120 turns 10:15:05 into 08:15:05 UTC. Some rows that carry their
    // own zone pass 120 too, to show that it is then ignored.
    QTest::addColumn<int>("zoneMinutes"); // for times without a zone
    QTest::addColumn<QString>("utc");     // empty: not a time

    QTest::newRow("ISO with Z") << QByteArray("2026-06-03T10:15:05Z") << 0
                                << "2026-06-03T10:15:05Z";
    QTest::newRow("space, no zone, default zone")
        << QByteArray("2026-06-03 10:15:05") << 120 << "2026-06-03T08:15:05Z";
    QTest::newRow("fraction and offset")
        << QByteArray("2026-06-03T10:15:05.25+02:00") << 0 << "2026-06-03T08:15:05.250Z";
    QTest::newRow("offset without colon")
        << QByteArray("2026-06-03T10:15:05-0530") << 0 << "2026-06-03T15:45:05Z";
    // 01:00 at two hours ahead is 23:00 UTC the day before, so the borrow runs through day, month
    // and year.
    QTest::newRow("offset crosses midnight")
        << QByteArray("2026-01-01T01:00:00+02:00") << 0 << "2025-12-31T23:00:00Z";
    QTest::newRow("minutes only") << QByteArray("2026-06-03T10:15Z") << 0 << "2026-06-03T10:15:00Z";
    QTest::newRow("slashes") << QByteArray("2026/06/03 10:15:05") << 0 << "2026-06-03T10:15:05Z";
    QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00Z") << 0 << "2024-02-29T00:00:00Z";
    // An epoch number already counts from UTC; the 120 must not shift it.
    QTest::newRow("epoch seconds") << QByteArray("1780481705") << 120 << "2026-06-03T10:15:05Z";
    QTest::newRow("epoch seconds with fraction")
        << QByteArray("1780481705.5") << 0 << "2026-06-03T10:15:05.500Z";
    // Only the size of the number tells milliseconds from seconds: this is 1780481705 seconds and
    // 123 milliseconds.
    QTest::newRow("epoch milliseconds")
        << QByteArray("1780481705123") << 0 << "2026-06-03T10:15:05.123Z";
    QTest::newRow("not a leap year") << QByteArray("2026-02-29T00:00:00Z") << 0 << "";
    QTest::newRow("hour 24") << QByteArray("2026-06-03T24:00:00Z") << 0 << "";
    QTest::newRow("date only") << QByteArray("2026-06-03") << 0 << "";
    QTest::newRow("trailing junk") << QByteArray("2026-06-03T10:15:05Zx") << 0 << "";
    QTest::newRow("as the converter writes it")
        << QByteArray("2026-06-03 10:15:05 UTC") << 120 << "2026-06-03T10:15:05Z";
    QTest::newRow("UTC in lower case, no space")
        << QByteArray("2026-06-03T10:15:05utc") << 120 << "2026-06-03T10:15:05Z";
    // 23:30 plus one hour is 00:30 UTC in year 10000. The written date itself is valid, so the
    // range has to hold after the zone is applied as well.
    QTest::newRow("zone pushes past year 9999") << QByteArray("9999-12-31T23:30-01:00") << 0 << "";
    QTest::newRow("default zone pushes past year 9999")
        << QByteArray("9999-12-31 23:30") << -60 << "";
    QTest::newRow("zone pushes before year 1") << QByteArray("0001-01-01T00:30+01:00") << 0 << "";
    QTest::newRow("last moment") << QByteArray("9999-12-31T23:59:59.999Z") << 0
                                 << "9999-12-31T23:59:59.999Z";
    QTest::newRow("words") << QByteArray("yesterday") << 0 << "";
    // C's strtod accepts this word and the hexadecimal form below, so neither may get through as
    // an epoch number.
    QTest::newRow("epoch nan") << QByteArray("nan") << 0 << "";
    QTest::newRow("epoch hexadecimal") << QByteArray("0x6A1B2C3D") << 0 << "";
    QTest::newRow("negative epoch") << QByteArray("-5") << 0 << "";
    QTest::newRow("empty") << QByteArray("") << 0 << "";
}

void TimeParseTest::timestamps()
{
    QFETCH(QByteArray, text);
    QFETCH(int, zoneMinutes);
    QFETCH(QString, utc);

    const std::optional<TimeMs> time = parseTimestamp(text, zoneMinutes);
    // A refused text becomes a null QString, which compares equal to the empty one in the table.
    QCOMPARE(time ? formatIsoUtc(*time) : QString(), utc);
}

void TimeParseTest::durations_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("ms"); // -1 with valid false
    QTest::addColumn<bool>("valid");

    QTest::newRow("seconds") << QByteArray("3600") << qint64(3600000) << true;
    QTest::newRow("negative decimals") << QByteArray("-12.5") << qint64(-12500) << true;
    QTest::newRow("clock form") << QByteArray("01:02:03") << qint64(3723000) << true;
    // The sign belongs to the whole duration. Taken from the hours alone it would be lost, since
    // minus zero hours is just zero.
    QTest::newRow("negative clock form") << QByteArray("-00:00:30") << qint64(-30000) << true;
    QTest::newRow("minutes beyond 59") << QByteArray("00:60:00") << qint64(-1) << false;
    QTest::newRow("words") << QByteArray("an hour") << qint64(-1) << false;
    QTest::newRow("clock form with nan") << QByteArray("-0:0:nan") << qint64(-1) << false;
    QTest::newRow("clock form with inf") << QByteArray("0:0:inf") << qint64(-1) << false;
    QTest::newRow("nan") << QByteArray("nan") << qint64(-1) << false;
    QTest::newRow("infinity") << QByteArray("-infinity") << qint64(-1) << false;
    // 1e11 seconds are about 3170 years.
    QTest::newRow("beyond 317 years") << QByteArray("1e11") << qint64(-1) << false;
    // The limit holds for the clock form too: 9000000 hours are 3.24e10 seconds, about 1027 years.
    QTest::newRow("hours beyond 317 years") << QByteArray("9000000:00:00") << qint64(-1) << false;
    QTest::newRow("signed parts") << QByteArray("00:-1:00") << qint64(-1) << false;
}

void TimeParseTest::durations()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, ms);
    QFETCH(bool, valid);

    const std::optional<TimeMs> duration = parseDuration(text);
    // A failed QCOMPARE returns from the test, so the optional is not dereferenced below when it
    // is empty but should hold a value.
    QCOMPARE(duration.has_value(), valid);
    if (valid) {
        QCOMPARE(*duration, ms);
    }
}

// Under a locale whose decimal separator is a comma, C's strtod would stop at the point.
void TimeParseTest::numbersIgnoreTheLocale()
{
#ifdef Q_OS_WIN
    QVERIFY(std::setlocale(LC_ALL, "German_Germany.1252") != nullptr);
#else
    // setlocale returns null and changes nothing when the locale is not installed; without this
    // check the test could pass without ever meeting a decimal comma.
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr,
             "the de_DE.UTF-8 locale is missing (package locales-all)");
#endif
    // Results are only stored here. A failing check returns at once and would leave the German
    // locale set for whatever runs next.
    const std::optional<double> number = parseDecimal("12.5");
    const std::optional<TimeMs> epoch = parseTimestamp("1780481705.5", 0);
    const std::optional<TimeMs> offset = parseDuration("-3.25");
    const std::optional<double> comma = parseDecimal("12,5");
    std::setlocale(LC_ALL, "C");
    QCOMPARE(number, std::optional<double>(12.5));
    QVERIFY(epoch.has_value());
    QCOMPARE(formatIsoUtc(*epoch), QStringLiteral("2026-06-03T10:15:05.500Z"));
    QCOMPARE(offset, std::optional<TimeMs>(-3250));
    // The comma is refused even while the locale calls it the decimal separator.
    QVERIFY(!comma.has_value());
}

QTEST_GUILESS_MAIN(TimeParseTest)
#include "tst_timeparse.moc"
