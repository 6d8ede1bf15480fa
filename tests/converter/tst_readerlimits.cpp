// SPDX-License-Identifier: GPL-3.0-or-later

// The report's warning about a KMZ larger than map viewers show well.
#include "readerlimits.h"

#include <QTest>

// Checks readerLimitsWarning() by the words in its text, on both sides of the counts where the
// text changes. Each row pairs a number of readings with phrases that must all occur, and an empty
// list stands for no warning at all.
class ReaderLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void warnsFromTheMeasuredSizes_data();
    void warnsFromTheMeasuredSizes();
};

void ReaderLimitsTest::warnsFromTheMeasuredSizes_data()
{
    QTest::addColumn<qint64>("readings");
    // Words the warning holds; none for no warning.
    QTest::addColumn<QStringList>("words");

    // Every warning has to contain this advice, whatever its size, so each row with a warning
    // starts from it.
    const QStringList advice{QStringLiteral("by day"), QStringLiteral("--also=geojson,csv")};
    QTest::newRow("a day's survey") << qint64(49'999) << QStringList{};
    QTest::newRow("where QGIS shows a block of colour")
        << qint64(50'000)
        << advice + QStringList{QStringLiteral("Warning: 50,000 readings"),
                                QStringLiteral("about 2 GB"), QStringLiteral("about 50,000")};
    // One reading below 200,000 still gets the 2 GB wording; the next row, one higher, gets the 4
    // GB one.
    QTest::newRow("just below where web maps need over 4 GB")
        << qint64(199'999) << advice + QStringList{QStringLiteral("about 2 GB")};
    QTest::newRow("where web maps need over 4 GB")
        << qint64(200'000)
        << advice + QStringList{QStringLiteral("over 4 GB"), QStringLiteral("about 200,000")};
    QTest::newRow("a week's survey")
        << qint64(1'000'000)
        << advice + QStringList{QStringLiteral("1,000,000 readings"),
                                QStringLiteral("Marble needs half a minute")};
}

void ReaderLimitsTest::warnsFromTheMeasuredSizes()
{
    QFETCH(qint64, readings);
    QFETCH(QStringList, words);

    const QString warning = readerLimitsWarning(readings);
    // Without this check a row with no words would pass on any text, since the loop below would
    // have nothing to look for.
    QCOMPARE(warning.isEmpty(), words.isEmpty());
    for (const QString &word : words) {
        QVERIFY2(warning.contains(word), qPrintable(warning));
    }
}

QTEST_GUILESS_MAIN(ReaderLimitsTest)
#include "tst_readerlimits.moc"
