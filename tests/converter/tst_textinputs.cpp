// SPDX-License-Identifier: GPL-3.0-or-later

// The plumbing every text input goes through: lines with a cap, unique column names, paths as
// bytes and report lines that stay lines.
#include "linereader.h"
#include "pathtext.h"
#include "pxlog.h"
#include "testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTextCodec>

class TextInputsTest : public QObject {
    Q_OBJECT

private slots:
    void linesWithACap_data();
    void linesWithACap();
    void decodedLines_data();
    void decodedLines();
    void decodedTextSeeksBack();
    void guessedEncodings_data();
    void guessedEncodings();
    void uniqueNames_data();
    void uniqueNames();
    void twentyThousandEqualNames();
    void printableReportText_data();
    void printableReportText();
    void everyPathRoundTrips();
};

void TextInputsTest::linesWithACap_data()
{
    QTest::addColumn<QByteArray>("input");
    // What each call gives, "number:line" or "number too long:first bytes", up to the end.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("lines of the cap's length")
        << QByteArray("abcd\nab\r\nabcd") << QStringList{"1:abcd", "2:ab", "3:abcd"};
    QTest::newRow("the cap without its CR")
        << QByteArray("abcd\r\nabcd\r") << QStringList{"1:abcd", "2:abcd"};
    QTest::newRow("one over the cap")
        << QByteArray("abcde\nx\n") << QStringList{"1 too long:abcd", "2:x"};
    QTest::newRow("long line, then short ones")
        << QByteArray("abcdefghijkl\r\nx\n\ny")
        << QStringList{"1 too long:abcd", "2:x", "3:", "4:y"};
    // Its tail was once read as a line of its own.
    QTest::newRow("over-long last line without a line end")
        << QByteArray("ab\nabcdefghijklmnopqrs") << QStringList{"1:ab", "2 too long:abcd"};
    QTest::newRow("over-long last line, CR only")
        << QByteArray("abcde\r") << QStringList{"1 too long:abcd"};
    QTest::newRow("nothing") << QByteArray() << QStringList{};
    QTest::newRow("one empty line") << QByteArray("\n") << QStringList{"1:"};
}

void TextInputsTest::linesWithACap()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);

    // Block sizes from one byte up, so that lines and line ends fall across blocks.
    for (const int blockSize : {1, 2, 3, 5, 64}) {
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        LineReader reader(buffer, 4, blockSize);
        QStringList got;
        QByteArray line;
        for (LineReader::Result result; (result = reader.next(line)) != LineReader::Result::End;) {
            got.append(QStringLiteral("%1%2:%3")
                           .arg(reader.lineNumber())
                           .arg(result == LineReader::Result::TooLong ? QStringLiteral(" too long")
                                                                      : QString(),
                                QString::fromLatin1(line)));
        }
        QCOMPARE(got, lines);
        QCOMPARE(reader.next(line), LineReader::Result::End);
        QCOMPARE(reader.bytesConsumed(), qint64(input.size()));
    }
}

void TextInputsTest::decodedLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("encoding"); // a TextEncoding, or -1 for the one its start shows
    // What each call gives in UTF-8, "number:line" or "number too long:first bytes", up to the
    // end, with a cap of 8 bytes.
    QTest::addColumn<QStringList>("lines");

    const QString bom(QChar::ByteOrderMark);
    QTest::newRow("UTF-16LE, CRLF") << utf16WithByteOrderMark(QStringLiteral("a\tb\r\ncd\r\n"))
                                    << -1 << QStringList{"1:" + bom + "a\tb", "2:cd"};
    QTest::newRow("UTF-16BE, last line without its line end")
        << utf16WithByteOrderMark(QStringLiteral("ab\n\ncd"), true) << -1
        << QStringList{"1:" + bom + "ab", "2:", "3:cd"};
    // Each half of the pair in a block of its own, with the smallest blocks.
    QTest::newRow("UTF-16LE, a character outside the first plane")
        << utf16WithByteOrderMark(QStringLiteral("x\U0001F30D\nz")) << -1
        << QStringList{QStringLiteral("1:") + bom + QStringLiteral("x\U0001F30D"), "2:z"};
    // Five characters of two bytes each in UTF-8: over the cap, though ten bytes in UTF-16 too.
    QTest::newRow("UTF-16LE, the cap in decoded bytes")
        << utf16WithByteOrderMark(QStringLiteral("ab\n\u00e9\u00e9\u00e9\u00e9\u00e9\nc\n")) << -1
        << QStringList{"1:" + bom + "ab", QStringLiteral("2 too long:\u00e9\u00e9\u00e9\u00e9"),
                       "3:c"};
    QTest::newRow("Windows-1252") << QByteArray("Temp \xb0"
                                                "C\n\x80 5\n")
                                  << int(TextEncoding::Windows1252)
                                  << QStringList{QStringLiteral("1:Temp \u00b0C"),
                                                 QStringLiteral("2:\u20ac 5")};
}

void TextInputsTest::decodedLines()
{
    QFETCH(QByteArray, input);
    QFETCH(int, encoding);
    QFETCH(QStringList, lines);

    for (const int blockSize : {1, 2, 3, 5, 64}) {
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::unique_ptr<LineReader> reader =
            encoding < 0
                ? std::make_unique<LineReader>(buffer, 8, blockSize)
                : std::make_unique<LineReader>(buffer, TextEncoding(encoding), 8, blockSize);
        // As bytes: QString::fromUtf8() would drop the byte order mark.
        QByteArrayList got;
        QByteArray line;
        for (LineReader::Result result; (result = reader->next(line)) != LineReader::Result::End;) {
            got.append(QByteArray::number(reader->lineNumber()) +
                       (result == LineReader::Result::TooLong ? " too long:" : ":") + line);
        }
        QByteArrayList expected;
        for (const QString &text : lines) {
            expected.append(text.toUtf8());
        }
        QCOMPARE(got, expected);
        QCOMPARE(reader->deviceBytesRead(), qint64(input.size()));
    }
}

// The PX log's second pass: back to its first row, and no further than the first pass read,
// by the decoded text's offsets.
void TextInputsTest::decodedTextSeeksBack()
{
    QByteArray input = utf16WithByteOrderMark(QStringLiteral("h\u00e9ader\r\nrow 1\r\nrow 2\r\n"));
    for (const int blockSize : {1, 3, 64}) {
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        LineReader reader(buffer, LineReader::longestLine, blockSize);
        QByteArray line;
        QCOMPARE(reader.next(line), LineReader::Result::Line);
        const qint64 firstRow = reader.bytesConsumed();
        QCOMPARE(firstRow, qint64(QByteArray("\xef\xbb\xbfh\xc3\xa9"
                                             "ader\r\n")
                                      .size()));
        QCOMPARE(reader.next(line), LineReader::Result::Line);
        const qint64 secondRow = reader.bytesConsumed();
        QCOMPARE(reader.next(line), LineReader::Result::Line);
        QCOMPARE(reader.next(line), LineReader::Result::End);

        QVERIFY(reader.seek(firstRow, 1));
        reader.setEnd(secondRow);
        QCOMPARE(reader.next(line), LineReader::Result::Line);
        QCOMPARE(line, QByteArray("row 1"));
        QCOMPARE(reader.lineNumber(), qint64(2));
        QCOMPARE(reader.next(line), LineReader::Result::End);

        // Past the end, as a file cut shorter meanwhile leaves it: nothing more to read.
        reader.setEnd(-1);
        QVERIFY(reader.seek(qint64{input.size()} * 2, 3));
        QCOMPARE(reader.next(line), LineReader::Result::End);
    }
}

void TextInputsTest::guessedEncodings_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("encoding");

    QTest::newRow("ASCII") << QByteArray("time,cps\n") << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8") << QByteArray("Temp \xc2\xb0"
                                         "C\n")
                           << int(TextEncoding::Utf8);
    // 64 KiB of a log may end within a character.
    QTest::newRow("UTF-8 cut within a character") << QByteArray("Temp \xc2\xb0"
                                                                "C\n\xe2\x82")
                                                  << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8 with a stray byte")
        << QByteArray("caf\xc3\xa9,\xff\n") << int(TextEncoding::Utf8);
    QTest::newRow("Windows-1252") << QByteArray("Temp \xb0"
                                                "C\n")
                                  << int(TextEncoding::Windows1252);
    QTest::newRow("UTF-16LE") << QByteArray("\xff\xfet\0", 4)
                              << int(TextEncoding::Utf16LittleEndian);
    QTest::newRow("UTF-16BE") << QByteArray("\xfe\xff\0t", 4) << int(TextEncoding::Utf16BigEndian);
    QTest::newRow("UTF-8 byte order mark")
        << QByteArray("\xef\xbb\xbft\n") << int(TextEncoding::Utf8);
}

void TextInputsTest::guessedEncodings()
{
    QFETCH(QByteArray, start);
    QFETCH(int, encoding);

    QCOMPARE(int(guessedEncoding(start)), encoding);
}

void TextInputsTest::uniqueNames_data()
{
    QTest::addColumn<QByteArrayList>("header");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("repeats") << QByteArrayList{"a", "a", "b", "a"}
                             << QStringList{"a", "a (2)", "b", "a (3)"};
    QTest::newRow("a numbered name taken before")
        << QByteArrayList{"a", "a (2)", "a", "a", "a (3)"}
        << QStringList{"a", "a (2)", "a (3)", "a (4)", "a (3) (2)"};
    QTest::newRow("empty names") << QByteArrayList{"time", " ", "column 2", ""}
                                 << QStringList{"time", "column 2", "column 2 (2)", "column 4"};
}

void TextInputsTest::uniqueNames()
{
    QFETCH(QByteArrayList, header);
    QFETCH(QStringList, names);

    QCOMPARE(uniqueColumnNames(header), names);
}

// Once a search from " (2)" up for every column: over a minute for 20,000.
void TextInputsTest::twentyThousandEqualNames()
{
    QByteArrayList header;
    for (int i = 0; i < 20000; ++i) {
        header.append("a");
    }
    const QStringList names = uniqueColumnNames(header);
    QCOMPARE(names.size(), 20000);
    QCOMPARE(names.last(), QStringLiteral("a (20000)"));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 20000);
}

void TextInputsTest::printableReportText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QStringLiteral("C:\\logs\\Zürich 🌍.txt")
                           << QStringLiteral("C:\\logs\\Zürich 🌍.txt");
    QTest::newRow("line ends and controls") << QStringLiteral("px\nError: x\r\t\x01\x7f.txt")
                                            << QStringLiteral("px\\nError: x\\r\\t\\x01\\x7f.txt");
    QTest::newRow("line separators")
        << QStringLiteral("a\u2028b\u2029c\u0085d") << QStringLiteral("a\\u2028b\\u2029c\\u0085d");
    QTest::newRow("a byte that is not UTF-8")
        << QString(QStringLiteral("out") + QChar(0xDCE9) + QStringLiteral(".kmz"))
        << QStringLiteral("out\\xe9.kmz");
    QTest::newRow("a broken surrogate") << QString(QChar(0xD83C)) << QStringLiteral("\\ud83c");
}

void TextInputsTest::printableReportText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QCOMPARE(printableText(text), shown);
}

void TextInputsTest::everyPathRoundTrips()
{
    if (QTextCodec::codecForLocale()->mibEnum() != 106) {
        QSKIP("The locale's encoding is not UTF-8.");
    }
    useByteExactPaths();
    QByteArrayList paths{
        "plain.txt",
        "Z\xC3\xBCrich \xF0\x9F\x8C\x8D.txt", // UTF-8 as it should be
        "out\xE9.kmz",
        "\xC0\xAF overlong",
        "\xED\xA0\x80 surrogate",
        "\xF4\x90\x80\x80 too high",
        "cut \xE2\x82",
        "\xFF\xFE",
    };
    // Every pair of bytes (a path holds no NUL).
    for (int first = 1; first < 256; ++first) {
        for (int second = 1; second < 256; ++second) {
            paths.append(QByteArray(1, char(first)) + char(second));
        }
    }
    for (const QByteArray &path : paths) {
        const QString name = QFile::decodeName(path);
        QCOMPARE(QFile::encodeName(name), path);
        if (QString::fromUtf8(path).toUtf8() == path) {
            QCOMPARE(name, QString::fromUtf8(path)); // valid UTF-8 reads as it always did
        }
    }
    // Decoded in pieces, a sequence cut between two pieces still reads as one character.
    const QByteArray text = "Z\xC3\xBCrich \xF0\x9F\x8C\x8D \xE9.";
    const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
    QString pieces;
    for (const char byte : text) {
        pieces += decoder->toUnicode(&byte, 1);
    }
    QCOMPARE(pieces, QFile::decodeName(text));
}

QTEST_GUILESS_MAIN(TextInputsTest)
#include "tst_textinputs.moc"
