// SPDX-License-Identifier: GPL-3.0-or-later

#include "datazone.h"
#include "numbertext.h"
#include "timeparse.h"
#include "xmltext.h"

#include <QTest>
#include <clocale>
#include <cmath>
#include <cstring>

// Checks how log and XML text becomes times, durations, date orders, numbers and missing-value
// marks. Apart from the locale test, a test comes as a pair: the _data slot fills a table, and the
// slot of the same name runs once for each row, fetching the columns by name and comparing parser
// output with the expected value. Times are compared as ISO text in UTC through utcOf(), numbers
// by the bits of the double. Most rows pin a boundary: the last value accepted or the first one
// refused. The tests share no fields, but the locale test changes process-wide state and has to
// put it back.
class TimeParseTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a table by name, the test's name plus "_data", so the two must be renamed
    // together. numbersIgnoreTheLocale() has no table and runs once.
    void dateTimes_data();
    void dateTimes();
    void localDateForms_data();
    void localDateForms();
    void dateOrderShown_data();
    void dateOrderShown();
    void durations_data();
    void durations();
    void numbers_data();
    void numbers();
    void numbersIgnoreTheLocale();
    void missingValueMarks_data();
    void missingValueMarks();
};

namespace {

// Turns a refused text into an empty string, so that one QString column can hold both outcomes. A
// null QString equals "" in QCOMPARE, so a row expecting "" passes exactly when the parser gives
// no time.
QString utcOf(const std::optional<TimeMs> &time)
{
    return time ? formatIsoUtc(*time) : QString();
}

} // namespace

// One table for both forms of a date and time: what a log's line gives (parseTimestamp, with
// epoch numbers) and what a GPX, TCX or KML element gives (parseXmlDateTime, always UTC
// without a zone).
void TimeParseTest::dateTimes_data()
{
    // The values streamed into a row must follow the order and types of these columns. A bare
    // literal in a row becomes a QString, which is why the text is wrapped in QByteArray and the
    // two results are not.
    QTest::addColumn<QByteArray>("text");
    // Minutes east of UTC, so they are subtracted to reach UTC: with 120, 10:15:05 becomes
    // 08:15:05.
    QTest::addColumn<int>("zoneMinutes"); // for log times without a zone
    QTest::addColumn<QString>("log");     // empty: not a time
    QTest::addColumn<QString>("xml");

    QTest::newRow("ISO with Z") << QByteArray("2026-06-03T10:15:05Z") << 0 << "2026-06-03T10:15:05Z"
                                << "2026-06-03T10:15:05Z";
    QTest::newRow("no zone: the default zone, or UTC in XML")
        << QByteArray("2026-06-03T10:15:05") << 120 << "2026-06-03T08:15:05Z"
        << "2026-06-03T10:15:05Z";
    // A log may have a space between date and time; an XML value needs the T, so the same text is
    // refused there.
    QTest::newRow("space, no zone, default zone")
        << QByteArray("2026-06-03 10:15:05") << 120 << "2026-06-03T08:15:05Z"
        << "";
    QTest::newRow("fraction and offset")
        << QByteArray("2026-06-03T10:15:05.25+02:00") << 0 << "2026-06-03T08:15:05.250Z"
        << "2026-06-03T08:15:05.250Z";
    // A negative offset is added on the way to UTC: 10:15:05 plus 5:30 is 15:45:05. XML takes an
    // offset only with its colon.
    QTest::newRow("offset without colon")
        << QByteArray("2026-06-03T10:15:05-0530") << 0 << "2026-06-03T15:45:05Z"
        << "";
    QTest::newRow("offset of hours only")
        << QByteArray("2026-06-03T10:15:05+02") << 0 << "2026-06-03T08:15:05Z"
        << "";
    QTest::newRow("offset crosses midnight")
        << QByteArray("2026-01-01T01:00:00+02:00") << 0 << "2025-12-31T23:00:00Z"
        << "2025-12-31T23:00:00Z";
    // The limit is on the hours, so 14 may still carry 59 minutes. 10:15:05 less 14:59 falls on
    // the day before, at 19:16:05.
    QTest::newRow("widest offset")
        << QByteArray("2026-06-03T10:15:05+14:59") << 0 << "2026-06-02T19:16:05Z"
        << "2026-06-02T19:16:05Z";
    QTest::newRow("offset beyond 14 hours") << QByteArray("2026-06-03T10:15:05+15:00") << 0 << ""
                                            << "";
    QTest::newRow("minutes only") << QByteArray("2026-06-03T10:15Z") << 0 << "2026-06-03T10:15:00Z"
                                  << "";
    // A fraction belongs to seconds only; 10:15.5 is refused rather than read as half a minute.
    QTest::newRow("fraction of a minute") << QByteArray("2026-06-03T10:15.5Z") << 0 << ""
                                          << "";
    QTest::newRow("slashes") << QByteArray("2026/06/03 10:15:05") << 0 << "2026-06-03T10:15:05Z"
                             << "";
    QTest::newRow("mixed date separators") << QByteArray("2026/06-03 10:15:05") << 0 << ""
                                           << "";
    QTest::newRow("comma before the fraction")
        << QByteArray("2026-06-03T10:15:05,5Z") << 0 << "2026-06-03T10:15:05.500Z"
        << "";
    QTest::newRow("point without digits") << QByteArray("2026-06-03T10:15:05.Z") << 0 << ""
                                          << "";
    // Digits past the third are dropped, not rounded: rounding .123999999 would give .124.
    QTest::newRow("nanoseconds, cut to milliseconds")
        << QByteArray("2026-06-03T10:15:05.123999999Z") << 0 << "2026-06-03T10:15:05.123Z"
        << "2026-06-03T10:15:05.123Z";
    // Thirteen decimals, so a reader that gathers the fraction in an integer has to stop taking
    // digits without refusing the text.
    QTest::newRow("fraction of more than nine digits")
        << QByteArray("2026-06-03T10:15:05.1239999999999Z") << 0 << "2026-06-03T10:15:05.123Z"
        << "2026-06-03T10:15:05.123Z";
    // The text is 51 bytes long. It is well formed, and the XML reader refuses it for its length
    // alone, while the log reader still cuts it to .123.
    QTest::newRow("longer than any XML value")
        << QByteArray("2026-06-03T10:15:05.123456789012345678901234567890Z") << 0
        << "2026-06-03T10:15:05.123Z"
        << "";
    // Second 60 has no place of its own in a count of milliseconds. It is held at 59.999, so it
    // neither moves into the next minute nor comes before second 59.
    QTest::newRow("leap second: the last moment of its minute")
        << QByteArray("2016-12-31T23:59:60Z") << 0 << "2016-12-31T23:59:59.999Z"
        << "2016-12-31T23:59:59.999Z";
    // The fraction of a leap second is ignored: 60.5 gives the same 59.999 as 60 does.
    QTest::newRow("leap second with a fraction")
        << QByteArray("2016-12-31T23:59:60.5Z") << 0 << "2016-12-31T23:59:59.999Z"
        << "2016-12-31T23:59:59.999Z";
    // 05:29:60 at +05:30 is 23:59:60 in UTC. A check that allows second 60 only at 23:59 of the
    // written time would wrongly refuse this row.
    QTest::newRow("leap second in a zone")
        << QByteArray("2017-01-01T05:29:60+05:30") << 0 << "2016-12-31T23:59:59.999Z"
        << "2016-12-31T23:59:59.999Z";
    QTest::newRow("second 61") << QByteArray("2016-12-31T23:59:61Z") << 0 << ""
                               << "";
    // Hour 24 is accepted only as 24:00:00 exactly and then counts as 00:00 of the following day;
    // the rows below refuse it with a second or a non-zero fraction.
    QTest::newRow("hour 24: the next day's midnight")
        << QByteArray("2026-06-03T24:00:00Z") << 0 << "2026-06-04T00:00:00Z"
        << "2026-06-04T00:00:00Z";
    QTest::newRow("hour 24 with zeros after the point")
        << QByteArray("2026-12-31T24:00:00.000Z") << 0 << "2027-01-01T00:00:00Z"
        << "2027-01-01T00:00:00Z";
    QTest::newRow("hour 24 without seconds")
        << QByteArray("2026-06-03 24:00") << 0 << "2026-06-04T00:00:00Z"
        << "";
    QTest::newRow("hour 24 and a fraction") << QByteArray("2026-06-03T24:00:00.5Z") << 0 << ""
                                            << "";
    QTest::newRow("hour 24 and a second") << QByteArray("2026-06-03T24:00:01Z") << 0 << ""
                                          << "";
    // The following midnight would lie in year 10000, beyond the last moment accepted.
    QTest::newRow("hour 24 of the last day") << QByteArray("9999-12-31T24:00:00Z") << 0 << ""
                                             << "";
    QTest::newRow("hour 25") << QByteArray("2026-06-03T25:00:00Z") << 0 << ""
                             << "";
    QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00Z") << 0 << "2024-02-29T00:00:00Z"
                              << "2024-02-29T00:00:00Z";
    QTest::newRow("not a leap year") << QByteArray("2026-02-29T00:00:00Z") << 0 << ""
                                     << "";
    // An epoch number is UTC already, so the default zone of 120 minutes must not shift it.
    QTest::newRow("epoch seconds") << QByteArray("1780481705") << 120 << "2026-06-03T10:15:05Z"
                                   << "";
    QTest::newRow("epoch seconds with fraction")
        << QByteArray("1780481705.5") << 0 << "2026-06-03T10:15:05.500Z"
        << "";
    // The size of the number tells the unit: thirteen digits are milliseconds here, ten digits
    // seconds in the rows above. Read as seconds, this value would lie far beyond year 9999.
    QTest::newRow("epoch milliseconds")
        << QByteArray("1780481705123") << 0 << "2026-06-03T10:15:05.123Z"
        << "";
    QTest::newRow("date only") << QByteArray("2026-06-03") << 0 << ""
                               << "";
    QTest::newRow("trailing junk") << QByteArray("2026-06-03T10:15:05Zx") << 0 << ""
                                   << "";
    QTest::newRow("blanks and line ends around")
        << QByteArray(" \n\t2026-06-03T10:15:05Z\r\n ") << 0 << "2026-06-03T10:15:05Z"
        << "2026-06-03T10:15:05Z";
    QTest::newRow("lower-case t and z")
        << QByteArray("2026-06-03t10:15:05z") << 0 << "2026-06-03T10:15:05Z"
        << "2026-06-03T10:15:05Z";
    // The written UTC outranks the default zone; with the 120 minutes applied the result would be
    // 08:15:05.
    QTest::newRow("as the converter writes it")
        << QByteArray("2026-06-03 10:15:05 UTC") << 120 << "2026-06-03T10:15:05Z"
        << "";
    QTest::newRow("UTC in lower case, no space")
        << QByteArray("2026-06-03T10:15:05utc") << 120 << "2026-06-03T10:15:05Z"
        << "";
    // The year range is checked after the zone is applied: 23:30 at -01:00 is 00:30 UTC on the
    // first day of year 10000. The next row gets there through the default zone, and the one after
    // it leaves the range at the other end.
    QTest::newRow("zone pushes past year 9999")
        << QByteArray("9999-12-31T23:30:00-01:00") << 0 << ""
        << "";
    QTest::newRow("default zone pushes past year 9999")
        << QByteArray("9999-12-31 23:30") << -60 << ""
        << "";
    QTest::newRow("zone pushes before year 1") << QByteArray("0001-01-01T00:30:00+01:00") << 0 << ""
                                               << "";
    QTest::newRow("last moment") << QByteArray("9999-12-31T23:59:59.999Z") << 0
                                 << "9999-12-31T23:59:59.999Z"
                                 << "9999-12-31T23:59:59.999Z";
    QTest::newRow("words") << QByteArray("yesterday") << 0 << ""
                           << "";
    QTest::newRow("epoch nan") << QByteArray("nan") << 0 << ""
                               << "";
    QTest::newRow("epoch hexadecimal") << QByteArray("0x6A1B2C3D") << 0 << ""
                                       << "";
    // A log time before 1970 cannot be written as an epoch number, although parseDuration() does
    // take a minus sign.
    QTest::newRow("negative epoch") << QByteArray("-5") << 0 << ""
                                    << "";
    QTest::newRow("empty") << QByteArray("") << 0 << ""
                           << "";
}

void TimeParseTest::dateTimes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, zoneMinutes);
    QFETCH(QString, log);
    QFETCH(QString, xml);

    // The same bytes go through both parsers. Only the log parser is given a zone, so a row with a
    // non-zero zone also shows that the XML result does not depend on it.
    QCOMPARE(utcOf(parseTimestamp(text, zoneMinutes)), log);
    QCOMPARE(utcOf(parseXmlDateTime(text.constData(), text.size())), xml);
}

// The dates and times of logs written in a local form or re-saved by a spreadsheet, by the
// order a setting gives (an empty one: none) and with 2026-06-03 as the day of times of day
// alone.
void TimeParseTest::localDateForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("order"); // dmy, mdy, ymd or empty
    QTest::addColumn<int>("zoneMinutes");
    QTest::addColumn<QString>("utc"); // empty: not a time

    // Keeps the rows short by taking plain literals and converting them to the column types in one
    // place; the arguments stand in the order of the columns.
    const auto row = [](const char *name, const char *text, const char *order, int zone,
                        const char *utc) {
        QTest::newRow(name) << QByteArray(text) << QString::fromLatin1(order) << zone
                            << QString::fromLatin1(utc);
    };
    row("dotted: day first", "03.06.2026 10:00:00", "", 0, "2026-06-03T10:00:00Z");
    // Dots settle the order by themselves, so the setting is not consulted: with month first this
    // would be 6 March.
    row("dotted: day first whatever the order", "03.06.2026 10:00:00", "mdy", 0,
        "2026-06-03T10:00:00Z");
    row("dotted with a fraction", "03.06.2026 10:00:00,25", "", 0, "2026-06-03T10:00:00.250Z");
    row("dotted in a zone", "03.06.2026 10:00", "", 120, "2026-06-03T08:00:00Z");
    row("dotted month 13", "13.13.2026 10:00:00", "", 0, "");
    row("slashes, day first", "03/06/2026 10:00:00", "dmy", 0, "2026-06-03T10:00:00Z");
    row("slashes, month first", "06/03/2026 10:00:00", "mdy", 0, "2026-06-03T10:00:00Z");
    // Both 3 June and 6 March are possible here. Without an order the value is refused, not
    // guessed.
    row("slashes without an order", "03/06/2026 10:00:00", "", 0, "");
    row("slashes, year first order of a day-first date", "03/06/2026 10:00:00", "ymd", 0, "");
    // 13 cannot be a month, so the value decides its own order when none is set; the next row
    // shows the same for the second place.
    row("a day above 12 tells day first", "13/06/2026 10:00:00", "", 0, "2026-06-13T10:00:00Z");
    row("a day above 12 tells month first", "06/13/2026 10:00:00", "", 0, "2026-06-13T10:00:00Z");
    // A set order is binding. Month first would make 13 the month, and the value is refused
    // instead of being read the other way round.
    row("a day above 12 against the order", "13/06/2026 10:00:00", "mdy", 0, "");
    row("dashes, day first", "03-06-2026 10:00:00", "dmy", 0, "2026-06-03T10:00:00Z");
    row("mixed separators", "03/06-2026 10:00:00", "dmy", 0, "");
    row("spreadsheet's US default", "6/3/2026 10:00", "mdy", 0, "2026-06-03T10:00:00Z");
    row("12-hour, morning", "06/03/2026 10:00:00 AM", "mdy", 0, "2026-06-03T10:00:00Z");
    row("12-hour, afternoon", "6/3/2026 1:05:09 pm", "mdy", 0, "2026-06-03T13:05:09Z");
    // In the 12-hour form 12 stands for zero: 12 AM is hour 0, and 12 PM in the next row is hour
    // 12, not 24.
    row("12-hour, midnight", "6/3/2026 12:00:00 AM", "mdy", 0, "2026-06-03T00:00:00Z");
    row("12-hour, noon", "6/3/2026 12:00:00 PM", "mdy", 0, "2026-06-03T12:00:00Z");
    // 10 PM is hour 22, and the offset then takes off two hours, giving 20:00:00.5. AM or PM has
    // to be applied before the zone.
    row("12-hour, fraction and zone", "6/3/2026 10:00:00.5 PM +02:00", "mdy", 0,
        "2026-06-03T20:00:00.500Z");
    // With AM or PM the hour runs from 1 to 12, so both 13 PM and 0 AM are refused.
    row("12-hour, hour 13", "6/3/2026 13:00:00 PM", "mdy", 0, "");
    row("12-hour, hour 0", "6/3/2026 0:30:00 AM", "mdy", 0, "");
    row("compact", "20260603 100000", "", 0, "2026-06-03T10:00:00Z");
    row("compact with T and a fraction", "20260603T100000.5", "", 60, "2026-06-03T09:00:00.500Z");
    row("compact with a colon time", "20260603 10:00:00", "", 0, "2026-06-03T10:00:00Z");
    row("compact, not a day", "20260230 100000", "", 0, "");
    // Without colons the time needs all six digits; 1000 is not taken as 10:00.
    row("compact, time too short", "20260603 1000", "", 0, "");
    row("month name", "03-Jun-2026 10:00:00", "", 0, "2026-06-03T10:00:00Z");
    row("month name whatever the order", "03-Jun-2026 10:00:00", "mdy", 0, "2026-06-03T10:00:00Z");
    row("month name in full, spaces", "3 June 2026 10:00:00.125", "", 0,
        "2026-06-03T10:00:00.125Z");
    row("month name in capitals", "03-SEP-2026 10:00", "", 0, "2026-09-03T10:00:00Z");
    row("not a month", "03-Jux-2026 10:00:00", "", 0, "");
    // A month is matched as a whole word, short or in full. "Junk" begins with "Jun" but is
    // refused.
    row("month name and letters after it", "03-Junk-2026 10:00:00", "", 0, "");
    row("time of day alone", "10:00:00", "", 0, "2026-06-03T10:00:00Z");
    // The day in the rules is a local day. 01:00:00.5 on 3 June, two hours east of UTC, is
    // 23:00:00.5 on 2 June.
    row("time of day alone in a zone", "01:00:00.5", "", 120, "2026-06-02T23:00:00.500Z");
    row("time of day alone, 12-hour", "1:00 PM", "", 0, "2026-06-03T13:00:00Z");
    row("time of day with a fraction of a minute", "10:15.5", "", 0, "");
    row("hour 25", "25:00:00", "", 0, "");
    row("date without a time", "03.06.2026", "", 0, "");
    row("two-digit year", "03.06.26 10:00:00", "", 0, "");
    row("trailing junk", "03.06.2026 10:00:00 x", "", 0, "");
    // These last rows hold forms that carry no doubt about their order; the setting must leave
    // them as they are.
    row("ISO as before", "2026-06-03T10:15:05Z", "dmy", 0, "2026-06-03T10:15:05Z");
    row("year first with slashes as before", "2026/06/03 10:15:05", "mdy", 0,
        "2026-06-03T10:15:05Z");
    row("epoch seconds as before", "1780481705", "dmy", 0, "2026-06-03T10:15:05Z");
}

void TimeParseTest::localDateForms()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, order);
    QFETCH(int, zoneMinutes);
    QFETCH(QString, utc);

    TimestampRules rules;
    // Any text other than the three names gives Unknown, so a misspelt order in a row would act as
    // no order at all.
    rules.order = order == QLatin1String("dmy")   ? DateOrder::DayFirst
                  : order == QLatin1String("mdy") ? DateOrder::MonthFirst
                  : order == QLatin1String("ymd") ? DateOrder::YearFirst
                                                  : DateOrder::Unknown;
    // Needed by the rows with a time of day alone. It is set for all rows, so the dated ones also
    // show that a written date outranks it.
    rules.day = daysFromCivil(2026, 6, 3);
    // A fixed offset keeps daylight-saving changes out of the expected values.
    LocalTimes zone(DataZone::fixedOffset(zoneMinutes));
    QCOMPARE(utcOf(parseTimestamp(text, rules, zone)), utc);
}

// What one value tells of its date's order, which decides it for a whole log.
void TimeParseTest::dateOrderShown_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown"); // "none": the value needs no order

    // "none" and "unknown" differ: an ISO date raises no question of order, while 03/06/2026
    // raises one and leaves it open.
    QTest::newRow("ISO") << QByteArray("2026-06-03T10:00:00Z") << "none";
    QTest::newRow("epoch") << QByteArray("1780481705") << "none";
    QTest::newRow("dotted") << QByteArray("03.06.2026 10:00") << "none";
    QTest::newRow("month name") << QByteArray("03-Jun-2026 10:00") << "none";
    QTest::newRow("time of day alone") << QByteArray("10:00:00") << "none";
    QTest::newRow("either way") << QByteArray("03/06/2026 10:00") << "unknown";
    // The leading blank checks that the value is trimmed before its first number is looked at.
    QTest::newRow("day above 12 first") << QByteArray(" 13-06-2026 10:00") << "dmy";
    QTest::newRow("day above 12 second") << QByteArray("6/13/2026 10:00 PM") << "mdy";
}

void TimeParseTest::dateOrderShown()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);

    // The leading :: is needed. Inside the class the plain name finds this slot, which takes no
    // argument, and hides the free function under test.
    const std::optional<DateOrder> order = ::dateOrderShown(text);
    // An empty result is tested first, since the later cases dereference it. Whatever is neither
    // day first nor month first is shown as "unknown".
    const QString actual = !order                            ? QStringLiteral("none")
                           : *order == DateOrder::DayFirst   ? QStringLiteral("dmy")
                           : *order == DateOrder::MonthFirst ? QStringLiteral("mdy")
                                                             : QStringLiteral("unknown");
    QCOMPARE(actual, shown);
}

void TimeParseTest::durations_data()
{
    // Plain numbers are seconds and the clock form is hours, minutes and seconds; both come out as
    // milliseconds.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("ms"); // -1 with valid false
    QTest::addColumn<bool>("valid");

    QTest::newRow("seconds") << QByteArray("3600") << qint64(3600000) << true;
    QTest::newRow("negative decimals") << QByteArray("-12.5") << qint64(-12500) << true;
    // 1 hour, 2 minutes and 3 seconds are 3600 + 120 + 3 = 3723 seconds.
    QTest::newRow("clock form") << QByteArray("01:02:03") << qint64(3723000) << true;
    // The sign counts for the whole duration. Taken from the hours alone it would be lost, as -00
    // is zero.
    QTest::newRow("negative clock form") << QByteArray("-00:00:30") << qint64(-30000) << true;
    QTest::newRow("minutes beyond 59") << QByteArray("00:60:00") << qint64(-1) << false;
    QTest::newRow("words") << QByteArray("an hour") << qint64(-1) << false;
    // C's number functions accept "nan" and "inf", so the seconds of a clock form must refuse them
    // just as a plain number does.
    QTest::newRow("clock form with nan") << QByteArray("-0:0:nan") << qint64(-1) << false;
    QTest::newRow("clock form with inf") << QByteArray("0:0:inf") << qint64(-1) << false;
    QTest::newRow("nan") << QByteArray("nan") << qint64(-1) << false;
    QTest::newRow("infinity") << QByteArray("-infinity") << qint64(-1) << false;
    // 317 years are about 1e10 seconds. This value is ten times that, and the 9000000 hours of the
    // next row are 3.24e10 seconds.
    QTest::newRow("beyond 317 years") << QByteArray("1e11") << qint64(-1) << false;
    QTest::newRow("hours beyond 317 years") << QByteArray("9000000:00:00") << qint64(-1) << false;
    // A sign is allowed only in front of the whole text, not on the minutes.
    QTest::newRow("signed parts") << QByteArray("00:-1:00") << qint64(-1) << false;
}

void TimeParseTest::durations()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, ms);
    QFETCH(bool, valid);

    const std::optional<TimeMs> duration = parseDuration(text);
    QCOMPARE(duration.has_value(), valid);
    // The -1 of an invalid row is a filler and is not compared. A failed QCOMPARE above leaves the
    // function, so the value is present when it is dereferenced here.
    if (valid) {
        QCOMPARE(*duration, ms);
    }
}

// One table for every number a log holds: the text alone (parseDecimal: table and PX logs,
// NMEA, settings) and the text of an XML element or attribute (parseXmlNumber). The value must
// be the double nearest to the text, to the last bit.
void TimeParseTest::numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("plain"); // whether parseDecimal reads it
    QTest::addColumn<bool>("xml");   // whether parseXmlNumber does

    // Fills the value column where neither parser gives a number; it is not compared in those
    // rows.
    const double none = 0;
    QTest::newRow("decimal") << QByteArray("12.5") << 12.5 << true << true;
    QTest::newRow("plus sign") << QByteArray("+3") << 3.0 << true << true;
    QTest::newRow("exponent") << QByteArray("1e-3") << 1e-3 << true << true;
    QTest::newRow("capital exponent") << QByteArray("-2.5E2") << -250.0 << true << true;
    QTest::newRow("point first") << QByteArray(".5") << 0.5 << true << true;
    QTest::newRow("minus, point first") << QByteArray("-.5") << -0.5 << true << true;
    QTest::newRow("point last") << QByteArray("5.") << 5.0 << true << true;
    QTest::newRow("plus, point first") << QByteArray("+.5") << 0.5 << true << true;
    QTest::newRow("NMEA minutes") << QByteArray("4807.038") << 4807.038 << true << true;
    QTest::newRow("eleven decimals")
        << QByteArray("4807.03812345678") << 4807.03812345678 << true << true;
    QTest::newRow("a tenth") << QByteArray("0.1") << 0.1 << true << true;
    // 1e22 is the largest power of ten a double holds exactly. One division by it still rounds
    // correctly, but 1e23 in the next row is already rounded, so that shortcut could miss the
    // nearest double.
    QTest::newRow("22 decimals") << QByteArray("0.0000000000000000000001") << 1e-22 << true << true;
    QTest::newRow("23 decimals") << QByteArray("0.00000000000000000000001") << 1e-23 << true
                                 << true;
    // The text lies midway between the doubles ending in 992 and 994. The tie goes to the even
    // significand, which is 992, and the literal in the value column is rounded the same way.
    QTest::newRow("2^53 + 1 rounds to even")
        << QByteArray("9007199254740993") << 9007199254740993.0 << true << true;
    QTest::newRow("18 digits") << QByteArray("123456789.123456789") << 123456789.123456789 << true
                               << true;
    // More digits than a 64-bit integer holds, so the digits cannot simply be gathered in one and
    // scaled.
    QTest::newRow("30 digits") << QByteArray("47.1234567890123456789012345678")
                               << 47.1234567890123456789012345678 << true << true;
    QTest::newRow("largest") << QByteArray("1.7976931348623157e308") << 1.7976931348623157e308
                             << true << true;
    QTest::newRow("negative zero") << QByteArray("-0.0") << -0.0 << true << true;
    // The two parsers differ here: the XML reader trims blanks around a number, parseDecimal()
    // expects the caller to have done so.
    QTest::newRow("blanks around") << QByteArray(" 12.5\n\t") << 12.5 << false << true;
    QTest::newRow("blank inside") << QByteArray("12 .5") << none << false << false;
    QTest::newRow("plus and minus") << QByteArray("+-5") << none << false << false;
    QTest::newRow("two pluses") << QByteArray("++5") << none << false << false;
    QTest::newRow("two minuses") << QByteArray("--5") << none << false << false;
    QTest::newRow("comma") << QByteArray("12,5") << none << false << false;
    QTest::newRow("nan") << QByteArray("nan") << none << false << false;
    QTest::newRow("inf") << QByteArray("inf") << none << false << false;
    QTest::newRow("negative infinity") << QByteArray("-infinity") << none << false << false;
    QTest::newRow("hexadecimal") << QByteArray("0x1A") << none << false << false;
    QTest::newRow("too large") << QByteArray("1e400") << none << false << false;
    // The exponent alone does not decide: 0.0001e313 is 1e309, above the largest double of about
    // 1.8e308.
    QTest::newRow("too large, written small") << QByteArray("0.0001e313") << none << false << false;
    // Too small for a double: the nearest double is 0, written by a logger for a value that
    // is there, however small.
    QTest::newRow("too small") << QByteArray("1e-400") << 0.0 << true << true;
    // The expected value is +0.0 and the comparison is by bits, so a negative number that vanishes
    // loses its sign. The written "-0.0" above keeps it.
    QTest::newRow("too small, negative") << QByteArray("-2.5e-400") << 0.0 << true << true;
    // Here the digits before the point raise the size: 1000.5e-330 is about 1e-327, still under
    // half the smallest subnormal, so it rounds to 0.
    QTest::newRow("too small, written large") << QByteArray("1000.5e-330") << 0.0 << true << true;
    QTest::newRow("too small, leading zeros") << QByteArray("00.00012E-321") << 0.0 << true << true;
    QTest::newRow("smallest subnormal")
        << QByteArray("4.9e-324") << 4.9406564584124654e-324 << true << true;
    QTest::newRow("empty") << QByteArray("") << none << false << false;
    QTest::newRow("sign alone") << QByteArray("-") << none << false << false;
    QTest::newRow("point alone") << QByteArray(".") << none << false << false;
    QTest::newRow("exponent alone") << QByteArray("e5") << none << false << false;
    // Zeros appended after the decimals leave the value at 12.5, so only the length is tested:
    // this row is exactly at the XML limit, the next is one byte over and refused by the XML
    // reader alone.
    QTest::newRow("as long as an XML value")
        << QByteArray("12.5").leftJustified(longestXmlValue, '0') << 12.5 << true << true;
    QTest::newRow("longer than any XML value")
        << QByteArray("12.5").leftJustified(longestXmlValue + 1, '0') << 12.5 << true << false;
}

void TimeParseTest::numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(bool, plain);
    QFETCH(bool, xml);

    // Bit for bit: QCOMPARE would forgive the last digits, and -0 equals 0.
    const auto bits = [](const std::optional<double> &number) {
        // An empty number gives the same bits as +0.0, so has_value() must be compared before the
        // bits are.
        quint64 result = 0;
        if (number) {
            // Copying the bytes is the defined way to see a double's bits; reading it through an
            // integer pointer would break the aliasing rules.
            std::memcpy(&result, &*number, sizeof result);
        }
        return result;
    };
    // The length is passed along, so the parser need not look for a closing NUL. The cast is
    // required because braces do not allow a signed size to narrow to an unsigned one.
    const std::optional<double> plainNumber =
        parseDecimal({text.constData(), std::size_t(text.size())});
    const std::optional<double> xmlNumber = parseXmlNumber(text.constData(), text.size());
    QCOMPARE(plainNumber.has_value(), plain);
    QCOMPARE(xmlNumber.has_value(), xml);
    const std::optional<double> expected = value;
    if (plain) {
        QCOMPARE(bits(plainNumber), bits(expected));
    }
    if (xml) {
        QCOMPARE(bits(xmlNumber), bits(expected));
    }
}

// Under a locale whose decimal separator is a comma, C's strtod would stop at the point.
void TimeParseTest::numbersIgnoreTheLocale()
{
#ifdef Q_OS_WIN
    // setlocale() returns null when the locale is not installed. The test then fails instead of
    // passing under a locale that uses the point.
    QVERIFY(std::setlocale(LC_ALL, "German_Germany.1252") != nullptr);
#else
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr,
             "the de_DE.UTF-8 locale is missing (package locales-all)");
#endif
    // The results are gathered first and checked after the locale is back. A failing check leaves
    // the function at once and would otherwise hand the German locale to the tests that follow.
    const std::optional<double> number = parseDecimal("12.5");
    const std::optional<TimeMs> epoch = parseTimestamp("1780481705.5", 0);
    const std::optional<TimeMs> offset = parseDuration("-3.25");
    // The opposite danger: a reader that follows the locale would take this as 12.5, but a comma
    // must stay refused under every locale.
    const std::optional<double> comma = parseDecimal("12,5");
    std::setlocale(LC_ALL, "C");
    QCOMPARE(number, std::optional<double>(12.5));
    QVERIFY(epoch.has_value());
    QCOMPARE(formatIsoUtc(*epoch), QStringLiteral("2026-06-03T10:15:05.500Z"));
    // Had parsing stopped at the point, the result would be -3000.
    QCOMPARE(offset, std::optional<TimeMs>(-3250));
    QVERIFY(!comma.has_value());
}

// What stands for a missing value among a column's numbers. Words are text, not a gap, so that
// a column of words never passes for numbers.
void TimeParseTest::missingValueMarks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("missing");

    // Case does not matter, and a sign may stand before nan and inf. The lone minus counts as a
    // mark of its own.
    for (const char *mark : {"NaN", "nan", "NAN", "-nan", "+NaN", "NA", "na", "N/A", "n/a", "#N/A",
                             "-", "inf", "-inf", "+Inf", "Infinity", "-INFINITY"}) {
        QTest::newRow(mark) << QByteArray(mark) << true;
    }
    // The whole text has to match: "nana" and "infinite" only begin like marks, "-na" shows that
    // NA takes no sign, and "- " that blanks are not trimmed. "1e-400" is a number that reads as
    // 0, not a gap.
    for (const char *text : {"", "low", "high", "none", "null", "--", "n.a.", "-na", "nana",
                             "infinite", "0", "1e-400", "- ", "#", "+"}) {
        // The empty text gets a name of its own, so that a failure in that row can be told from
        // the report.
        QTest::newRow(*text != '\0' ? text : "empty") << QByteArray(text) << false;
    }
}

void TimeParseTest::missingValueMarks()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, missing);

    QCOMPARE(isMissingValueMark({text.constData(), std::size_t(text.size())}), missing);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TimeParseTest)
#include "tst_timeparse.moc"
