// The plumbing every text input goes through: lines with a cap, unique column names, paths as
// bytes and report lines that stay lines.
#include "linereader.h"
#include "pathtext.h"
#include "pxlog.h"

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
