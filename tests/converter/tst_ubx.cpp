// SPDX-License-Identifier: GPL-3.0-or-later

#include "nmeasentence.h"
#include "ubx.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>
#include <array>

namespace {

// Builds logs of UBX frames, NMEA sentences and stray bytes in memory, has readUbxLog read them,
// and compares the fixes and counters that come out. navPvt() turns a Pvt into a payload and wraps
// it with ubxFrame(); read() runs the reader over the bytes and fills a Read; fixTexts() makes the
// track comparable as text. The later tests turn to damaged frames, random bytes, dense false
// frame starts and small read windows.
QByteArray ubxFrame(quint8 messageClass, quint8 id, const QByteArray &payload)
{
    QByteArray frame("\xB5\x62", 2);
    frame.append(char(messageClass)).append(char(id));
    // The length counts the payload alone, low byte first: 92 bytes are written as 5C 00, in a
    // frame of 92 + 8 = 100 bytes.
    frame.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    frame.append(payload);
    // The two running sums wrap at 256 and start at index 2, so they cover class, id, length and
    // payload but not the two sync bytes.
    quint8 a = 0;
    quint8 b = 0;
    for (int i = 2; i < frame.size(); ++i) {
        a = quint8(a + quint8(frame[i]));
        b = quint8(b + a);
    }
    return frame.append(char(a)).append(char(b));
}

// The NAV-PVT fields that the tests vary. The defaults make a frame that gives a fix, so a test
// sets only what it is about.
struct Pvt {
    int second = 0;
    qint32 nano = 0;
    quint8 valid = 0x07; // date, time, fully resolved
    quint8 fixType = 3;
    quint8 flags = 0x01; // gnssFixOK
    // In units of 1e-7 degrees: 473769000 is 47.3769000°.
    qint32 latitudeE7 = 473769000;
    qint32 longitudeE7 = 85417000;
    qint32 heightMslMm = 408123;
};

} // namespace

// Lets a Pvt be a column of test data. The macro specialises a template of Qt's, so it has to
// stand at global scope, between the two halves of the unnamed namespace.
Q_DECLARE_METATYPE(Pvt)

namespace {

// A NAV-PVT frame dated 2026-06-03 08:00 plus the given second; payload bytes not set here stay
// zero.
QByteArray navPvt(const Pvt &pvt)
{
    std::array<uchar, 92> p{};
    // Writes the lowest `bytes` bytes of the value, low byte first: 2026 (0x07EA) goes in as EA
    // 07.
    const auto put = [&p](std::size_t at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            p[at + std::size_t(i)] = uchar(value >> (8 * i));
        }
    };
    put(4, 2026, 2);
    p[6] = 6;
    p[7] = 3;
    p[8] = 8;
    p[9] = 0;
    p[10] = uchar(pvt.second);
    p[11] = pvt.valid;
    // The cast to unsigned keeps the two's complement bits, so negative nanoseconds and
    // coordinates survive the shifts in put().
    put(16, quint32(pvt.nano), 4);
    p[20] = pvt.fixType;
    p[21] = pvt.flags;
    put(24, quint32(pvt.longitudeE7), 4);
    put(28, quint32(pvt.latitudeE7), 4);
    // The height above the ellipsoid, 30 m below the one above sea level that follows. A reader
    // that took the wrong field would give 378.123 instead of 408.123.
    put(32, quint32(pvt.heightMslMm - 30000), 4);
    put(36, quint32(pvt.heightMslMm), 4);
    return ubxFrame(0x01, 0x07,
                    QByteArray(reinterpret_cast<const char *>(p.data()), int(p.size())));
}

struct Read {
    UbxLogResult result;
    Track track;
    SkipLog skips{QStringLiteral("ubx.log")};
};

// Reads the bytes through a window of the given capacity and finishes the track, so the tests see
// it merged. The fallback day is for NMEA times in a log that gives no date.
void read(const QByteArray &bytes, Read &read, std::optional<qint64> fallbackDay = std::nullopt,
          std::size_t window = ByteWindow::defaultCapacity)
{
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteWindow pieces(buffer, bytes.size(), window);
    read.result = readUbxLog(pieces, fallbackDay, read.skips, read.track);
    read.track.finish();
}

// One text for each fix: time, coordinates to 1e-7 degrees and altitude to the millimetre. An
// unknown altitude is left out, which tells an RMC fix from one with a height.
QStringList fixTexts(const Track &track)
{
    QStringList texts;
    for (const Fix &fix : track.points()) {
        QString text =
            formatIsoUtc(fix.time) +
            QStringLiteral(" %1 %2").arg(fix.latitude(), 0, 'f', 7).arg(fix.longitude(), 0, 'f', 7);
        if (!std::isnan(fix.altitude)) {
            text += QStringLiteral(" %1").arg(double(fix.altitude), 0, 'f', 3);
        }
        texts.append(text);
    }
    return texts;
}

} // namespace

class UbxLogTest : public QObject {
    Q_OBJECT

private slots:
    void navPvtValidity_data();
    void navPvtValidity();
    void mixedLogKeepsNavPvtOfTheSameEpoch();
    void nmeaWithoutDateTakesTheDayOfNavPvt();
    void hostile_data();
    void hostile();
    void randomBinaryHoldsNothing();
    void frameStartsEverywhereStayLinear();
    void pieceEdgesChangeNothing();
};

void UbxLogTest::navPvtValidity_data()
{
    QTest::addColumn<Pvt>("pvt");
    QTest::addColumn<QString>("fix");

    const QString at0800 = QStringLiteral("2026-06-03T08:00:00Z 47.3769000 8.5417000 408.123");
    QTest::newRow("3D fix") << Pvt() << at0800;
    Pvt twoD;
    twoD.fixType = 2;
    QTest::newRow("2D fix") << twoD << at0800;
    // The frame's own UTC time plus its nanoseconds, which may be negative, cut to the
    // millisecond they fall in: 45.9997 s stays in second 45.
    Pvt early;
    early.second = 1;
    // 1 s less 100231 ns is 0.999899769 s, cut to .999; rounding would give a full second.
    early.nano = -100231;
    QTest::newRow("negative nano")
        << early << QStringLiteral("2026-06-03T08:00:00.999Z 47.3769000 8.5417000 408.123");
    Pvt lastMicroseconds;
    lastMicroseconds.second = 45;
    lastMicroseconds.nano = 999722000;
    QTest::newRow("nano just below the next second")
        << lastMicroseconds
        << QStringLiteral("2026-06-03T08:00:45.999Z 47.3769000 8.5417000 408.123");
    Pvt fraction;
    // 0.799899687 s also has to be cut, to .799, where rounding would give .800.
    fraction.nano = 799899687;
    fraction.latitudeE7 = -349062263;
    fraction.longitudeE7 = -1386081197;
    fraction.heightMslMm = -2500;
    QTest::newRow("fraction, south and west")
        << fraction << QStringLiteral("2026-06-03T08:00:00.799Z -34.9062263 -138.6081197 -2.500");
    // GNSS with dead reckoning, as automotive receivers write while driving, and a timing
    // receiver's time-only fix at its surveyed position.
    for (const quint8 type : {4, 5}) {
        Pvt fix;
        fix.fixType = type;
        QTest::addRow("fix type %d", type) << fix << at0800;
        fix.flags = 0x00;
        QTest::addRow("fix type %d without gnssFixOK", type) << fix << QString();
    }

    // gnssFixOK stays set here, so it is the fix type alone that rules these frames out.
    for (const quint8 type : {0, 1, 6}) {
        Pvt other;
        other.fixType = type;
        QTest::addRow("fix type %d", type) << other << QString();
    }
    Pvt notOk;
    notOk.flags = 0x00;
    QTest::newRow("gnssFixOK not set") << notOk << QString();
    Pvt noDate;
    // Clears only the lowest bit, the one for the date; 0x05 below clears only the one for the
    // time.
    noDate.valid = 0x06;
    QTest::newRow("date not valid") << noDate << QString();
    Pvt noTime;
    noTime.valid = 0x05;
    QTest::newRow("time not valid") << noTime << QString();
}

void UbxLogTest::navPvtValidity()
{
    QFETCH(Pvt, pvt);
    QFETCH(QString, fix);

    Read given;
    read(navPvt(pvt), given);
    QCOMPARE(fixTexts(given.track), fix.isEmpty() ? QStringList() : QStringList{fix});
    // A frame without a usable fix is still a whole frame: it is counted here, and none of its
    // bytes count as skipped.
    QCOMPARE(given.result.navPvtWithoutFix, fix.isEmpty() ? 1 : 0);
    QCOMPARE(given.result.skippedBytes, 0);
}

void UbxLogTest::mixedLogKeepsNavPvtOfTheSameEpoch()
{
    const QByteArray comment = "# logged with the receiver's tool\n";
    // The length is given because the bytes include zeros, which would end a plain string. Among
    // them are a lone 0xB5 without its 0x62 and a "$GP" that never becomes a sentence.
    const QByteArray garbage("\x00\xFF\x13\xB5\x00$GP", 8);
    Pvt sameEpoch;
    // 20 ms after the sentences for 08:00:00, near enough to be the same epoch: this fix replaces
    // theirs.
    sameEpoch.nano = 20000000;
    sameEpoch.latitudeE7 = 473769100;
    Pvt apart;
    apart.second = 3;
    // 60 ms after the sentence for 08:00:03, too far to be the same epoch: both fixes stay.
    apart.nano = 60000000;
    apart.latitudeE7 = 473769300;
    Pvt alone;
    alone.second = 2;
    alone.latitudeE7 = 473769200;
    Pvt invalid;
    invalid.second = 4;
    invalid.fixType = 0;

    const QByteArray log =
        comment + nmeaLine("GPGGA,080000.00,4722.6140,N,00832.5020,E,1,09,0.9,408.0,M,47.2,M,,") +
        nmeaLine("GPRMC,080000.00,A,4722.6140,N,00832.5020,E,29.2,70.0,030626,,,A") +
        navPvt(sameEpoch) + garbage +
        nmeaLine("GPRMC,080001.00,A,4722.6173,N,00832.5132,E,29.2,70.1,030626,,,A") +
        ubxFrame(0x01, 0x35, QByteArray(8 + 12 * 3, '\x01')) + navPvt(alone) +
        nmeaLine("GPRMC,080003.00,A,4722.6238,N,00832.5357,E,29.3,70.2,030626,,,A") +
        navPvt(apart) + navPvt(invalid) + nmeaLine("GPRMC,080004.00,V,,,,,,,030626,,,N");

    Read given;
    read(log, given);
    // The latitudes differ in their last digits, so each line shows its source: 47.3769100 at the
    // first epoch is the NAV-PVT's, where the sentences say 47.3769000.
    QCOMPARE(fixTexts(given.track),
             (QStringList{"2026-06-03T08:00:00.020Z 47.3769100 8.5417000 408.123",
                          "2026-06-03T08:00:01Z 47.3769550 8.5418867",
                          "2026-06-03T08:00:02Z 47.3769200 8.5417000 408.123",
                          "2026-06-03T08:00:03Z 47.3770633 8.5422617",
                          "2026-06-03T08:00:03.060Z 47.3769300 8.5417000 408.123"}));
    QCOMPARE(given.result.navPvtFixes, 3);
    QCOMPARE(given.result.nmeaFixesReplaced, 1);
    QCOMPARE(given.result.navPvtWithoutFix, 1);
    QCOMPARE(given.result.otherFrames, 1);
    // One GGA and four RMC; the one with status V counts as a sentence though it gives no fix.
    QCOMPARE(given.result.nmeaSentences, 5);
    // The comment without its line end, and the garbage.
    QCOMPARE(given.result.skippedBytes, comment.size() - 1 + garbage.size());
    QCOMPARE(given.skips.total(), 1);
    QVERIFY(
        given.skips.examples().value(0).endsWith(QStringLiteral("invalid fix (RMC status not A)")));
}

void UbxLogTest::nmeaWithoutDateTakesTheDayOfNavPvt()
{
    // GGA carries a time of day but no date, so the day has to come from elsewhere.
    const QByteArray gga =
        nmeaLine("GPGGA,080005.00,4722.6140,N,00832.5020,E,1,09,0.9,408.0,M,47.2,M,,");
    Read given;
    read(navPvt(Pvt()) + gga, given);
    QCOMPARE(fixTexts(given.track).value(1),
             QStringLiteral("2026-06-03T08:00:05Z 47.3769000 8.5417000 408.000"));

    Read alone;
    read(gga + QByteArray(4, '\0'), alone);
    QVERIFY(alone.result.nmeaWithoutDate);
    QVERIFY(alone.track.isEmpty());

    Read withDate;
    // A day other than the 3 June of navPvt(), so the result shows that the fallback was used.
    read(gga + QByteArray(4, '\0'), withDate, daysFromCivil(2026, 6, 4));
    QCOMPARE(fixTexts(withDate.track),
             QStringList{"2026-06-04T08:00:05Z 47.3769000 8.5417000 408.000"});
}

void UbxLogTest::hostile_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("fixes");
    QTest::addColumn<qint64>("framesPastEnd");
    QTest::addColumn<qint64>("badChecksums");

    const QByteArray good = navPvt(Pvt());
    QTest::newRow("NAV-PVT cut off") << good + good.left(50) << 1 << qint64(1) << qint64(0);
    // The length bytes FF FF announce 65535 bytes of payload, and only two follow.
    QTest::newRow("length runs far past the end")
        << good + QByteArray("\xB5\x62\x01\x07\xFF\xFF\x00\x00", 8) << 1 << qint64(1) << qint64(0);
    QTest::newRow("header cut off")
        << good + QByteArray("\xB5\x62\x01", 3) << 1 << qint64(1) << qint64(0);
    QByteArray flipped = good;
    // Byte 40 lies in the payload, after the 6 bytes of header, so the frame keeps its length and
    // only its checksum fails. The good frame behind it must still be read.
    flipped[40] = char(flipped[40] ^ 0x10);
    QTest::newRow("checksum mismatch") << flipped + good << 1 << qint64(0) << qint64(1);
    // A false frame start whose length runs past the end must not hide what follows it.
    QTest::newRow("false frame start before a frame")
        << QByteArray("\xB5\x62\x01\x02\x00\x10", 6) + good << 1 << qint64(1) << qint64(0);
    // With no line end the sentence never completes; it must neither count as damage to a frame
    // nor cost the fix before it.
    QTest::newRow("sentence without an end")
        << good + "$GPRMC," + QByteArray(400, 'A') << 1 << qint64(0) << qint64(0);
}

void UbxLogTest::hostile()
{
    QFETCH(QByteArray, log);
    QFETCH(int, fixes);
    QFETCH(qint64, framesPastEnd);
    QFETCH(qint64, badChecksums);

    Read given;
    read(log, given);
    QCOMPARE(int(given.track.size()), fixes);
    QCOMPARE(given.result.framesPastEnd, framesPastEnd);
    QCOMPARE(given.result.badChecksums, badChecksums);
}

void UbxLogTest::randomBinaryHoldsNothing()
{
    // In 1 MiB of random bytes the two sync bytes turn up by chance about 16 times (2^20 / 65536),
    // so finding them alone must not count as a frame. The fixed seed gives the same bytes on
    // every run.
    QByteArray bytes(1 << 20, '\0');
    QRandomGenerator random(20260603);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const UbxLogContent content = sniffUbxLog(data, std::size_t(bytes.size()));
    QVERIFY(!content.ubxFrames && !content.nmeaSentences);
    Read given;
    read(bytes, given);
    QVERIFY(!given.result.foundAnything());
    QVERIFY(given.track.isEmpty());
}

// Frame starts with long lengths at every few bytes: each one's checksum costs its length, so
// without a bound on that work 4 MiB of them would take hours.
void UbxLogTest::frameStartsEverywhereStayLinear()
{
    // Each six bytes are a header announcing 0xFFF0 = 65520 bytes of payload, so nearly every
    // false frame fits in the data and can't be dismissed for running past the end.
    const QByteArray bytes = QByteArray("\xB5\x62\x0A\x0B\xF0\xFF", 6).repeated((4 << 20) / 6);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    QVERIFY(!sniffUbxLog(data, std::size_t(bytes.size())).ubxFrames);
    Read given;
    read(bytes, given);
    QVERIFY(given.track.isEmpty());
    QCOMPARE(given.result.otherFrames, 0);
}

// A log far larger than the longest frame, read in pieces whose edges fall at every kind of
// place (inside frames, sentences, garbage and line ends): the same as read in one piece.
void UbxLogTest::pieceEdgesChangeNothing()
{
    QByteArray log;
    for (int i = 0; i < 3000; ++i) {
        Pvt pvt;
        pvt.second = i % 60;
        // The NAV-PVT times repeat every 60 rounds, all within 08:00; the latitude still tells the
        // rounds apart.
        pvt.latitudeE7 = 473769000 + i;
        pvt.fixType = i % 7 == 0 ? 0 : 3;
        // Minutes run from 10 to 59, always two digits, and keep the sentences far from the
        // NAV-PVT fixes at 08:00.
        const QByteArray hms = "08" + QByteArray::number(10 + i / 60 % 50) +
                               QByteArray::number(i % 60).rightJustified(2, '0');
        // Payloads of 0 to 49 bytes make the rounds unequal in length, so window edges don't keep
        // falling at the same place in a round.
        log += navPvt(pvt) + QByteArray("\x00\xB5\x13", 3) +
               nmeaLine("GPRMC," + hms + ".50,A,4722.6140,N,00832.5020,E,1,2,030626,,,A") +
               ubxFrame(0x01, 0x35, QByteArray(i % 50, '\x02')) + "# note\n";
    }
    Read whole;
    read(log, whole, std::nullopt, std::size_t(log.size()));
    // Every seventh round, from 0 to 2996, has fix type 0: 429 frames without a fix.
    QCOMPARE(whole.result.navPvtFixes, 3000 - 429);
    QCOMPARE(whole.result.nmeaSentences, 3000);
    QCOMPARE(whole.result.otherFrames, 3000);
    // The largest payload a 16-bit length can announce, plus 6 bytes of header and 2 of checksum.
    const int longestFrame = 65535 + 8;
    // Each window holds the longest frame and little more. The NAV-PVT frames alone take 3000 ×
    // 100 bytes, so the log needs several windows, and each size puts the edges elsewhere.
    for (const int extra : {1, 97, 4096}) {
        Read pieces;
        read(log, pieces, std::nullopt, std::size_t(longestFrame) + std::size_t(extra));
        QCOMPARE(fixTexts(pieces.track), fixTexts(whole.track));
        QCOMPARE(pieces.result.skippedBytes, whole.result.skippedBytes);
        QCOMPARE(pieces.result.otherFrames, whole.result.otherFrames);
        QCOMPARE(pieces.result.navPvtWithoutFix, whole.result.navPvtWithoutFix);
        QCOMPARE(pieces.result.nmeaFixesReplaced, whole.result.nmeaFixesReplaced);
        QCOMPARE(pieces.skips.examples(), whole.skips.examples());
    }
}

QTEST_GUILESS_MAIN(UbxLogTest)
#include "tst_ubx.moc"
