// SPDX-License-Identifier: GPL-3.0-or-later

#include "paralleldeflater.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>
#include <array>
#include <zlib.h>

namespace {

// Placemark-like text: repeats within a block and across block edges, so that the blocks
// lean on the dictionary the block before leaves them.
QByteArray kmlLikeText(int size)
{
    QByteArray text;
    // The loop may overshoot by part of a placemark, which is at most 102 bytes long, so 200 spare
    // bytes avoid a reallocation. The surplus is cut off at the end.
    text.reserve(size + 200);
    for (int i = 0; text.size() < size; ++i) {
        text += "<Placemark><name>reading ";
        text += QByteArray::number(i % 977);
        text += "</name><Point><coordinates>8.";
        // 7919 shares no factor with 100,000, so the coordinates don't repeat within these inputs.
        // The largest has about 36,000 placemarks, and the product, near 290 million, fits an int.
        text += QByteArray::number(i * 7919 % 100000);
        text += ",47.1</coordinates></Point></Placemark>\n";
    }
    text.truncate(size);
    return text;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    for (char &byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

// Inflates a raw deflate stream; a null array when it is not one whole valid stream.
QByteArray inflateRaw(const QByteArray &compressed)
{
    z_stream stream{};
    // Negative window bits mean raw deflate, with neither header nor checksum, so the CRC has to
    // be compared separately.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return {};
    }
    QByteArray out;
    std::array<char, 65536> buffer{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int result = Z_OK;
    // A stream cut short ends the loop as well: once inflate can make no progress it returns
    // Z_BUF_ERROR.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), int(buffer.size() - stream.avail_out));
    }
    // Bytes left after the end of the stream count as a failure. Were each block closed as a
    // stream of its own, inflate would stop after the first one and leave the rest unread.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? out : QByteArray();
}

} // namespace

class ParallelDeflaterTest : public QObject {
    Q_OBJECT

private slots:
    void joinsBlocksIntoOneStream_data();
    void joinsBlocksIntoOneStream();
    void stopsWhenTheSinkFails();
};

void ParallelDeflaterTest::joinsBlocksIntoOneStream_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("piece");

    // The rows below meet the block edges only as long as this is the size at which the deflater
    // splits its input.
    const int block = 512 * 1024;
    // No write is made here, so finish() alone has to produce a valid empty stream.
    QTest::newRow("nothing") << QByteArray() << 1;
    QTest::newRow("one byte") << QByteArray("x") << 1;
    QTest::newRow("one block exactly") << kmlLikeText(block) << 4096;
    QTest::newRow("a byte past a block") << kmlLikeText(block + 1) << block + 1;
    // 9973 doesn't divide the block size, so writes straddle the block edges.
    QTest::newRow("many blocks in odd pieces") << kmlLikeText(7 * block + 12345) << 9973;
    QTest::newRow("incompressible") << randomBytes(3 * block + 7) << 65536;
}

void ParallelDeflaterTest::joinsBlocksIntoOneStream()
{
    QFETCH(QByteArray, input);
    QFETCH(int, piece);

    // Declared before the deflater, whose sink refers to it, and so destroyed after it.
    QByteArray compressed;
    ParallelDeflater deflater(Z_DEFAULT_COMPRESSION, [&](const char *data, std::size_t size) {
        compressed.append(data, int(size));
        return true;
    });
    for (int at = 0; at < input.size(); at += piece) {
        QVERIFY(
            deflater.write(input.constData() + at, std::size_t(qMin(piece, input.size() - at))));
    }
    QVERIFY(deflater.finish());

    const QByteArray inflated = inflateRaw(compressed);
    QCOMPARE(inflated.size(), input.size());
    // Not QCOMPARE, which would print the contents. The sizes are compared first, as they say more
    // on failure.
    QVERIFY(inflated == input);
    QCOMPARE(deflater.inputSize(), std::uint64_t(input.size()));
    // The CRC is that of the uncompressed input, taken here in one go.
    QCOMPARE(deflater.crc(),
             std::uint32_t(
                 crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()))));
}

void ParallelDeflaterTest::stopsWhenTheSinkFails()
{
    int calls = 0;
    // The sink accepts its first call and refuses the second.
    ParallelDeflater deflater(Z_DEFAULT_COMPRESSION,
                              [&](const char *, std::size_t) { return ++calls < 2; });
    // Random bytes hardly shrink, so there is plenty of output to bring about the second call.
    const QByteArray input = randomBytes(1024 * 1024);
    bool accepted = true;
    // Up to 64 MiB are offered. The round in which write() first reports the failure is left open;
    // only finish() is required to return false.
    for (int round = 0; round < 64 && accepted; ++round) {
        accepted = deflater.write(input.constData(), std::size_t(input.size()));
    }
    QVERIFY(!deflater.finish());
    // After its refusal the sink must not be called again.
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(ParallelDeflaterTest)
#include "tst_paralleldeflater.moc"
