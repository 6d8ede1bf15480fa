// The report's warning about a KMZ larger than map viewers show well.
#include "readerlimits.h"

#include <QTest>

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

    const QStringList advice{QStringLiteral("by day"), QStringLiteral("--also=geojson,csv")};
    QTest::newRow("a day's survey") << qint64(49'999) << QStringList{};
    QTest::newRow("where Marble slows down")
        << qint64(50'000)
        << advice + QStringList{QStringLiteral("Warning: 50,000 readings"),
                                QStringLiteral("take minutes"), QStringLiteral("about 50,000")};
    QTest::newRow("just below where Marble gives up")
        << qint64(199'999) << advice + QStringList{QStringLiteral("take minutes")};
    QTest::newRow("where Marble gives up")
        << qint64(200'000)
        << advice + QStringList{QStringLiteral("cannot open it"), QStringLiteral("about 200,000")};
    QTest::newRow("a week's survey") << qint64(1'000'000)
                                     << advice + QStringList{QStringLiteral("1,000,000 readings"),
                                                             QStringLiteral("cannot open it")};
}

void ReaderLimitsTest::warnsFromTheMeasuredSizes()
{
    QFETCH(qint64, readings);
    QFETCH(QStringList, words);

    const QString warning = readerLimitsWarning(readings);
    QCOMPARE(warning.isEmpty(), words.isEmpty());
    for (const QString &word : words) {
        QVERIFY2(warning.contains(word), qPrintable(warning));
    }
}

QTEST_GUILESS_MAIN(ReaderLimitsTest)
#include "tst_readerlimits.moc"
