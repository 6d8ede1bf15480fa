// SPDX-License-Identifier: GPL-3.0-or-later

// The converter's output from bytes to lines: line ends, rewrites, bytes that are not text, and
// the limit on kept lines.
#include "converteroutput.h"

#include <QElapsedTimer>
#include <QTest>
#include <array>
#include <cstdio>

namespace {

// Serials run from firstLine() up to, but not including, endOfLines(). Starting at 0 would ask for
// lines that the limit has already dropped.
QStringList keptLines(const OutputLog &log)
{
    QStringList lines;
    for (qint64 serial = log.firstLine(); serial < log.endOfLines(); ++serial) {
        lines.append(log.line(serial));
    }
    return lines;
}

QByteArray numberedLines(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i < to; ++i) {
        bytes += "line " + QByteArray::number(i) + '\n';
    }
    return bytes;
}

} // namespace

// Feeds bytes to a ConverterOutput and reads the resulting lines from its log. The order is
// startRun, add for each read, then endRun where the run is over; decodePending has to follow
// before the log is compared.
class OutputLogTest : public QObject {
    Q_OBJECT

private slots:
    void bytesBecomeLines_data();
    void bytesBecomeLines();
    void keepsOnlyTheMostRecentLines_data();
    void keepsOnlyTheMostRecentLines();
    void noticesStandOnLinesOfTheirOwn();
    void outputWithoutLineFeedsDecodesAsItGoes_data();
    void outputWithoutLineFeedsDecodesAsItGoes();
};

void OutputLogTest::bytesBecomeLines_data()
{
    // Each element is handed over by one add(), so the borders between elements are where a read
    // was cut.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<bool>("runEnds");
    QTest::addColumn<QStringList>("lines");
    // Text after the last line end, which is not yet among the kept lines.
    QTest::addColumn<QString>("currentLine");

    const QString replacement(QChar::ReplacementCharacter);
    QTest::newRow("LF ends lines")
        << QList<QByteArray>{"one\ntwo\n"} << false << QStringList{"one", "two"} << "";
    QTest::newRow("empty lines stay")
        << QList<QByteArray>{"one\n\n\ntwo\n"} << false << QStringList{"one", "", "", "two"} << "";
    QTest::newRow("CR LF ends lines")
        << QList<QByteArray>{"one\r\ntwo\r\n"} << false << QStringList{"one", "two"} << "";
    // A CR at the end of a read cannot be judged yet: an LF next makes it a line end, anything
    // else a rewrite.
    QTest::newRow("CR LF split between reads")
        << QList<QByteArray>{"one\r", "\ntwo"} << false << QStringList{"one"} << "two";
    QTest::newRow("line split between reads")
        << QList<QByteArray>{"first ha", "lf\n"} << false << QStringList{"first half"} << "";
    QTest::newRow("bare CR starts the line over")
        << QList<QByteArray>{"10%\r20%\r", "30%\n"} << false << QStringList{"30%"} << "";
    // Unlike on a terminal, where "done" would cover four characters only and leave "doneting
    // 100".
    QTest::newRow("shorter text after CR replaces all of the line")
        << QList<QByteArray>{"counting 100\rdone\n"} << false << QStringList{"done"} << "";
    QTest::newRow("line stays until what follows a CR arrives")
        << QList<QByteArray>{"10%\r"} << false << QStringList{} << "10%";
    // The second CR must not count as new text, or the line would be emptied before the LF ends
    // it.
    QTest::newRow("CR CR LF ends the line")
        << QList<QByteArray>{"one\r\r\n"} << false << QStringList{"one"} << "";
    QTest::newRow("last line without LF ends with the run")
        << QList<QByteArray>{"one\nlast"} << true << QStringList{"one", "last"} << "";
    QTest::newRow("progress at the end of the run stays")
        << QList<QByteArray>{"50%\r"} << true << QStringList{"50%"} << "";
    // The length is given because a QByteArray built from the bare literal would stop at the NUL.
    QTest::newRow("NUL in the middle of a read")
        << QList<QByteArray>{QByteArray("ab\0cd\nnext\n", 11)} << false
        << QStringList{"ab" + replacement + "cd", "next"} << "";
    // C3 A9 is one character in UTF-8, so the decoder has to carry the first byte over to the next
    // read.
    QTest::newRow("character split between reads")
        << QList<QByteArray>{"caf\xC3", "\xA9\n"} << false << QStringList{"café"} << "";
    // No more bytes can complete the character once the run has ended, so the open byte turns into
    // one replacement character.
    QTest::newRow("run ends inside a character")
        << QList<QByteArray>{"ok\ncaf\xC3"} << true << QStringList{"ok", "caf" + replacement} << "";
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xFF
    // escape.
    QTest::newRow("invalid byte") << QList<QByteArray>{"a\xFF"
                                                       "b\n"}
                                  << false << QStringList{"a" + replacement + "b"} << "";
    // The three bytes are U+2029, at which a QTextEdit would begin a new paragraph and so show one
    // line as two.
    QTest::newRow("paragraph separator stays inside its line")
        << QList<QByteArray>{"a\xE2\x80\xA9"
                             "b\n"}
        << false << QStringList{"a" + replacement + "b"} << "";
    QTest::newRow("markup is text") << QList<QByteArray>{"<b>bold</b> &amp;\n"} << false
                                    << QStringList{"<b>bold</b> &amp;"} << "";

    constexpr int longest = OutputLog::longestLine;
    const QString full(longest, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("longest line stays whole")
        << QList<QByteArray>{full.toUtf8() + '\n'} << false << QStringList{full} << "";
    // The first read fills a line exactly, and the second goes on with the same line of output,
    // which is then cut twice.
    QTest::newRow("longer line goes on over the next ones")
        << QList<QByteArray>{full.toUtf8(), full.toUtf8() + "b\nnext\n"} << false
        << QStringList{full, full, "b", "next"} << "";
    // The emoji takes two UTF-16 units and only one is free, so the cut moves in front of it: the
    // first line ends one unit short and the next begins with the emoji.
    QTest::newRow("character of two units stays whole")
        << QList<QByteArray>{full.left(longest - 1).toUtf8() + emoji.toUtf8() + "b\n"} << false
        << QStringList{full.left(longest - 1), emoji + "b"} << "";
    // A CR starts over only the piece after the last cut. The full line is already kept, and the
    // counts replace one another behind it.
    QTest::newRow("long line before a progress count")
        << QList<QByteArray>{full.toUtf8() + "10%\r20%\r"} << false << QStringList{full} << "20%";
}

void OutputLogTest::bytesBecomeLines()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(bool, runEnds);
    QFETCH(QStringList, lines);
    QFETCH(QString, currentLine);

    // More than any row produces, so no line is dropped here.
    ConverterOutput output(100);
    output.startRun();
    for (const QByteArray &read : reads) {
        output.add(read);
        // Decoding after each read keeps the next read from simply being joined to waiting bytes,
        // so the state between reads is really tested.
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
    // When false, all reads pile up and are decoded in one go after the run has ended.
    QTest::addColumn<bool>("decodeEachRead");
    QTest::addColumn<int>("lineCount");

    QTest::newRow("few lines, decoded as they come")
        << QList<QByteArray>{numberedLines(0, 5), numberedLines(5, 10)} << true << 10;
    // Far more than the limit at once: the bytes of lines that cannot stay are never decoded.
    QTest::newRow("flood in one read")
        << QList<QByteArray>{numberedLines(0, 120000)} << false << 120000;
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
    // Dropped lines still count, even those whose bytes were never decoded, so the serial of a
    // line does not depend on what was dropped before it.
    QCOMPARE(output.log().endOfLines(), qint64(lineCount));
    QCOMPARE(output.log().firstLine(), qint64(lineCount - limit));
}

void OutputLogTest::noticesStandOnLinesOfTheirOwn()
{
    ConverterOutput output(100);
    output.startRun();
    output.add("progress 10%");
    // The text before has no line end, so the notice must end that line first. It also has to keep
    // its place between the two outputs, although nothing is decoded until the end.
    output.addNotice(QStringLiteral("Could not start <b>x</b>"));
    output.add("after");
    output.endRun();
    output.decodePending();
    QCOMPARE(keptLines(output.log()),
             (QStringList{"progress 10%", "Could not start <b>x</b>", "after"}));
}

void OutputLogTest::outputWithoutLineFeedsDecodesAsItGoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lastLines"); // once the run has ended

    constexpr int size = 8 << 20;
    QByteArray counts;
    // The loop stops at the first append that reaches the size, and an append is shorter than 32
    // bytes, so the buffer never has to grow.
    counts.reserve(size + 32);
    for (int i = 0; counts.size() < size; ++i) {
        std::array<char, 32> count{};
        // snprintf returns the length without the closing NUL, so only the text and its CR are
        // appended.
        counts.append(count.data(), std::snprintf(count.data(), count.size(), "progress %d\r", i));
    }
    // The search starts before the final CR and so finds the one ahead of the last count: from
    // "progress 7\rprogress 8\r" this takes "progress 8\r".
    const QByteArray last = counts.mid(counts.lastIndexOf('\r', counts.size() - 2) + 1);
    QTest::newRow("progress with bare CRs") << counts << QStringList{last.chopped(1)};
    // Characters of one to four bytes, so that slices and cut lines fall inside each kind.
    const QByteArray text("caf\xC3\xA9 \xE8\xB7\xAF \xF0\x9F\x98\x80 fox ");
    // The empty list selects the other check in the test, which compares the kept text with the
    // end of the input.
    QTest::newRow("text without a line end") << text.repeated(size / text.size()) << QStringList();
}

// Megabytes waiting to be decoded: a pass with next to no time still decodes, and takes about as
// long as what it decodes, not as what waits. Nothing in between is lost.
void OutputLogTest::outputWithoutLineFeedsDecodesAsItGoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lastLines);

    ConverterOutput output(100);
    output.startRun();
    constexpr int readSize = 1 << 16; // as the pipe gives them
    for (int at = 0; at < bytes.size(); at += readSize) {
        // Nothing is decoded in this loop, so all the megabytes are waiting when the first pass
        // begins.
        output.add(bytes.mid(at, readSize));
    }
    const OutputLog &log = output.log();
    // Each pass decodes a few kilobytes at least, however little time it has.
    const int mostPasses = bytes.size() / 4096;
    qint64 slowestPassMs = 0;
    // The bound keeps a pass that makes no progress from looping forever; the check after the loop
    // then fails because bytes still wait. For 8 MiB it allows about 2048 passes.
    for (int pass = 0; pass < mostPasses && output.hasPending(); ++pass) {
        const qint64 lineEnd = log.endOfLines();
        QElapsedTimer clock;
        clock.start();
        output.decodePending(100'000);
        slowestPassMs = std::max(slowestPassMs, clock.elapsed());
        // Looks only at lines this pass added. One pass may add more lines than the log keeps, so
        // the start moves up to the first line still there.
        for (qint64 serial = std::max(lineEnd, log.firstLine()); serial < log.endOfLines();
             ++serial) {
            QVERIFY(log.line(serial).size() <= OutputLog::longestLine);
            // A line starting with a low surrogate would mean that a character of two units was
            // cut between lines. The empty case comes first because at(0) needs a character.
            QVERIFY(log.line(serial).isEmpty() || !log.line(serial).at(0).isLowSurrogate());
        }
    }
    QVERIFY(!output.hasPending());
    // Generous, for sanitizer builds: a pass that searches all that waits takes far longer.
    QVERIFY2(slowestPassMs < 100, qPrintable(QString::number(slowestPassMs)));
    if (lastLines.isEmpty()) {
        // The kept lines and the current one are the end of the text, cut where they end.
        const QString kept = keptLines(log).join(QString()) + log.currentLine();
        // An empty string would pass the endsWith check below, so a good part of the 100 lines
        // must really be there.
        QVERIFY(kept.size() > OutputLog::longestLine * 50);
        // The lines are joined with nothing between them because a cut adds no character and must
        // lose none.
        QVERIFY(QString::fromUtf8(bytes).endsWith(kept));
    }
    output.endRun();
    output.decodePending();
    if (!lastLines.isEmpty()) {
        // Each count replaced the one before, so ending the run leaves a single line out of
        // megabytes.
        QCOMPARE(keptLines(output.log()), lastLines);
    }
}

QTEST_APPLESS_MAIN(OutputLogTest)
#include "tst_outputlog.moc"
