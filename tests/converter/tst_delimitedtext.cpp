// SPDX-License-Identifier: GPL-3.0-or-later

#include "delimitedlog.h"
#include "delimitedtext.h"
#include "pxlog.h"
#include "testfiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

// Checks the reading of delimited logs from the smallest part up: detectDelimiter, headerFields
// and splitFields on bare strings, then DelimitedLog over a LineReader and a buffer in memory,
// then PxLog on a file on disk. A log is read in a fixed order: the header first, then rows until
// none is left, and only then rewound for another pass. The SkipLog handed to the log gathers the
// lines passed over, so that its total can be compared across passes.
class DelimitedTextTest : public QObject {
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void quotedFields();
    void logHeaderAndColumns_data();
    void logHeaderAndColumns();
    void veryLongLineIsSkipped();
    void overLongLinesBeforeTheHeader_data();
    void overLongLinesBeforeTheHeader();
    void directivesBeforeTheHeader_data();
    void directivesBeforeTheHeader();
    void rewindReadsTheSameRowsAgain();
    void secondPassEndsWhereTheFirstDid_data();
    void secondPassEndsWhereTheFirstDid();
};

namespace {

// The minutes east of UTC of a log's fixed zone; -1 when the log gives none.
int minutesOf(const std::optional<DataZone> &zone)
{
    // -1 can stand for none because no row of these tests uses a zone of -1 minute; +02:00 gives
    // 120.
    return zone ? zone->fixedMinutes() : -1;
}

} // namespace

void DelimitedTextTest::detection_data()
{
    QTest::addColumn<QByteArray>("text"); // header, then rows
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("fields");

    QTest::newRow("comma") << QByteArray("time,a,b\n1,2,3\n4,5,6") << int(Delimiter::Comma) << 3;
    // Commas would fit as well, since each line holds exactly one and so splits in two; the tab
    // wins with three fields.
    QTest::newRow("tab") << QByteArray("time\ta\tb,c\n1\t2\t3,4") << int(Delimiter::Tab) << 3;
    QTest::newRow("semicolon with decimal commas")
        << QByteArray("time;a;b\n1;2,5;3,25\n4;5,5;6") << int(Delimiter::Semicolon) << 3;
    QTest::newRow("pipe") << QByteArray("time|a\n1|2") << int(Delimiter::Pipe) << 2;
    QTest::newRow("white space") << QByteArray("time   a  b\n1  2   3")
                                 << int(Delimiter::Whitespace) << 3;
    QTest::newRow("comma in quotes")
        << QByteArray("time,note\n1,\"a, b\"\n2,c") << int(Delimiter::Comma) << 2;
    // A comma splits the header into one field and the row into two, so it is ruled out and the
    // semicolon taken.
    QTest::newRow("inconsistent commas fall through")
        << QByteArray("time;value\n2026-06-03 10:00:00;1,5") << int(Delimiter::Semicolon) << 2;
    // A logger's export whose header ends with the delimiter: the empty name goes.
    QTest::newRow("header ends with the delimiter")
        << QByteArray("time,lat,lon,\n1,2,3\n4,5,6") << int(Delimiter::Comma) << 3;
    // Here the rows have the fourth, empty field too, so the empty name stays and four fields are
    // counted.
    QTest::newRow("header and rows end with the delimiter")
        << QByteArray("time;lat;lon;\n1;2;3;\n4;5;6;") << int(Delimiter::Semicolon) << 4;
    // The rows split into four fields against three names, but the fourth is empty in both, so it
    // counts as a delimiter at the line's end and not as a mismatch.
    QTest::newRow("rows end with the delimiter")
        << QByteArray("time,a,b\n1,2,3,\n4,5,6,") << int(Delimiter::Comma) << 3;
    // The fourth field of the first row holds 4, so it is a value without a name. One such row of
    // two is enough to reject the comma; what is left is white space, which finds one field.
    QTest::newRow("a last field with text is no delimiter at the end")
        << QByteArray("time,a,b\n1,2,3,4\n4,5,6,") << int(Delimiter::Whitespace) << 1;
    // "15,5": a decimal comma or a stray field, skipped when the rows are read.
    QTest::newRow("a row with more fields among the first ones")
        << QByteArray("time,a,b\n1,2,3\n4,15,5,6\n7,8,9") << int(Delimiter::Comma) << 3;
    // Two of three rows have a value too many, against one of three in the case above.
    QTest::newRow("most rows with more fields fall through")
        << QByteArray("time,a,b\n1,2,3\n4,15,5,6\n7,8,9,5") << int(Delimiter::Whitespace) << 1;
    // A row too short counts more heavily than one too long: a single one of three rejects the
    // comma.
    QTest::newRow("a row with fewer fields falls through")
        << QByteArray("time,a,b\n1,2,3\n4,5\n7,8,9") << int(Delimiter::Whitespace) << 1;
    // Dropping the empty name would leave the value 3 without a column.
    QTest::newRow("an empty last name over a column of values stays")
        << QByteArray("time\ta\t\n1\t2\t3") << int(Delimiter::Tab) << 3;
}

void DelimitedTextTest::detection()
{
    QFETCH(QByteArray, text);
    QFETCH(int, delimiter);
    QFETCH(int, fields);

    QList<QByteArray> lines = text.split('\n');
    // takeFirst also removes the header from the list, so that detectDelimiter and headerFields
    // get the data rows alone.
    const QByteArray header = lines.takeFirst();
    const Delimiter detected = detectDelimiter(header, lines);
    QCOMPARE(int(detected), delimiter);
    // The rows are needed here as well, because they decide whether an empty last name is dropped.
    QCOMPARE(headerFields(header, lines, detected).size(), fields);
}

void DelimitedTextTest::quotedFields()
{
    // A doubled quote inside quotes stands for one quote, a comma there does not split, blanks
    // around a field go, and the comma at the end opens a fourth, empty field.
    QCOMPARE(splitFields("a, \"b, \"\"c\"\"\" ,d,", Delimiter::Comma),
             (QList<QByteArray>{"a", "b, \"c\"", "d", ""}));
    // A run of blanks is one delimiter, and blanks at either end make no empty field, unlike a
    // comma at the end.
    QCOMPARE(splitFields("  1 \"two words\"  3 ", Delimiter::Whitespace),
             (QList<QByteArray>{"1", "two words", "3"}));
}

void DelimitedTextTest::logHeaderAndColumns_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("columns");
    QTest::addColumn<QString>("timeColumns"); // "first,second"
    QTest::addColumn<int>("zone");            // -1: none given
    QTest::addColumn<QList<QByteArray>>("firstRow");

    // The byte-order mark, both comments and the blank line have to go before "Time" can be the
    // first name.
    QTest::newRow("byte-order mark, comments, CRLF")
        << QByteArray("\xEF\xBB\xBF# logger 7\r\n# tz=+02:00\r\n\r\nTime,Dose\r\n2026-06-03 "
                      "10:00:00,1.5\r\n")
        << QList<QByteArray>{"Time", "Dose"} << "0,-1" << 120
        << QList<QByteArray>{"2026-06-03 10:00:00", "1.5"};
    QTest::newRow("named time column not first")
        << QByteArray("id;value;Timestamp\n7;1,5;1780481705\n")
        << QList<QByteArray>{"id", "value", "Timestamp"} << "2,-1" << -1
        << QList<QByteArray>{"7", "1,5", "1780481705"};
    QTest::newRow("date and time joined")
        << QByteArray("date\ttime\tcps\n2026-06-03\t10:00:00\t12\n")
        << QList<QByteArray>{"date", "time", "cps"} << "0,1" << -1
        << QList<QByteArray>{"2026-06-03", "10:00:00", "12"};
    QTest::newRow("no time name: first column")
        << QByteArray("when,cps\n2026-06-03T10:00:00Z,12\n") << QList<QByteArray>{"when", "cps"}
        << "0,-1" << -1 << QList<QByteArray>{"2026-06-03T10:00:00Z", "12"};
    // The comment is not a row either: the first row is the one after it.
    QTest::newRow("tz comment after the header does not count")
        << QByteArray("time,cps\n# tz=+05:00\n1780481705,12\n") << QList<QByteArray>{"time", "cps"}
        << "0,-1" << -1 << QList<QByteArray>{"1780481705", "12"};
}

void DelimitedTextTest::logHeaderAndColumns()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, columns);
    QFETCH(QString, timeColumns);
    QFETCH(int, zone);
    QFETCH(QList<QByteArray>, firstRow);

    // QBuffer reads the array in place, so the array has to outlive the buffer and the reader and
    // log on top of it.
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader lines(buffer);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog log(lines, skips);
    QVERIFY(log.readHeader());
    QCOMPARE(log.columns(), columns);
    const TimeColumns time = log.timeColumns();
    // A second column of -1 means that one column holds the whole time.
    QCOMPARE(QStringLiteral("%1,%2").arg(time.first).arg(time.second), timeColumns);
    QCOMPARE(minutesOf(log.zoneFromComment()), zone);
    DelimitedLog::Row row;
    QVERIFY(log.nextRow(row));
    QCOMPARE(row.fields, firstRow);
    // Each file of the table holds exactly one data row, so nothing may follow.
    QVERIFY(!log.nextRow(row));
}

void DelimitedTextTest::veryLongLineIsSkipped()
{
    // 3 << 20 is 3 MiB, over the longest line the reader takes.
    QByteArray file = "time,cps\n" + QByteArray(3 << 20, 'x') + "\n1780481705,12\n";
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader lines(buffer);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog log(lines, skips);
    QVERIFY(log.readHeader());
    DelimitedLog::Row row;
    QVERIFY(log.nextRow(row));
    QCOMPARE(row.fields, (QList<QByteArray>{"1780481705", "12"}));
    // The skipped line still counts, so that a reported number matches the line in the file.
    QCOMPARE(row.lineNumber, qint64(3));
    QCOMPARE(skips.examples(), QStringList{"px.txt:2: line too long"});
}

void DelimitedTextTest::overLongLinesBeforeTheHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("columns"); // none: no header
    QTest::addColumn<qint64>("headerTooLongAt");

    const QByteArray rows = "1780481705,12\n1780481706,13\n";
    // The first row once became the header.
    QTest::newRow("header over the cap")
        << "# tz=UTC\ntime,cps" + QByteArray(3 << 20, ',') + "\n" + rows << QList<QByteArray>{}
        << qint64(2);
    QTest::newRow("comment over the cap")
        << "\xEF\xBB\xBF#" + QByteArray(3 << 20, 'x') + "\ntime,cps\n" + rows
        << QList<QByteArray>{"time", "cps"} << qint64(0);
}

void DelimitedTextTest::overLongLinesBeforeTheHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, columns);
    QFETCH(qint64, headerTooLongAt);

    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader lines(buffer);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog log(lines, skips);
    // A header too long makes readHeader fail and leaves no columns; headerTooLongAt then holds
    // its line number, here 2, after the tz comment.
    QCOMPARE(log.readHeader(), !columns.isEmpty());
    QCOMPARE(log.columns(), columns);
    QCOMPARE(log.headerTooLongAt(), headerTooLongAt);
}

void DelimitedTextTest::directivesBeforeTheHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("directives"); // "line:name=value"
    QTest::addColumn<int>("zone");               // -1: none given

    QTest::newRow("settings and notes, zone apart")
        << QByteArray("\xEF\xBB\xBF# serial=0042\r\n# tz=+02:00\r\n#  Date = 2026-06-03 \r\n"
                      "#gap=\r\ntime,cps\r\n1780481705,12\r\n")
        << QStringList{"1:serial=0042", "3:Date=2026-06-03", "4:gap="} << 120;
    QTest::newRow("after the header: neither zone nor directive")
        << QByteArray("# a=1\ntime,cps\n# tz=+05:00\n# b=2\n1780481705,12\n")
        << QStringList{"1:a=1"} << -1;
    // The zone's line is the log's own, whatever it holds; only "=" makes a directive.
    QTest::newRow("zone with a colon, unreadable zone, no directive")
        << QByteArray("# TZ: +01:00\n# tz=banana\n# note: a=b\n# 9x=1\n# =3\n# tz2=4\ntime\n1\n")
        << QStringList{"6:tz2=4"} << 60;
    QTest::newRow("comment over the cap is no directive")
        << "# big=" + QByteArray(3 << 20, 'x') + "\n# small=1\ntime\n1\n"
        << QStringList{"2:small=1"} << -1;
}

void DelimitedTextTest::directivesBeforeTheHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, directives);
    QFETCH(int, zone);

    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader lines(buffer);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog log(lines, skips);
    QStringList given;
    QVERIFY(log.readHeader([&given](const CommentDirective &directive) {
        given.append(
            QStringLiteral("%1:%2=%3")
                .arg(directive.lineNumber)
                .arg(QString::fromUtf8(directive.name), QString::fromUtf8(directive.value)));
    }));
    DelimitedLog::Row row;
    // Reading to the end makes sure that the lines after the header, such as "# b=2", have been
    // seen before the list and the zone are compared.
    while (log.nextRow(row)) {
    }
    QCOMPARE(given, directives);
    QCOMPARE(minutesOf(log.zoneFromComment()), zone);
}

// A second pass sees the rows of the first, held back for detection or not, with their line
// numbers, and counts no skipped line twice.
void DelimitedTextTest::rewindReadsTheSameRowsAgain()
{
    QByteArray file = "# tz=+01:00\r\ntime,cps\r\n";
    for (int i = 1; i <= 8; ++i) {
        file += "17804817" + QByteArray::number(i) + "," + QByteArray::number(i) + "\r\n";
        if (i == 3) {
            file += "# a comment among the rows\r\n\r\n";
        }
        if (i == 6) {
            file += QByteArray(3 << 20, 'x') + "\r\n";
        }
    }
    file += "1780481799,last"; // no line end
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader lines(buffer, LineReader::longestLine, 4096);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog log(lines, skips);
    QVERIFY(log.readHeader());
    // Gives each row as its line number and fields, such as "3:178048171|1", so that two passes
    // can be compared as lists.
    const auto pass = [&log] {
        QStringList rows;
        DelimitedLog::Row row;
        while (log.nextRow(row)) {
            rows.append(QString::number(row.lineNumber) + QLatin1Char(':') +
                        QString::fromUtf8(row.fields.join('|')));
        }
        return rows;
    };
    const QStringList first = pass();
    QCOMPARE(first.size(), 9);
    QCOMPARE(first.first(), QStringLiteral("3:178048171|1"));
    QCOMPARE(first.last(), QStringLiteral("14:1780481799|last"));
    const qint64 skippedOnce = skips.total();
    QCOMPARE(skippedOnce, qint64(1));
    QVERIFY(log.rewind());
    QCOMPARE(pass(), first);
    QCOMPARE(skips.total(), skippedOnce);
    // The third pass shows that a rewound log can be rewound again.
    QVERIFY(log.rewind());
    QCOMPARE(pass(), first);
}

// A logger may still be writing the PX log while it is converted: what it writes between the
// two passes must not reach the second pass, which would place readings that the first pass
// never counted nor saw in the colour channel's range.
void DelimitedTextTest::secondPassEndsWhereTheFirstDid_data()
{
    QTest::addColumn<QByteArray>("first");       // the file during the first pass
    QTest::addColumn<QByteArray>("second");      // the file during the second pass
    QTest::addColumn<QStringList>("secondPass"); // "line:time|fields"; empty: the first pass's

    const QByteArray head = "# tz=UTC\ntime,cps\n";
    const QByteArray rows = "2026-06-03T10:00:00Z,1\n2026-06-03T10:00:01Z,2\n";
    QTest::newRow("rows appended")
        << head + rows << head + rows + "2026-06-03T10:00:02Z,900\n2026-06-03T10:00:03Z,901\n"
        << QStringList{};
    // The last row was still being written: the second pass reads it as the first did.
    QTest::newRow("last row completed")
        << head + rows + "2026-06-03T10:00:02Z,9"
        << head + rows + "2026-06-03T10:00:02Z,900\n2026-06-03T10:00:03Z,901\n"
        << QStringList{};
    // chopped(1) takes off the last line end only. The second file puts it back and adds a row,
    // which must not be read.
    QTest::newRow("a row appended to a log without a last line end")
        << head + rows.chopped(1) << head + rows + "2026-06-03T10:00:02Z,900\n"
        << QStringList{};
    QTest::newRow("rows, a comment and an over-long line appended")
        << head + rows
        << head + rows + "# later\n" + QByteArray(3 << 20, 'x') + "\n2026-06-03T10:00:02Z,900\n"
        << QStringList{};
    // The offsets of the text as it is decoded: the file's own are twice as far.
    const QString utf16Rows = QString::fromLatin1(head + rows).replace(QLatin1Char('\n'), "\r\n");
    QTest::newRow("rows appended to a log in UTF-16LE")
        << utf16WithByteOrderMark(utf16Rows)
        << utf16WithByteOrderMark(utf16Rows + "2026-06-03T10:00:02Z,900\r\n") << QStringList{};
    QTest::newRow("last row completed in UTF-16LE")
        << utf16WithByteOrderMark(utf16Rows + "2026-06-03T10:00:02Z,9")
        << utf16WithByteOrderMark(utf16Rows + "2026-06-03T10:00:02Z,900\r\n") << QStringList{};
    // chopped(2) takes off the carriage return and the line feed; true asks for big-endian text.
    QTest::newRow("a row appended to a log in UTF-16BE without a last line end")
        << utf16WithByteOrderMark(utf16Rows.chopped(2), true)
        << utf16WithByteOrderMark(utf16Rows + "2026-06-03T10:00:02Z,900\r\n", true)
        << QStringList{};
    // Written anew, shorter: more rows fit in the bytes the first pass read; as many rows as it
    // read are read.
    QTest::newRow("rewritten with shorter rows")
        << head + rows << head + "1780480800,1\n1780480801,2\n1780480802,3\n1780480803,4\n"
        << QStringList{"3:2026-06-03T10:00:00Z|1780480800|1",
                       "4:2026-06-03T10:00:01Z|1780480801|2"};
}

void DelimitedTextTest::secondPassEndsWhereTheFirstDid()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, secondPass);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("px.txt"));
    QVERIFY(writeFile(path, first));
    SkipLog skips(QStringLiteral("px.txt"));
    PxLog log(skips);
    QString error;
    QVERIFY2(log.open(path, {}, error), qPrintable(error));
    log.setTimeSettings({}, 0);
    const auto pass = [&log] {
        QStringList readings;
        PxLog::Reading reading;
        while (log.next(reading)) {
            readings.append(
                QStringLiteral("%1:%2|%3")
                    .arg(reading.lineNumber)
                    .arg(formatIsoUtc(reading.time), QString::fromUtf8(reading.fields.join('|'))));
        }
        return readings;
    };
    const QStringList firstPass = pass();
    // Without this, two empty passes would compare equal and the test would prove nothing.
    QVERIFY(!firstPass.isEmpty());
    // The file changes while the log is between its passes; the log is not opened again, only
    // rewound.
    QVERIFY(writeFile(path, second));
    QVERIFY2(log.rewind(error), qPrintable(error));
    QCOMPARE(pass(), secondPass.isEmpty() ? firstPass : secondPass);
}

QTEST_GUILESS_MAIN(DelimitedTextTest)
#include "tst_delimitedtext.moc"
