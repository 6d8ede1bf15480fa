#include "timeparse.h"

#include <QTest>

class TimeParseTest : public QObject {
    Q_OBJECT

private slots:
    void timestamps_data();
    void timestamps();
    void durations_data();
    void durations();
};

void TimeParseTest::timestamps_data()
{
    QTest::addColumn<QByteArray>("text");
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
    QTest::newRow("offset crosses midnight")
        << QByteArray("2026-01-01T01:00:00+02:00") << 0 << "2025-12-31T23:00:00Z";
    QTest::newRow("minutes only") << QByteArray("2026-06-03T10:15Z") << 0 << "2026-06-03T10:15:00Z";
    QTest::newRow("slashes") << QByteArray("2026/06/03 10:15:05") << 0 << "2026-06-03T10:15:05Z";
    QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00Z") << 0 << "2024-02-29T00:00:00Z";
    QTest::newRow("epoch seconds") << QByteArray("1780481705") << 120 << "2026-06-03T10:15:05Z";
    QTest::newRow("epoch seconds with fraction")
        << QByteArray("1780481705.5") << 0 << "2026-06-03T10:15:05.500Z";
    QTest::newRow("epoch milliseconds")
        << QByteArray("1780481705123") << 0 << "2026-06-03T10:15:05.123Z";
    QTest::newRow("not a leap year") << QByteArray("2026-02-29T00:00:00Z") << 0 << "";
    QTest::newRow("hour 24") << QByteArray("2026-06-03T24:00:00Z") << 0 << "";
    QTest::newRow("date only") << QByteArray("2026-06-03") << 0 << "";
    QTest::newRow("trailing junk") << QByteArray("2026-06-03T10:15:05Zx") << 0 << "";
    QTest::newRow("words") << QByteArray("yesterday") << 0 << "";
    QTest::newRow("negative epoch") << QByteArray("-5") << 0 << "";
    QTest::newRow("empty") << QByteArray("") << 0 << "";
}

void TimeParseTest::timestamps()
{
    QFETCH(QByteArray, text);
    QFETCH(int, zoneMinutes);
    QFETCH(QString, utc);

    const std::optional<TimeMs> time = parseTimestamp(text, zoneMinutes);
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
    QTest::newRow("negative clock form") << QByteArray("-00:00:30") << qint64(-30000) << true;
    QTest::newRow("minutes beyond 59") << QByteArray("00:60:00") << qint64(-1) << false;
    QTest::newRow("words") << QByteArray("an hour") << qint64(-1) << false;
}

void TimeParseTest::durations()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, ms);
    QFETCH(bool, valid);

    const std::optional<TimeMs> duration = parseDuration(text);
    QCOMPARE(duration.has_value(), valid);
    if (valid) {
        QCOMPARE(*duration, ms);
    }
}

QTEST_GUILESS_MAIN(TimeParseTest)
#include "tst_timeparse.moc"
