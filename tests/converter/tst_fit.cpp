// SPDX-License-Identifier: GPL-3.0-or-later

#include "fit.h"
#include "gpslog.h"
#include "nmea.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <array>

namespace {

// FIT's CRC as its documentation gives it, a nibble at a time: written apart from the
// converter's table-driven one so that each checks the other.
quint16 fitCrc(const QByteArray &bytes)
{
    static const std::array<quint16, 16> table = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                                  0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                                  0x5000, 0x9C01, 0x8801, 0x4400};
    quint16 crc = 0;
    for (const char c : bytes) {
        const auto byte = quint8(c);
        // The low four bits must be read before the shift drops them; the byte goes in low nibble
        // first. From crc 0 the byte 0x01 gives 0xCC01 after the first half and 0xC0C1 after the
        // second.
        quint16 tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[byte & 0xF];
        tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[(byte >> 4) & 0xF];
    }
    return crc;
}

// The type T sets the number of bytes, so a bare literal needs it spelt out:
// bytesOf<quint16>(2132, false) gives the two bytes 54 08, while an int would give four.
template <typename T> QByteArray bytesOf(T value, bool bigEndian)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    if (bigEndian) {
        qToBigEndian(value, bytes.data());
    } else {
        qToLittleEndian(value, bytes.data());
    }
    return bytes;
}

// Writes FIT messages the way devices do, for the forms GPSBabel never writes.
struct FitWriter {
    // The messages written so far, without header or checksum; file() adds those to a copy, so
    // more messages may follow.
    QByteArray messages;

    // One field of a definition, in the three bytes it takes in the file. size counts the bytes
    // the value takes in each data message.
    struct Field {
        quint8 number;
        quint8 size;
        quint8 baseType;
    };
    // Writes the layout that later data messages with the same local number follow, until another
    // call with that number replaces it. Four fields on local 0 for message 20, little-endian,
    // give 40 00 00 14 00 04 and then three bytes a field. local must fit four bits, or it would
    // spill into the flags.
    void define(int local, quint16 global, const QList<Field> &fields, bool bigEndian = false,
                const QList<Field> &developerFields = {})
    {
        messages.append(char(0x40 | (developerFields.isEmpty() ? 0 : 0x20) | local));
        messages.append('\0');
        messages.append(char(bigEndian ? 1 : 0));
        messages.append(bytesOf(global, bigEndian));
        messages.append(char(fields.size()));
        for (const Field &field : fields) {
            messages.append(char(field.number))
                .append(char(field.size))
                .append(char(field.baseType));
        }
        // The count of developer fields may stand here only if the 0x20 flag was set above, so
        // both places ask the same question.
        if (!developerFields.isEmpty()) {
            messages.append(char(developerFields.size()));
            for (const Field &field : developerFields) {
                messages.append(char(field.number)).append(char(field.size)).append('\0');
            }
        }
    }
    // No flag bit is set, so the first byte is the local number alone. Nothing checks the values:
    // they must have the order, sizes and byte order of the definition.
    void data(int local, const QByteArray &values) { messages.append(char(local)).append(values); }
    void compressed(int local, int secondsField, const QByteArray &values)
    {
        // This header has room for two bits of local number, 0 to 3, and five of seconds, 0 to 31:
        // local 1 with 30 seconds gives 0xBE.
        messages.append(char(0x80 | (local << 5) | secondsField)).append(values);
    }
    QByteArray file(int headerSize = 14) const
    {
        QByteArray header;
        header.append(char(headerSize)).append(char(0x20));
        header.append(bytesOf<quint16>(2132, false));
        // The size covers the messages only, neither this header nor the checksum at the end.
        header.append(bytesOf<quint32>(quint32(messages.size()), false));
        header.append(".FIT");
        if (headerSize == 14) {
            header.append(bytesOf<quint16>(fitCrc(header), false));
        }
        const QByteArray body = header + messages;
        return body + bytesOf<quint16>(fitCrc(body), false);
    }
};

// FIT counts seconds from 1989-12-31 00:00 UTC, which is 631065600 in Unix time; 2026-06-03 00:00
// UTC is thus 1149379200.
constexpr quint32 fitSecondsAt20260603 = 1780444800U - 631065600U;

// Turns degrees into FIT's unit, 2^31 to 180 degrees: 90 gives 1073741824. The argument must stay
// below 180, which would give one more than a qint32 holds.
qint32 semicircles(double degrees)
{
    return qint32(std::llround(degrees * 2147483648.0 / 180.0));
}

// Read through a window of a few bytes by default, so that every message crosses the edges of
// the pieces the reader sees.
FitReadResult read(const QByteArray &bytes, Track &track, std::size_t window = 7)
{
    QBuffer buffer;
    // setData has to come before open, as QBuffer refuses new data once it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteWindow pieces(buffer, bytes.size(), window);
    return readFit(pieces, track);
}

// Writes each fix as a line to compare, such as "2026-06-03T08:00:00Z 47.500000 8.250000 408.2". A
// NaN altitude is left out, so an absent altitude and one of 0.0 look different.
QStringList fixTexts(const Track &track)
{
    QStringList texts;
    for (const Fix &fix : track.points()) {
        QString text =
            formatIsoUtc(fix.time) +
            QStringLiteral(" %1 %2").arg(fix.latitude(), 0, 'f', 6).arg(fix.longitude(), 0, 'f', 6);
        if (!std::isnan(fix.altitude)) {
            text += QStringLiteral(" %1").arg(double(fix.altitude), 0, 'f', 1);
        }
        texts.append(text);
    }
    return texts;
}

Track nmeaTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QVERIFY would return without a value, which a function returning a Track cannot do, so a
        // missing fixture ends the program.
        qFatal("cannot open %s", qPrintable(path));
    }
    Track track;
    SkipLog skips(QStringLiteral("nmea"));
    NmeaTrackBuilder builder(skips, track);
    qint64 number = 0;
    while (!file.atEnd()) {
        builder.addLine(file.readLine().trimmed(), ++number);
    }
    builder.finish(std::nullopt);
    track.finish();
    return track;
}

// The same fixes: same times, positions within 1e-6°, altitudes within FIT's 0.2 m steps.
void compareTracks(const Track &actual, const Track &expected)
{
    // Equal sizes are checked first because the loop indexes both tracks with one counter. A
    // failure returns from this helper only, though the test that called it still counts as
    // failed.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Ten units of 1e-7° make the 1e-6° allowed, and 0.11 is half an altitude step with a
        // little over for rounding. The altitude check is negated so that NaN on either side
        // counts as a difference.
        const Fix &a = actual.points()[i];
        const Fix &e = expected.points()[i];
        // Worded only on failure: a message built for each of thousands of fixes is slow.
        if (a.time != e.time || std::abs(a.latitudeE7 - e.latitudeE7) > 10 ||
            std::abs(a.longitudeE7 - e.longitudeE7) > 10 ||
            !(std::fabs(a.altitude - e.altitude) <= 0.11F)) {
            Track pair;
            pair.add(a);
            pair.add(e);
            QFAIL(qPrintable(QStringLiteral("read %1, expected %2")
                                 .arg(fixTexts(pair).value(0), fixTexts(pair).value(1))));
        }
    }
}

const QString fixtures = QStringLiteral(TEST_DATA_DIR "/fit/");

} // namespace

// Checks the FIT reader in three ways: a fixture against the NMEA log with the same fixes, files
// built by FitWriter for single message forms, and damaged or cut files. The tests call readFit
// through read(), except the two about wording for the user, which run readGpsLog on a file on
// disk.
class FitLogTest : public QObject {
    Q_OBJECT

private slots:
    void gpsbabelFileGivesTheNmeaFixes();
    void messageForms_data();
    void messageForms();
    void deviceTimeWithoutCorrelationIsNamed();
    void recordYearsAwayIsSkipped();
    void everyTruncationKeepsTheFixesBeforeIt();
    void damage_data();
    void damage();
};

void FitLogTest::gpsbabelFileGivesTheNmeaFixes()
{
    QFile file(fixtures + QStringLiteral("drive-start.fit"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(looksLikeFit(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()));
    for (const std::size_t window : {std::size_t(1), std::size_t(7), ByteWindow::defaultCapacity}) {
        Track track;
        const FitReadResult result = read(bytes, track, window);
        QCOMPARE(int(result.damage), int(FitReadResult::Damage::None));
        QCOMPARE(result.files, 1);
        track.finish();
        compareTracks(track, nmeaTrack(fixtures + QStringLiteral("drive-start.nmea")));
    }
}

void FitLogTest::messageForms_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("fixes");
    QTest::addColumn<qint64>("withoutTime");
    QTest::addColumn<qint64>("withoutPosition");
    QTest::addColumn<qint64>("inDeviceTime");

    const quint32 t0 = fitSecondsAt20260603 + 8 * 3600;
    // A record's time (253), latitude (0), longitude (1) and altitude (2), 14 bytes in all. The
    // record function below writes the values in just this order, and the two must be changed
    // together.
    const QList<FitWriter::Field> recordFields = {
        {253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}, {2, 2, 0x84}};
    const auto record = [](quint32 time, double lat, double lon, quint16 altitude, bool big) {
        return bytesOf(time, big) + bytesOf(semicircles(lat), big) +
               bytesOf(semicircles(lon), big) + bytesOf(altitude, big);
    };
    for (const bool big : {false, true}) {
        FitWriter writer;
        writer.define(0, 20, recordFields, big);
        // Altitude is stored as (metres + 500) * 5, so 408.2 m becomes 4541. 0xFFFF in the next
        // record marks it as absent, and the expected text has no altitude.
        writer.data(0, record(t0, 47.5, 8.25, quint16((408.2 + 500) * 5), big));
        writer.data(0, record(t0 + 1, -33.25, -70.5, 0xFFFF, big));
        QTest::addRow("%s architecture", big ? "big-endian" : "little-endian")
            << writer.file()
            << QStringList{"2026-06-03T08:00:00Z 47.500000 8.250000 408.2",
                           "2026-06-03T08:00:01Z -33.250000 -70.500000"}
            << qint64(0) << qint64(0) << qint64(0);
    }

    // The five-bit offset counts on from the last full timestamp and rolls over past 31.
    FitWriter compressed;
    compressed.define(0, 20, recordFields);
    compressed.define(1, 20, {{0, 4, 0x85}, {1, 4, 0x85}});
    // A full timestamp has to come first, as the compressed ones count from it.
    compressed.data(0, record(t0 + 29, 47.5, 8.25, 0xFFFF, false));
    compressed.compressed(1, int((t0 + 30) & 0x1F),
                          bytesOf(semicircles(47.6), false) + bytesOf(semicircles(8.3), false));
    // t0 is a multiple of 32, so the offsets are 30 and then 34 & 31 = 2. Being lower than 30, the
    // 2 means that the count has rolled over once, which gives t0 + 34.
    compressed.compressed(1, int((t0 + 34) & 0x1F),
                          bytesOf(semicircles(47.7), false) + bytesOf(semicircles(8.4), false));
    QTest::newRow("compressed timestamps") << compressed.file()
                                           << QStringList{"2026-06-03T08:00:29Z 47.500000 8.250000",
                                                          "2026-06-03T08:00:30Z 47.600000 8.300000",
                                                          "2026-06-03T08:00:34Z 47.700000 8.400000"}
                                           << qint64(0) << qint64(0) << qint64(0);

    // Developer fields take room in each data message that the fields after must skip.
    FitWriter developer;
    developer.define(2, 20,
                     {{253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}, {78, 4, 0x86}, {2, 2, 0x84}},
                     false, {{0, 3, 0}, {1, 2, 0}});
    // Enhanced altitude (78) comes first, -3.4 m as 2483. The plain altitude of 1 after it would
    // be -499.8 m and must not overwrite it. The five bytes at the end fill the developer fields
    // of 3 and 2 bytes.
    developer.data(2, bytesOf(t0, false) + bytesOf(semicircles(1.5), false) +
                          bytesOf(semicircles(2.5), false) +
                          bytesOf(quint32((-3.4 + 500) * 5), false) + bytesOf<quint16>(1, false) +
                          QByteArray("\x01\x02\x03\x04\x05", 5));
    // Here the enhanced altitude is marked absent, so the plain one, 12.0 m as 2560, has to serve.
    developer.data(2, bytesOf(t0 + 1, false) + bytesOf(semicircles(1.5), false) +
                          bytesOf(semicircles(2.5), false) + bytesOf<quint32>(0xFFFFFFFF, false) +
                          bytesOf(quint16((12.0 + 500) * 5), false) + QByteArray(5, '\xFF'));
    QTest::newRow("developer fields, enhanced altitude first")
        << developer.file(12)
        << QStringList{"2026-06-03T08:00:00Z 1.500000 2.500000 -3.4",
                       "2026-06-03T08:00:01Z 1.500000 2.500000 12.0"}
        << qint64(0) << qint64(0) << qint64(0);

    // Records that are no fix: no position, a position marked invalid, a time from power-on
    // that nothing dates; other messages are read past.
    FitWriter partial;
    partial.define(0, 21, {{253, 4, 0x86}, {0, 1, 0x00}});
    partial.data(0, bytesOf(t0 + 100, false) + QByteArray(1, '\0'));
    partial.define(1, 20, {{253, 4, 0x86}, {3, 1, 0x02}});
    partial.data(1, bytesOf(t0, false) + QByteArray(1, 'x'));
    // Local number 0 now means a record and no longer message 21; the reader has to take the
    // newest definition.
    partial.define(0, 20, recordFields);
    // Bytes 4 to 7 hold the latitude, after the time; 0x7FFFFFFF marks it as invalid. With the
    // record above that has no position fields this makes two records without a position.
    partial.data(0, record(t0 + 1, 0, 0, 0xFFFF, false).replace(4, 4, bytesOf(0x7FFFFFFF, false)));
    partial.data(0, record(1000, 10, 10, 0xFFFF, false));
    partial.data(0, record(t0 + 2, 10, 10, 0xFFFF, false));
    QTest::newRow("records without a fix")
        << partial.file() << QStringList{"2026-06-03T08:00:02Z 10.000000 10.000000"} << qint64(0)
        << qint64(2) << qint64(1);

    FitWriter first;
    first.define(0, 20, recordFields);
    first.data(0, record(t0, 1, 2, 0xFFFF, false));
    FitWriter second;
    second.define(3, 20, recordFields);
    second.data(3, record(t0 + 60, 3, 4, 0xFFFF, false));
    QTest::newRow("chained files") << first.file() + second.file()
                                   << QStringList{"2026-06-03T08:00:00Z 1.000000 2.000000",
                                                  "2026-06-03T08:01:00Z 3.000000 4.000000"}
                                   << qint64(0) << qint64(0) << qint64(0);

    // An action camera times its records by its own clock, from power-on, and writes a
    // timestamp_correlation once it has GPS time: the records before it are dated too. The
    // correlation's fractions are 1/32768 s; a later one takes over from the first.
    const QList<FitWriter::Field> correlationFields = {{253, 4, 0x86}, {0, 2, 0x84}, {1, 4, 0x86},
                                                       {2, 2, 0x84},   {4, 2, 0x84}, {5, 2, 0x84}};
    // The last two values are the milliseconds fields, marked absent so that the fractions count.
    const auto correlation = [](quint32 utc, quint16 fraction, quint32 device,
                                quint16 deviceFraction, bool big) {
        return bytesOf(utc, big) + bytesOf(fraction, big) + bytesOf(device, big) +
               bytesOf(deviceFraction, big) + bytesOf<quint16>(0xFFFF, big) +
               bytesOf<quint16>(0xFFFF, big);
    };
    for (const bool big : {false, true}) {
        FitWriter camera;
        camera.define(0, 20, recordFields, big);
        camera.define(1, 162, correlationFields, big);
        camera.data(0, record(67, 47.5, 8.25, 0xFFFF, big));
        camera.data(0, record(68, 47.6, 8.25, 0xFFFF, big));
        // Device time 60.25 s is t0 + 100.5 s here. The record at 67 lies 6.75 s later, at t0 +
        // 107.25 s, which is 08:01:47.250.
        camera.data(1, correlation(t0 + 100, 16384, 60, 8192, big));
        camera.data(0, record(69, 47.7, 8.25, 0xFFFF, big));
        // From here device time 159 is t0 + 200 s, so 170 gives t0 + 211 s, 08:03:31. By the first
        // correlation it would be 08:03:30.250.
        camera.data(1, correlation(t0 + 200, 0, 159, 0, big));
        camera.data(0, record(170, 47.8, 8.25, 0xFFFF, big));
        QTest::addRow("device time with a correlation, %s", big ? "big-endian" : "little-endian")
            << camera.file()
            << QStringList{"2026-06-03T08:01:47.250Z 47.500000 8.250000",
                           "2026-06-03T08:01:48.250Z 47.600000 8.250000",
                           "2026-06-03T08:01:49.250Z 47.700000 8.250000",
                           "2026-06-03T08:03:31Z 47.800000 8.250000"}
            << qint64(0) << qint64(0) << qint64(0);
    }
    // The milliseconds fields stand in for the fractions.
    FitWriter milliseconds;
    milliseconds.define(0, 20, recordFields);
    milliseconds.define(1, 162, {{253, 4, 0x86}, {1, 4, 0x86}, {4, 2, 0x84}, {5, 2, 0x84}});
    // Device time 1000.2 s is t0 + 0.7 s, so the record at 1010 lies 9.8 s later, at t0 + 10.5 s.
    milliseconds.data(1, bytesOf(t0, false) + bytesOf<quint32>(1000, false) +
                             bytesOf<quint16>(700, false) + bytesOf<quint16>(200, false));
    milliseconds.data(0, record(1010, 1, 2, 0xFFFF, false));
    QTest::newRow("device time with a correlation in milliseconds")
        << milliseconds.file() << QStringList{"2026-06-03T08:00:10.500Z 1.000000 2.000000"}
        << qint64(0) << qint64(0) << qint64(0);
    // Each file of a chain has a clock of its own: the second has no correlation.
    FitWriter noCorrelation;
    // Were the clock of the file before carried over, 67 and 68 would get a date; they must be
    // counted as device time instead.
    noCorrelation.define(0, 20, recordFields);
    noCorrelation.data(0, record(67, 1, 2, 0xFFFF, false));
    noCorrelation.data(0, record(68, 1, 2, 0xFFFF, false));
    QTest::newRow("device time, no correlation in its file")
        << milliseconds.file() + noCorrelation.file()
        << QStringList{"2026-06-03T08:00:10.500Z 1.000000 2.000000"} << qint64(0) << qint64(0)
        << qint64(2);
}

void FitLogTest::messageForms()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fixes);
    QFETCH(qint64, withoutTime);
    QFETCH(qint64, withoutPosition);
    QFETCH(qint64, inDeviceTime);

    Track track;
    const FitReadResult result = read(file, track);
    QCOMPARE(int(result.damage), int(FitReadResult::Damage::None));
    track.finish();
    QCOMPARE(fixTexts(track), fixes);
    QCOMPARE(result.recordsWithoutTime, withoutTime);
    QCOMPARE(result.recordsWithoutPosition, withoutPosition);
    QCOMPARE(result.recordsInDeviceTime, inDeviceTime);
    QCOMPARE(result.fixes, qint64(fixes.size()));
}

// A log of device times only: the error says so, not just "no valid fix".
void FitLogTest::deviceTimeWithoutCorrelationIsNamed()
{
    FitWriter camera;
    camera.define(0, 20, {{253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}});
    // 67 to 276 makes the 210 records that the error message must name.
    for (quint32 second = 67; second < 277; ++second) {
        camera.data(0, bytesOf(second, false) + bytesOf(semicircles(47.5), false) +
                           bytesOf(semicircles(8.25), false));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("virb.fit"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(camera.file());
    file.close();
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    Report report(&output);
    Track track;
    QString error;
    QVERIFY(!readGpsLog(path, {}, report, track, error));
    QVERIFY2(error.contains(QStringLiteral("holds no fix with a date: its 210 records are timed "
                                           "by the device's own clock")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("no timestamp_correlation")), qPrintable(error));
}

// A damaged file's last record, dated decades on: the track keeps the drive's own time range.
void FitLogTest::recordYearsAwayIsSkipped()
{
    const quint32 t0 = fitSecondsAt20260603 + 8 * 3600;
    // 2998684800 is beyond a signed 32-bit number, so FIT times have to stay unsigned.
    const quint32 in2085 = 3629750400U - 631065600U; // 2085-01-08
    FitWriter watch;
    watch.define(0, 20, {{253, 4, 0x86}, {0, 4, 0x85}, {1, 4, 0x85}});
    for (const quint32 time : {t0, t0 + 1, t0 + 2, in2085}) {
        watch.data(0, bytesOf(time, false) + bytesOf(semicircles(47.5), false) +
                          bytesOf(semicircles(8.25), false));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ride.fit"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(watch.file());
    file.close();
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    Report report(&output);
    Track track;
    QString error;
    QVERIFY2(readGpsLog(path, {}, report, track, error), qPrintable(error));
    const QString shown = QString::fromUtf8(output.data());
    QVERIFY2(shown.contains(QStringLiteral("3 fixes from 2026-06-03 08:00:00 UTC to 2026-06-03 "
                                           "08:00:02 UTC\n  1 item skipped: 1 time far outside "
                                           "the log")),
             qPrintable(shown));
}

void FitLogTest::everyTruncationKeepsTheFixesBeforeIt()
{
    QFile file(fixtures + QStringLiteral("drive-start.fit"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    Track complete;
    read(whole, complete);
    for (int size = 1; size < whole.size(); ++size) {
        Track track;
        const FitReadResult result = read(whole.left(size), track);
        QCOMPARE(int(result.damage), int(FitReadResult::Damage::Truncated));
        // std::equal walks the full length of the first range, so the cut track must not be longer
        // than the complete one.
        QVERIFY(track.size() <= complete.size());
        QVERIFY(std::equal(track.points().begin(), track.points().end(), complete.points().begin(),
                           [](const Fix &a, const Fix &b) {
                               return a.time == b.time && a.latitudeE7 == b.latitudeE7;
                           }));
    }
}

void FitLogTest::damage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("fixes");

    QFile fixture(fixtures + QStringLiteral("drive-start.fit"));
    fixture.open(QIODevice::ReadOnly);
    const QByteArray whole = fixture.readAll();

    QByteArray fileCrc = whole;
    // The fixes are read before the checksum at the end can be tested, so all 13 are kept.
    fileCrc[fileCrc.size() - 1] = char(fileCrc.back() ^ 0x5A);
    QTest::newRow("file checksum") << fileCrc << int(FitReadResult::Damage::FileChecksum) << 13;

    QByteArray headerCrc = whole;
    // Byte 12 belongs to the header's own checksum. The header is checked before any message is
    // read, hence no fix.
    headerCrc[12] = char(headerCrc[12] ^ 0x01);
    QTest::newRow("header checksum")
        << headerCrc << int(FitReadResult::Damage::HeaderChecksum) << 0;

    // A data size that claims far more than the file holds.
    QByteArray oversized = whole;
    oversized.replace(4, 4, bytesOf<quint32>(0xFFFFFFF0U, false));
    // Zero in the header's checksum means that none is given. With the old one left in place the
    // changed size would show up as a header checksum error.
    oversized.replace(12, 2, bytesOf<quint16>(0, false));
    QTest::newRow("data size past the end")
        << oversized << int(FitReadResult::Damage::Truncated) << 13;

    FitWriter undefined;
    // Without a definition for local number 5 the reader cannot know how long the message is, so
    // nothing after it can be read.
    undefined.data(5, QByteArray(8, '\0'));
    QTest::newRow("undefined message")
        << undefined.file() << int(FitReadResult::Damage::Malformed) << 0;

    FitWriter architecture;
    // Written by hand because define can only give architecture 0 or 1; here the third byte is 7,
    // and the rest is message 20 with no fields.
    architecture.messages = QByteArray("\x40\x00\x07\x14\x00\x00", 6);
    QTest::newRow("unknown architecture")
        << architecture.file() << int(FitReadResult::Damage::Malformed) << 0;
}

void FitLogTest::damage()
{
    QFETCH(QByteArray, file);
    QFETCH(int, damage);
    QFETCH(int, fixes);

    Track track;
    const FitReadResult result = read(file, track);
    QCOMPARE(int(result.damage), damage);
    QCOMPARE(int(track.size()), fixes);
}

QTEST_GUILESS_MAIN(FitLogTest)
#include "tst_fit.moc"
