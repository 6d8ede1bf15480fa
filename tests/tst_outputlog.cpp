// The converter's output from bytes to lines: line ends, rewrites, bytes that are not text, and
// the limit on kept lines.
#include "converteroutput.h"

#include <QTest>

namespace {

// Collects the lines still held. Serials run from firstLine() up to but not including
// endOfLines(), and do not start at 0 once old lines have been dropped.
QStringList keptLines(const OutputLog &log)
{
    QStringList lines;
    for (qint64 serial = log.firstLine(); serial < log.endOfLines(); ++serial) {
        lines.append(log.line(serial));
    }
    return lines;
}

// The upper bound is left out, so numberedLines(0, 5) and numberedLines(5, 10) join without a gap
// or a repeat.
QByteArray numberedLines(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i < to; ++i) {
        bytes += "line " + QByteArray::number(i) + '\n';
    }
    return bytes;
}

} // namespace

class OutputLogTest : public QObject {
    Q_OBJECT

private slots:
    void bytesBecomeLines_data();
    void bytesBecomeLines();
    void keepsOnlyTheMostRecentLines_data();
    void keepsOnlyTheMostRecentLines();
    void noticesStandOnLinesOfTheirOwn();
};

void OutputLogTest::bytesBecomeLines_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<bool>("runEnds");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("currentLine");

    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("LF ends lines")
        << QList<QByteArray>{"one\ntwo\n"} << false << QStringList{"one", "two"} << "";
    QTest::newRow("empty lines stay")
        << QList<QByteArray>{"one\n\n\ntwo\n"} << false << QStringList{"one", "", "", "two"} << "";
    QTest::newRow("CR LF ends lines")
        << QList<QByteArray>{"one\r\ntwo\r\n"} << false << QStringList{"one", "two"} << "";
    // A CR at the end of a read cannot be judged yet: with LF after it, it ends the line, with
    // other text it starts the line over. The decision waits for the next read.
    QTest::newRow("CR LF split between reads")
        << QList<QByteArray>{"one\r", "\ntwo"} << false << QStringList{"one"} << "two";
    QTest::newRow("line split between reads")
        << QList<QByteArray>{"first ha", "lf\n"} << false << QStringList{"first half"} << "";
    QTest::newRow("bare CR starts the line over")
        << QList<QByteArray>{"10%\r20%\r", "30%\n"} << false << QStringList{"30%"} << "";
    // A terminal would overwrite only four characters and leave "doneting 100"; here the old text
    // goes completely.
    QTest::newRow("shorter text after CR replaces all of the line")
        << QList<QByteArray>{"counting 100\rdone\n"} << false << QStringList{"done"} << "";
    QTest::newRow("line stays until what follows a CR arrives")
        << QList<QByteArray>{"10%\r"} << false << QStringList{} << "10%";
    QTest::newRow("CR CR LF ends the line")
        << QList<QByteArray>{"one\r\r\n"} << false << QStringList{"one"} << "";
    QTest::newRow("last line without LF ends with the run")
        << QList<QByteArray>{"one\nlast"} << true << QStringList{"one", "last"} << "";
    // endRun() closes the open line. A trailing CR with nothing after it does not clear the text.
    QTest::newRow("progress at the end of the run stays")
        << QList<QByteArray>{"50%\r"} << true << QStringList{"50%"} << "";
    // The length is given because the constructor would otherwise stop at the NUL. Eleven bytes
    // cover both lines with their line ends.
    QTest::newRow("NUL in the middle of a read")
        << QList<QByteArray>{QByteArray("ab\0cd\nnext\n", 11)} << false
        << QStringList{"ab" + replacement + "cd", "next"} << "";
    // The two bytes of é arrive in separate reads and are decoded separately, so the decoder has
    // to keep the first one in between.
    QTest::newRow("character split between reads")
        << QList<QByteArray>{"caf\xC3", "\xA9\n"} << false << QStringList{"café"} << "";
    // The missing second byte can no longer come once the run has ended, so the half character
    // becomes one replacement character.
    QTest::newRow("run ends inside a character")
        << QList<QByteArray>{"ok\ncaf\xC3"} << true << QStringList{"ok", "caf" + replacement} << "";
    // The literal is split because a hex escape takes in all hex digits after it, and b is one.
    QTest::newRow("invalid byte") << QList<QByteArray>{"a\xFF"
                                                       "b\n"}
                                  << false << QStringList{"a" + replacement + "b"} << "";
    // These three bytes are valid UTF-8 for U+2029. It is replaced although it could be decoded,
    // so that one line of output remains one line.
    QTest::newRow("paragraph separator stays inside its line")
        << QList<QByteArray>{"a\xE2\x80\xA9"
                             "b\n"}
        << false << QStringList{"a" + replacement + "b"} << "";
    QTest::newRow("markup is text") << QList<QByteArray>{"<b>bold</b> &amp;\n"} << false
                                    << QStringList{"<b>bold</b> &amp;"} << "";
}

void OutputLogTest::bytesBecomeLines()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(bool, runEnds);
    QFETCH(QStringList, lines);
    QFETCH(QString, currentLine);

    // The limit of 100 is above the line count of every row, so nothing is dropped here.
    ConverterOutput output(100);
    output.startRun();
    for (const QByteArray &read : reads) {
        output.add(read);
        // Decoding after each read makes the split rows test what is carried from one decoding to
        // the next, not just joined bytes.
        output.decodePending();
    }
    if (runEnds) {
        output.endRun();
        output.decodePending();
    }
    QCOMPARE(keptLines(output.log()), lines);
    QCOMPARE(output.log().currentLine(), currentLine);
}

void OutputLogTest::keepsOnlyTheMostRecentLines_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<bool>("decodeEachRead");
    QTest::addColumn<int>("lineCount");

    QTest::newRow("few lines, decoded as they come")
        << QList<QByteArray>{numberedLines(0, 5), numberedLines(5, 10)} << true << 10;
    // Far more than the limit at once: the bytes of lines that cannot stay are never decoded.
    QTest::newRow("flood in one read")
        << QList<QByteArray>{numberedLines(0, 120000)} << false << 120000;
    // The open text has no LF, so the flood's first line completes it and the total stays at
    // 120000. The dangling byte has to be dealt with even though its line is dropped.
    QTest::newRow("flood after a line and a character left open")
        << QList<QByteArray>{"open line \xC3", numberedLines(0, 120000)} << false << 120000;
    QTest::newRow("flood in many reads")
        << QList<QByteArray>{numberedLines(0, 40000), numberedLines(40000, 80000),
                             numberedLines(80000, 120000)}
        << false << 120000;
}

void OutputLogTest::keepsOnlyTheMostRecentLines()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(bool, decodeEachRead);
    QFETCH(int, lineCount);

    constexpr int limit = 3;
    ConverterOutput output(limit);
    output.startRun();
    for (const QByteArray &read : reads) {
        output.add(read);
        if (decodeEachRead) {
            output.decodePending();
        }
    }
    output.endRun();
    output.decodePending();
    QStringList expected;
    for (int i = lineCount - limit; i < lineCount; ++i) {
        expected.append(QStringLiteral("line %1").arg(i));
    }
    QCOMPARE(keptLines(output.log()), expected);
    QCOMPARE(output.log().endOfLines(), qint64(lineCount));
    QCOMPARE(output.log().firstLine(), qint64(lineCount - limit));
}

// Nothing is decoded until the end, so the notice has to keep its place among the waiting bytes.
// It closes the unfinished progress line before it and ends its own line, and its markup stays as
// plain text.
void OutputLogTest::noticesStandOnLinesOfTheirOwn()
{
    ConverterOutput output(100);
    output.startRun();
    output.add("progress 10%");
    output.addNotice(QStringLiteral("Could not start <b>x</b>"));
    output.add("after");
    output.endRun();
    output.decodePending();
    // The extra parentheses keep the commas of the list from being taken as separate macro
    // arguments.
    QCOMPARE(keptLines(output.log()),
             (QStringList{"progress 10%", "Could not start <b>x</b>", "after"}));
}

QTEST_APPLESS_MAIN(OutputLogTest)
#include "tst_outputlog.moc"
