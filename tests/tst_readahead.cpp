#include "readahead.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

constexpr int batchSize = 16;
constexpr int batchesAhead = 3;

// Counts from 0 to `end` (or on and on when `end` is negative); throws at `failAt`.
struct Counter {
    int end = -1;
    int failAt = -1;
    std::atomic<int> read{0};

    ReadAhead<int> *start()
    {
        return new ReadAhead<int>(
            [this](int &item) {
                const int n = read.load();
                if (n == failAt) {
                    throw std::runtime_error("damaged");
                }
                if (n == end) {
                    return false;
                }
                item = n;
                read.store(n + 1);
                return true;
            },
            [this] { return read.load(); }, batchSize, batchesAhead);
    }
};

} // namespace

class ReadAheadTest : public QObject {
    Q_OBJECT

private slots:
    void givesEveryItemInOrder_data();
    void givesEveryItemInOrder();
    void readsOnlyAFewBatchesAhead();
    void stopsWhenDroppedMidway();
    void passesOnWhatTheReaderThrew();
};

void ReadAheadTest::givesEveryItemInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("one short of a batch") << batchSize - 1;
    QTest::newRow("one batch") << batchSize;
    QTest::newRow("more than fit ahead") << batchSize * batchesAhead * 5 + 7;
}

void ReadAheadTest::givesEveryItemInOrder()
{
    QFETCH(int, count);
    Counter counter;
    counter.end = count;
    const std::unique_ptr<ReadAhead<int>> items(counter.start());
    int item = -1;
    for (int expected = 0; expected < count; ++expected) {
        QVERIFY(items->next(item));
        QCOMPARE(item, expected);
        // The place in the file travels with the batch the item came in.
        QVERIFY(items->percentRead() > item);
    }
    QVERIFY(!items->next(item));
    QVERIFY(!items->next(item));
}

void ReadAheadTest::readsOnlyAFewBatchesAhead()
{
    Counter counter; // endless
    const std::unique_ptr<ReadAhead<int>> items(counter.start());
    int item = -1;
    QVERIFY(items->next(item));
    // Waiting batches, the one being filled and the one in use.
    const int bound = batchSize * (batchesAhead + 2);
    QTRY_VERIFY(counter.read.load() >= batchSize * batchesAhead);
    QTest::qWait(100);
    QVERIFY2(counter.read.load() <= bound, QByteArray::number(counter.read.load()));
}

void ReadAheadTest::stopsWhenDroppedMidway()
{
    Counter counter; // endless: dropping must not wait for its end
    std::unique_ptr<ReadAhead<int>> items(counter.start());
    int item = -1;
    for (int i = 0; i < batchSize * 2; ++i) {
        QVERIFY(items->next(item));
    }
    items.reset();
    const int read = counter.read.load();
    QTest::qWait(50);
    QCOMPARE(counter.read.load(), read);
}

void ReadAheadTest::passesOnWhatTheReaderThrew()
{
    Counter counter;
    counter.failAt = batchSize + 3;
    const std::unique_ptr<ReadAhead<int>> items(counter.start());
    int item = -1;
    // The items read before the failure arrive, in the batch that was complete.
    for (int expected = 0; expected < batchSize; ++expected) {
        QVERIFY(items->next(item));
        QCOMPARE(item, expected);
    }
    QVERIFY_EXCEPTION_THROWN(items->next(item), std::runtime_error);
}

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "tst_readahead.moc"
