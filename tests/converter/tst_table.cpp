// SPDX-License-Identifier: GPL-3.0-or-later

// Tables of fixes as loggers and apps export them.
#include "gpslogreading.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

// Each row writes a small table to a file, has it read as a log, and compares three things:
// whether the reading succeeded, a piece of the text it reported, and the fixes it produced. Most
// tables spell the same two fixes in different notations, so their expected list is shared and
// only the layout varies. An empty list of fixes stands for a table that has to be refused.
class TableTest : public QObject {
    Q_OBJECT

private slots:
    void tableColumns_data();
    void tableColumns();
};

// Tables as loggers and apps export them: which column is the time, and what the report says.
void TableTest::tableColumns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fixes"); // none: the reading fails
    QTest::addColumn<QString>("message");

    // The second fix comes 5.25 s after the first, so a reader that drops fractions of a second
    // fails. Fixes without an altitude end after the longitude.
    const QStringList twoFixes{"2026-06-03T08:00:00Z 47.000000 8.000000",
                               "2026-06-03T08:00:05.250Z 47.001000 8.000000"};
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
    // The name settles the unit here: 5000 is read as 5 s after the start of 1970, although a
    // number this small does not look like a present-day time in milliseconds.
    QTest::newRow("milliseconds by name, however small")
        << QByteArray("time_ms,lat,lon\n5000,47,8\n")
        << QStringList{"1970-01-01T00:00:05Z 47.000000 8.000000"}
        << R"(time "time_ms" (epoch milliseconds))";
    QTest::newRow("unix seconds by name")
        << QByteArray("Unix\tLat\tLon\n1780473600\t47\t8\n1780473605.25\t47.001\t8\n") << twoFixes
        << R"(time "Unix" (epoch seconds), latitude "Lat", longitude "Lon")";
    // Nothing in the name "recorded" helps, so the size of the values decides: 1780473600000 fits
    // milliseconds in 2026. The column of 10 and 20 before it must not be taken.
    QTest::newRow("epoch by magnitude under an unknown name")
        << QByteArray("odometer,recorded,lat,lon\n10,1780473600000,47,8\n"
                      "20,1780473605250,47.001,8\n")
        << twoFixes << R"(time "recorded" (epoch milliseconds))";
    QTest::newRow("dates and times under an unknown name")
        << QByteArray("id,when,lat,lon\n1,2026-06-03 08:00:00Z,47,8\n2,2026-06-03 "
                      "08:00:05.250Z,47.001,8\n")
        << twoFixes << R"(Columns read: time "when", latitude "lat")";
    // The time is split over two columns, which are joined before they are read. The report names
    // both.
    QTest::newRow("date and time columns")
        << QByteArray("date,time,latitude,longitude\n2026-06-03,08:00:00Z,47,8\n2026-06-03,"
                      "08:00:05.25Z,47.001,8\n")
        << twoFixes << R"(time "date" and "time", latitude "latitude", longitude "longitude")";
    QTest::newRow("dotted dates of a German spreadsheet, a time not understood quoted")
        << QByteArray("time;lat;lon\n03.06.2026 08:00:00;47;8\n03.06.2026 08:00:05,25;47,001;8\n"
                      "soon;47;8\n")
        << twoFixes << R"(log.csv:4: time not understood: "soon")";
    // A 10 Hz logger that writes whole seconds: one fix a second, and the rows that repeated an
    // earlier time are counted.
    QByteArray tenHertz = "time,lat,lon\n";
    // The latitude grows with each row, from 47.0000 to 47.0009 in second 0 and from 47.0010 to
    // 47.0019 in second 1. The expected 47.000000 and 47.001000 therefore show that the first row
    // of a second is the one kept, and 20 rows less 2 leave 18 skipped.
    for (int second = 0; second < 2; ++second) {
        for (int tenth = 0; tenth < 10; ++tenth) {
            tenHertz += "2026-06-03T08:00:0" + QByteArray::number(second) + "Z,47.00" +
                        QByteArray::number(second) + QByteArray::number(tenth) + ",8\n";
        }
    }
    QTest::newRow("10 Hz rows with whole-second times")
        << tenHertz
        << QStringList{"2026-06-03T08:00:00Z 47.000000 8.000000",
                       "2026-06-03T08:00:01Z 47.001000 8.000000"}
        << "18 lines skipped: 18 time of an earlier fix";
    // FlySight: the header a record of its own, each row prefixed with its record type, the
    // head's other records before the first row, CR LF line ends.
    QTest::newRow("typed records, FlySight")
        << QByteArray("$FLYS,1\r\n$VAR,FIRMWARE_VER,v2023.09.22\r\n"
                      "$VAR,DEVICE_ID,003e0038484e501420353131\r\n"
                      "$COL,GNSS,time,lat,lon,hMSL,velN,velE,velD,hAcc,vAcc,sAcc,numSV\r\n"
                      "$UNIT,GNSS,,deg,deg,m,m/s,m/s,m/s,m,m,m,\r\n$DATA\r\n"
                      "$GNSS,2026-06-03T08:00:00.000Z,47.0000000,8.0000000,400.512,0.01,0.02,"
                      "-0.03,2.5,3.1,0.4,12\r\n"
                      "$GNSS,2026-06-03T08:00:05.250Z,47.0010000,8.0000000,401.004,0.01,0.02,"
                      "-0.03,2.5,3.1,0.4,12\r\n")
        << QStringList{"2026-06-03T08:00:00Z 47.000000 8.000000 400.5",
                       "2026-06-03T08:00:05.250Z 47.001000 8.000000 401.0"}
        << R"(Columns read: time "time", latitude "lat", longitude "lon", altitude "hMSL")";
    // Two record types declare columns, and the one with latitude and longitude is read although
    // it comes second. Only one of the two $BARO rows is counted: the other stands before the
    // first $GNSS row and passes as part of the head.
    QTest::newRow("typed records, rows of another type counted")
        << QByteArray("$FLYS,1\n$COL,BARO,time,pressure,temperature\n"
                      "$COL,GNSS,time,lat,lon\n$DATA\n$BARO,2026-06-03T08:00:00Z,95000,20\n"
                      "$GNSS,2026-06-03T08:00:00Z,47,8\n$BARO,2026-06-03T08:00:01Z,95000,20\n"
                      "$GNSS,2026-06-03T08:00:05.25Z,47.001,8\n")
        << twoFixes << "1 line skipped: 1 record of another type";
    // A phone app's export: the header behind a "#", after a zone directive.
    QTest::newRow("header behind a #")
        << QByteArray("# tz=+02:00\n#time,trackpoint_type,latitude,longitude,altitude,accuracy\n"
                      "2026-06-03 10:00:00,TRACKPOINT,47,8,,5\n"
                      "2026-06-03 10:00:05.25,TRACKPOINT,47.001,8,,5\n")
        << twoFixes << R"(Columns read: time "time", latitude "latitude", longitude "longitude")";
    // The comment line names "lat" and "lon" itself, so finding those words behind a "#" is not
    // enough to make it the header.
    QTest::newRow("a # line of prose before the header stays a comment")
        << QByteArray("# lat, lon in degrees\ntime,lat,lon\n2026-06-03T08:00:00Z,47,8\n"
                      "2026-06-03T08:00:05.25Z,47.001,8\n")
        << twoFixes << R"(Columns read: time "time", latitude "lat", longitude "lon")";
    // The reading has to fail, and its message has to list the columns found so that the user can
    // see what to rename.
    QTest::newRow("no column can be the time")
        << QByteArray("distance,lat,lon,speed\n0,47,8,1\n12.5,47.001,8,2\n") << QStringList{}
        << R"(none of its columns can be the time. Its header: "distance", "lat", "lon", "speed". A time column is named "time", "timestamp")";
}

void TableTest::tableColumns()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fixes);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The name matters: the message about the time that was not understood begins with
    // "log.csv:4:".
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QVERIFY(writeFile(path, content));
    const Read read = readLog(path);
    QCOMPARE(read.ok, !fixes.isEmpty());
    // Output and error are searched together, so a row need not say where its message appears. It
    // is matched as a part, so whatever surrounds it in the report goes unchecked.
    QVERIFY2((read.output + read.error).contains(message), qPrintable(read.output + read.error));
    // This holds for refused tables as well: they must leave no fixes behind.
    QCOMPARE(fixTexts(read.track), fixes);
}

QTEST_GUILESS_MAIN(TableTest)
#include "tst_table.moc"
