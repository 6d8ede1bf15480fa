// SPDX-License-Identifier: GPL-3.0-or-later

#include "datazone.h"
#include "timeparse.h"

#include <QTest>
#include <QTimeZone>

// Checks how zone texts are parsed and how a log's local times become UTC with them. The first
// test judges DataZone::parse by the text() of what it returns. The others pass the times of a log
// one after another through parseTimestamp with one LocalTimes object, which remembers what came
// before, so the order of the calls is part of the input. Qt Test runs initTestCase before the
// tests and fills a test's QFETCH values from the slot of the same name ending in _data.
class DataZoneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void zoneForms_data();
    void zoneForms();
    void localTimesInOrder_data();
    void localTimesInOrder();
    void aSecondPassReadsAsTheFirst();
};

// Named zones come from the tz database the platform's Qt reads (zoneinfo files on Linux, the
// registry on Windows); without it they cannot be tested at all.
void DataZoneTest::initTestCase()
{
    // QSKIP in initTestCase skips the whole class, so on such a system the rows with plain offsets
    // do not run either.
    if (!QTimeZone(QByteArrayLiteral("Europe/Zurich")).isValid()) {
        QSKIP("This system's Qt has no zone data (QTimeZone(\"Europe/Zurich\") is not valid)");
    }
}

// What a "# tz=" line or data-tz takes, as the report shows it; empty: refused.
void DataZoneTest::zoneForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("zone");

    QTest::newRow("+HH:MM") << QByteArray("+02:00") << "+02:00";
    QTest::newRow("+HHMM") << QByteArray("+0200") << "+02:00";
    QTest::newRow("+HH") << QByteArray("+02") << "+02:00";
    QTest::newRow("+H") << QByteArray("+2") << "+02:00";
    QTest::newRow("-HH:MM, half hours") << QByteArray("-05:30") << "-05:30";
    QTest::newRow("-HHMM") << QByteArray("-0930") << "-09:30";
    QTest::newRow("-H") << QByteArray("-3") << "-03:00";
    QTest::newRow("UTC") << QByteArray("UTC") << "UTC";
    QTest::newRow("utc in small letters") << QByteArray("utc") << "UTC";
    QTest::newRow("Z") << QByteArray("Z") << "UTC";
    QTest::newRow("GMT") << QByteArray("GMT") << "UTC";
    QTest::newRow("+00:00") << QByteArray("+00:00") << "UTC";
    QTest::newRow("UTC and an offset") << QByteArray("UTC+2") << "+02:00";
    QTest::newRow("GMT and an offset") << QByteArray("gmt-05:00") << "-05:00";
    // A sign with no digits makes the whole text refused; it is not read as plain UTC.
    QTest::newRow("UTC and no offset after its sign") << QByteArray("UTC+") << "";
    // In Etc names the sign is turned round: Etc/GMT-2 is two hours east of UTC, while "gmt-05:00"
    // above is five hours west. The name must therefore stay a name and not be read as an offset
    // of -02:00.
    QTest::newRow("the tz database's own GMT offsets, of the other sign")
        << QByteArray("Etc/GMT-2") << "Etc/GMT-2";
    QTest::newRow("blanks around") << QByteArray("  +01:00 ") << "+01:00";
    QTest::newRow("tz database name") << QByteArray("Europe/Zurich") << "Europe/Zurich";
    QTest::newRow("name with blanks around")
        << QByteArray(" America/New_York ") << "America/New_York";
    QTest::newRow("southern name") << QByteArray("Australia/Sydney") << "Australia/Sydney";
    QTest::newRow("abbreviation CEST") << QByteArray("CEST") << "";
    // The tz database has a zone called EST, so a plain lookup by name would accept this text.
    QTest::newRow("abbreviation EST, a tz database name too") << QByteArray("EST") << "";
    QTest::newRow("abbreviation AEDT") << QByteArray("AEDT") << "";
    QTest::newRow("unknown name") << QByteArray("Europe/Atlantis") << "";
    QTest::newRow("a word") << QByteArray("Mars") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("beyond 14 hours") << QByteArray("+15:00") << "";
    QTest::newRow("minutes beyond 59") << QByteArray("+02:60") << "";
    QTest::newRow("hours of three digits") << QByteArray("+123") << "";
    QTest::newRow("sign alone") << QByteArray("+") << "";
    QTest::newRow("offset and name") << QByteArray("+02:00 Europe/Zurich") << "";
}

void DataZoneTest::zoneForms()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, zone);

    const std::optional<DataZone> parsed = DataZone::parse(text);
    QCOMPARE(parsed ? parsed->text() : QString(), zone);
}

// Local times of one log in their order, each with its UTC time: the offset of each time's own
// period, and the hour that the end of summer time repeats placed by the order of the log.
void DataZoneTest::localTimesInOrder_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QList<QByteArray>>("local");
    QTest::addColumn<QStringList>("utc"); // empty: not a time

    QTest::newRow("fixed offset across the change")
        << QByteArray("+02:00") << QList<QByteArray>{"2026-10-25 02:30:00", "2026-10-25 03:30:00"}
        << QStringList{"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"};
    QTest::newRow("summer and winter")
        << QByteArray("Europe/Zurich")
        << QList<QByteArray>{"2026-07-01 12:00:00", "2026-12-01 12:00:00", "2027-07-01 12:00:00"}
        << QStringList{"2026-07-01T10:00:00Z", "2026-12-01T11:00:00Z", "2027-07-01T10:00:00Z"};
    // Only the step back from 02:59:59 to 02:00:00 tells the two passes apart. The first 02:30 is
    // read at +02:00, 00:30 UTC; the one after the step at +01:00, 01:30 UTC.
    QTest::newRow("end of summer time, through the repeated hour twice")
        << QByteArray("Europe/Zurich")
        << QList<QByteArray>{"2026-10-25 01:59:59", "2026-10-25 02:00:00", "2026-10-25 02:30:00",
                             "2026-10-25 02:59:59", "2026-10-25 02:00:00", "2026-10-25 02:30:00",
                             "2026-10-25 02:59:59", "2026-10-25 03:00:00", "2026-10-25 04:00:00"}
        << QStringList{"2026-10-24T23:59:59Z", "2026-10-25T00:00:00Z", "2026-10-25T00:30:00Z",
                       "2026-10-25T00:59:59Z", "2026-10-25T01:00:00Z", "2026-10-25T01:30:00Z",
                       "2026-10-25T01:59:59Z", "2026-10-25T02:00:00Z", "2026-10-25T03:00:00Z"};
    QTest::newRow("the repeated hour once: summer time")
        << QByteArray("Europe/Zurich")
        << QList<QByteArray>{"2026-10-25 01:50:00", "2026-10-25 02:30:00", "2026-10-25 03:10:00"}
        << QStringList{"2026-10-24T23:50:00Z", "2026-10-25T00:30:00Z", "2026-10-25T02:10:00Z"};
    // The clock jumps from 02:00 to 03:00, so 02:30 never existed. It is read with the winter
    // offset, +01:00, which gives 01:30 UTC, later than the 01:00 UTC of the 03:00 that follows
    // it.
    QTest::newRow("start of summer time, and a time it skips")
        << QByteArray("Europe/Zurich")
        << QList<QByteArray>{"2026-03-29 01:59:00", "2026-03-29 02:30:00", "2026-03-29 03:00:00"}
        << QStringList{"2026-03-29T00:59:00Z", "2026-03-29T01:30:00Z", "2026-03-29T01:00:00Z"};
    QTest::newRow("times with their own zone keep it")
        << QByteArray("Europe/Zurich")
        << QList<QByteArray>{"2026-10-25 02:30:00+01:00", "2026-10-25T02:30:00Z", "1780481705"}
        << QStringList{"2026-10-25T01:30:00Z", "2026-10-25T02:30:00Z", "2026-06-03T10:15:05Z"};
    // The step from 02:30 back to 02:10 marks the repeated hour: 02:30 is read at +11:00, 02:10 at
    // +10:00.
    QTest::newRow("southern summer time ends in April")
        << QByteArray("Australia/Sydney")
        << QList<QByteArray>{"2026-01-15 12:00:00", "2026-04-05 02:30:00", "2026-04-05 02:10:00",
                             "2026-07-01 12:00:00"}
        << QStringList{"2026-01-15T01:00:00Z", "2026-04-04T15:30:00Z", "2026-04-04T16:10:00Z",
                       "2026-07-01T02:00:00Z"};
    // A step back outside the repeated hour is no sign of a clock change: 09:00 after 10:00 stays
    // at -04:00 and gives 13:00 UTC.
    QTest::newRow("times going back within one period")
        << QByteArray("America/New_York")
        << QList<QByteArray>{"2026-06-03 10:00:00", "2026-06-03 09:00:00", "2026-01-03 09:00:00"}
        << QStringList{"2026-06-03T14:00:00Z", "2026-06-03T13:00:00Z", "2026-01-03T14:00:00Z"};
    // 23:30 at -05:00 is 04:30 UTC on the first day of the year 10000, so the time is refused
    // although its local form still has four digits in the year.
    QTest::newRow("a zone past the last year")
        << QByteArray("America/New_York") << QList<QByteArray>{"9999-12-31 23:30:00", "noon"}
        << QStringList{"", ""};
}

void DataZoneTest::localTimesInOrder()
{
    QFETCH(QByteArray, zone);
    QFETCH(QList<QByteArray>, local);
    QFETCH(QStringList, utc);

    const std::optional<DataZone> parsed = DataZone::parse(zone);
    QVERIFY(parsed);
    // One object serves the whole row: a new one per time would not know that a time has gone
    // back.
    LocalTimes times(*parsed);
    QStringList read;
    for (const QByteArray &text : local) {
        const std::optional<TimeMs> time = parseTimestamp(text, times);
        read.append(time ? formatIsoUtc(*time) : QString());
    }
    QCOMPARE(read, utc);
}

// The PX log is read twice; the repeated hour must fall the same way both times.
void DataZoneTest::aSecondPassReadsAsTheFirst()
{
    LocalTimes times(*DataZone::parse("Europe/Zurich"));
    const QList<QByteArray> local{"2026-10-25 02:50:00", "2026-10-25 02:10:00"};
    QStringList passes;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QByteArray &text : local) {
            // A time that cannot be read becomes 0, shown as 1970-01-01T00:00:00Z, which fails the
            // comparison below.
            passes.append(formatIsoUtc(parseTimestamp(text, times).value_or(0)));
        }
        // Without this the second pass would start from the 02:10 of the winter side; 02:50 comes
        // after it and could be read as 01:50 UTC instead of 00:50.
        times.restart();
    }
    QCOMPARE(passes, (QStringList{"2026-10-25T00:50:00Z", "2026-10-25T01:10:00Z",
                                  "2026-10-25T00:50:00Z", "2026-10-25T01:10:00Z"}));
}

QTEST_GUILESS_MAIN(DataZoneTest)
#include "tst_datazone.moc"
