// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpslog.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString receiverLogs = QStringLiteral(TEST_DATA_DIR "/receivers/");
// GPSD dates logs from before the second GPS week rollover 1024 weeks later.
constexpr TimeMs gpsWeekRolloverMs = qint64{1024} * 7 * 86400 * 1000;
const TimeMs secondRollover = daysFromCivil(2019, 4, 7) * 86400 * 1000;

struct Reference {
    std::map<TimeMs, Fix> timed;
    // Fixes that GPSD reported before it knew the date.
    std::vector<Fix> untimed;
};

Reference readReference(const QString &path)
{
    Reference reference;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot open %s", qPrintable(path));
    }
    while (!file.atEnd()) {
        const QJsonObject object = QJsonDocument::fromJson(file.readLine()).object();
        const int mode = object.value(QStringLiteral("mode")).toInt();
        if (object.value(QStringLiteral("class")).toString() != QStringLiteral("TPV") ||
            (mode != 2 && mode != 3) || !object.contains(QStringLiteral("lat"))) {
            continue;
        }
        const Fix fix = Fix::at(0, object.value(QStringLiteral("lat")).toDouble(),
                                object.value(QStringLiteral("lon")).toDouble(),
                                object.value(QStringLiteral("altMSL")).toDouble(std::nan("")));
        const QString time = object.value(QStringLiteral("time")).toString();
        if (time.isEmpty()) {
            reference.untimed.push_back(fix);
        } else {
            const std::optional<TimeMs> at = parseTimestamp(time.toLatin1(), 0);
            if (!at) {
                qFatal("reference time %s not understood", qPrintable(time));
            }
            reference.timed[*at] = fix;
        }
    }
    return reference;
}

// The converter's own reading of a GPS log, with what it reports.
bool readLog(const QString &path, QByteArray &output, Track &track, QString &error)
{
    QBuffer device(&output);
    device.open(QIODevice::WriteOnly);
    Report report(&device);
    return readGpsLog(path, GpsLogOptions(), report, track, error);
}

bool samePosition(const Fix &a, const Fix &b)
{
    return std::abs(a.latitudeE7 - b.latitudeE7) <= 10 &&
           std::abs(a.longitudeE7 - b.longitudeE7) <= 10;
}

} // namespace

class ReceiverLogsTest : public QObject {
    Q_OBJECT

private slots:
    void reproducesTheReferenceFixes_data();
    void reproducesTheReferenceFixes();
    void randomBinaryIsNotALog();
};

void ReceiverLogsTest::reproducesTheReferenceFixes_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("fixes");

    QTest::newRow("u-blox UBX") << "ublox-neo-m8n.log"
                                << "(u-blox UBX)" << 24;
    QTest::newRow("NMEA between binary data") << "gp-320fw-2019-04-07-coldboot.log"
                                              << "(NMEA 0183 between binary data)" << 2;
    QTest::newRow("NMEA, GLONASS talkers") << "bu353-glonass.log"
                                           << "(NMEA 0183)" << 9;
    QTest::newRow("NMEA with GLL") << "nd-1005.log"
                                   << "(NMEA 0183)" << 16;
}

// Every fix GPSD dated is one of ours, at the same time (allowing for its rollover shift) and
// within 1e-6°, with the same altitude where both have one. Fixes GPSD reported before it knew
// the date we date back from the log's first date; those of ours that GPSD did not date must
// match one of its undated positions. Nothing else may differ.
void ReceiverLogsTest::reproducesTheReferenceFixes()
{
    QFETCH(QString, log);
    QFETCH(QString, format);
    QFETCH(int, fixes);

    QByteArray output;
    Track track;
    QString error;
    QVERIFY2(readLog(receiverLogs + log, output, track, error), qPrintable(error));
    QVERIFY2(output.contains(format.toUtf8()), output.constData());
    QCOMPARE(int(track.size()), fixes);

    const Reference reference = readReference(receiverLogs + log + QStringLiteral(".chk"));
    QVERIFY(!reference.timed.empty());
    std::size_t matched = 0;
    for (const Fix &fix : track.points()) {
        // GPSD writes NAV-PVT times rounded to the millisecond; the converter cuts them to the
        // millisecond they fall in, so its time may be one millisecond earlier.
        const TimeMs rolloverShift = fix.time < secondRollover ? gpsWeekRolloverMs : 0;
        auto timed = reference.timed.end();
        for (const TimeMs at : {fix.time, fix.time + 1}) {
            for (const TimeMs shift : {TimeMs(0), rolloverShift}) {
                if (timed == reference.timed.end()) {
                    timed = reference.timed.find(at + shift);
                }
            }
        }
        const QString shown = formatIsoUtc(fix.time);
        if (timed == reference.timed.end()) {
            QVERIFY2(std::any_of(reference.untimed.begin(), reference.untimed.end(),
                                 [&](const Fix &undated) { return samePosition(fix, undated); }),
                     qPrintable(shown + QStringLiteral(" is not in the reference")));
            continue;
        }
        ++matched;
        QVERIFY2(samePosition(fix, timed->second), qPrintable(shown));
        if (!std::isnan(fix.altitude) && !std::isnan(timed->second.altitude)) {
            QVERIFY2(std::fabs(fix.altitude - timed->second.altitude) < 0.01F, qPrintable(shown));
        }
    }
    QCOMPARE(matched, reference.timed.size());
}

// Binary data that holds neither UBX frames nor NMEA sentences keeps the plain error.
void ReceiverLogsTest::randomBinaryIsNotALog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes(1 << 16, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    file.write(bytes);
    file.close();

    QByteArray output;
    Track track;
    QString error;
    QVERIFY(!readLog(path, output, track, error));
    QVERIFY2(error.contains(QStringLiteral("is not a text log")), qPrintable(error));
}

QTEST_GUILESS_MAIN(ReceiverLogsTest)
#include "tst_receiverlogs.moc"
