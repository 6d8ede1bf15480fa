// SPDX-License-Identifier: GPL-3.0-or-later

// GPS logs made to break the XML and KMZ readers, or broken by bad luck: each ends in a result
// or a clear error within seconds, and an earlier KMZ at the output path stays as it was. The
// large cases (gigabytes inflated) are in scripts/check-hostile-inputs.sh.
#include "converterprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

namespace {

// Writes the value lowest byte first whatever the host's byte order, as zip fields and the UTF-16
// row need it. Name T at each call, since it alone sets the width: append<quint16>(out, 20) adds
// 14 00, while a bare 20 would add the four bytes of an int and shift the fields after it.
template <typename T> void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), int(sizeof(T)));
}

// Zip keeps the CRC of an entry's uncompressed bytes, so zipOf() passes the content here, not the
// deflated data.
quint32 crcOf(const QByteArray &bytes)
{
    return quint32(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Compresses in one call: the buffer has the worst-case size that deflateBound() gives, so a
// single deflate() with Z_FINISH takes in all the input and no loop is needed.
QByteArray rawDeflate(const QByteArray &bytes)
{
    z_stream stream{};
    // The negative window bits ask for a bare deflate stream, which is what a zip entry holds.
    // With 15, a zlib header and trailer would surround it. deflateBound() comes after this call
    // because it reckons with the settings made here.
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused rest of the worst-case buffer, whose zeros would otherwise count in the
    // compressed size that zipOf() writes.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The rows fill this from the front by position, as in {"doc.kml", kml, 0, 12} for flags 0 and
// method 12. A new field therefore belongs at the end, or the rows' values land in the wrong
// members.
struct ZipEntry {
    QByteArray name = "doc.kml";
    QByteArray content;
    quint16 flags = 0;
    quint16 method = 8; // 0 stored, 8 deflated, others as they come
    bool wrongCrc = false;
};

// A zip archive of one entry, laid out as zip writers do.
QByteArray zipOf(const ZipEntry &entry)
{
    // Any method but 8 leaves the content as it is. The row with method 12 thus holds plain KML
    // under a bzip2 label, and its expected error has to come from the method number.
    const QByteArray data = entry.method == 8 ? rawDeflate(entry.content) : entry.content;
    // One flipped bit is enough for a mismatch. Both headers get the same value, so they agree
    // with each other and only the content contradicts them.
    const quint32 crc = crcOf(entry.content) ^ (entry.wrongCrc ? 1U : 0U);
    // Both headers share the fields from the version needed to the name. The central one adds a
    // version in front of them and five fields behind, so it takes 46 bytes before the name where
    // the local one takes 30.
    const auto header = [&](QByteArray &out, bool central) {
        append<quint32>(out, central ? 0x02014B50 : 0x04034B50);
        if (central) {
            append<quint16>(out, 20);
        }
        append<quint16>(out, 20);
        append<quint16>(out, entry.flags);
        append<quint16>(out, entry.method);
        // The low half is the time and the high half the date: 0x0021 is year 0 counted from 1980,
        // month 1, day 1. A zero date would name month 0 and day 0.
        append<quint32>(out, 0x00210000); // 1980-01-01 00:00
        append<quint32>(out, crc);
        append<quint32>(out, quint32(data.size()));
        append<quint32>(out, quint32(entry.content.size()));
        append<quint16>(out, quint16(entry.name.size()));
        append<quint16>(out, 0);
        if (central) {
            append<quint16>(out, 0);
            append<quint16>(out, 0);
            append<quint16>(out, 0);
            append<quint32>(out, 0);
            // Zero holds because the only entry's local header opens the archive. With a second
            // entry each would need its own offset.
            append<quint32>(out, 0); // the local header's offset
        }
        out += entry.name;
    };
    QByteArray zip;
    header(zip, false);
    zip += data;
    // Taken before the central header is added, since the end record needs both where the
    // directory starts and how long it is. For a stored doc.kml of 100 bytes it starts at 30 + 7 +
    // 100 = 137 and is 46 + 7 = 53 bytes long.
    const int directory = zip.size();
    header(zip, true);
    const int directorySize = zip.size() - directory;
    append<quint32>(zip, 0x06054B50);
    // Two 16-bit disk numbers, written as one 32-bit zero.
    append<quint32>(zip, 0);
    // The entry count stands twice, for this disk and for the whole archive.
    append<quint16>(zip, 1);
    append<quint16>(zip, 1);
    append<quint32>(zip, quint32(directorySize));
    append<quint32>(zip, quint32(directory));
    append<quint16>(zip, 0);
    return zip;
}

const QByteArray kmlStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
const QByteArray kmlEnd = "</Document></kml>\n";
const QByteArray placemark = "<Placemark><TimeStamp><when>2026-06-03T10:00:05Z</when></TimeStamp>"
                             "<Point><coordinates>8.25,47.5</coordinates></Point></Placemark>\n";
const QByteArray gpxStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
const QByteArray gpxPoint = "<trk><trkseg><trkpt lat=\"47.5\" lon=\"8.25\"><time>2026-06-03T10:00:"
                            "05Z</time></trkpt></trkseg></trk>\n";

} // namespace

class HostileInputsTest : public QObject {
    Q_OBJECT

private slots:
    void gpsLogs_data();
    void gpsLogs();
};

// Each row gives a file name, its bytes, the exit code and a piece of the output. A %1 in the
// message stands for the log's path, which gpsLogs() fills in because the directory is made only
// there.
void HostileInputsTest::gpsLogs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Every tag is closed again, so the depth is all that is wrong. No line break stands between
    // the tags, so the limit is passed on the line where they begin.
    const QByteArray nested =
        kmlStart + "<Placemark>" + QByteArray("<MultiGeometry>").repeated(50000) +
        QByteArray("</MultiGeometry>").repeated(50000) + "</Placemark>" + kmlEnd;
    QTest::newRow("KML nested 50,000 deep")
        << "gps.kml" << nested << 1 << "nests its XML elements deeper than 1,000 levels at line 3";
    // The guard follows the DOCTYPE by the rules of its subset: the apostrophe of a comment
    // there opens no string that would hide the tags after it.
    QTest::newRow("KML nested 50,000 deep after a DOCTYPE")
        << "gps.kml"
        << QByteArray(nested).replace("\n<kml",
                                      "\n<!DOCTYPE kml [ <!-- the logger's DTD --> ]>\n<kml")
        << 1 << "nests its XML elements deeper than 1,000 levels at line 4";
    QTest::newRow("the same in a KMZ")
        << "gps.kmz" << zipOf({"doc.kml", nested}) << 1
        << "(its KML document doc.kml) nests its XML elements deeper than 1,000 levels";
    QTest::newRow("KMZ: 70 MB of blanks after a placemark")
        << "gps.kmz"
        << zipOf({"doc.kml", kmlStart + placemark + QByteArray(70 << 20, ' ') + kmlEnd}) << 1
        << "holds at line 3 a single XML text, comment or tag longer than 64 MiB";
    // A '<' inside a comment opens no tag, so the error must be about the length and not about
    // nesting.
    QTest::newRow("KMZ: one 70 MB comment")
        << "gps.kmz"
        << zipOf({"doc.kml",
                  kmlStart + placemark + "<!--" + QByteArray(70 << 20, '<') + "-->" + kmlEnd})
        << 1 << "longer than 64 MiB";
    // Flag bit 0 marks a zip entry as encrypted. The content stays plain and stored, so the error
    // rests on the flag alone.
    QTest::newRow("KMZ: its KML encrypted")
        << "gps.kmz" << zipOf({"doc.kml", kmlStart + placemark + kmlEnd, 1, 0}) << 1
        << "The GPS log %1 (its KML document doc.kml) is encrypted";
    QTest::newRow("KMZ: its KML compressed with bzip2")
        << "gps.kmz" << zipOf({"doc.kml", kmlStart + placemark + kmlEnd, 0, 12}) << 1
        << "(its KML document doc.kml) is compressed with a method this program does not read "
           "(zip method 12)";
    QTest::newRow("KMZ: stored KML that fails its CRC")
        << "gps.kmz" << zipOf({"doc.kml", kmlStart + placemark + kmlEnd, 0, 0, true}) << 1
        << "does not match its checksum (CRC)";
    QTest::newRow("KMZ: deflated KML that fails its CRC")
        << "gps.kmz" << zipOf({"doc.kml", kmlStart + placemark + kmlEnd, 0, 8, true}) << 1
        << "does not match its checksum (CRC)";
    QTest::newRow("KMZ: entry name of 600 bytes")
        << "gps.kmz" << zipOf({QByteArray(596, 'n') + ".kml", kmlStart + placemark + kmlEnd}) << 0
        << "a track of 1 fixes";
    // The declaration says UTF-8, but E9 followed by '<' is no valid UTF-8. The placemark after
    // the name must still be read.
    QTest::newRow("KML: Latin-1 name before the points")
        << "gps.kml" << kmlStart + "<name>caf\xe9</name>\n" + placemark + kmlEnd << 0
        << "(KML)\nGPS log gps.kml: 1 fixes";
    QTest::newRow("KML: Latin-1, declared so")
        << "gps.kml"
        << QByteArray(kmlStart).replace("UTF-8", "ISO-8859-1") + "<name>caf\xe9</name>\n" +
               placemark + kmlEnd
        << 0 << "(KML)\nGPS log gps.kml: 1 fixes";
    // Characters of two, three and four bytes, split anywhere between reads.
    QTest::newRow("KML: 300 KB of UTF-8 names")
        << "gps.kml"
        << kmlStart +
               QByteArray("<name>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x97\xba</name>\n")
                   .repeated(10000) +
               placemark + kmlEnd
        << 0 << "(KML)\nGPS log gps.kml: 1 fixes";
    QTest::newRow("GPX: Latin-1 name before the points")
        << "gps.gpx"
        << gpxStart + "<metadata><name>caf\xe9</name></metadata>\n" + gpxPoint + "</gpx>\n"
        << 0 << "a track of 1 fixes";
    // FF FE announces little-endian UTF-16, which matches the byte order that append() writes.
    QByteArray utf16 = "\xFF\xFE";
    for (const QChar c : QString::fromUtf8(gpxStart + gpxPoint + "</gpx>\n")) {
        append<quint16>(utf16, c.unicode());
    }
    QTest::newRow("UTF-16 GPX") << "gps.gpx" << utf16 << 1
                                << "The GPS log %1 is a UTF-16 XML file, which is not read.";
    // Without the mark the file starts with 3C 00 3F 00, '<' and '?' in two bytes each, and the
    // encoding has to be told from that.
    QTest::newRow("UTF-16 GPX without a byte order mark")
        << "gps.gpx" << utf16.mid(2) << 1 << "is a UTF-16 XML file";
    // The skipped points must add up to one counted message. No fix remains, hence exit code 1.
    QTest::newRow("GPX of 200,000 points without a time")
        << "gps.gpx"
        << gpxStart + QByteArray("<wpt lat=\"1\" lon=\"2\"/>\n").repeated(200000) + "</gpx>\n"
        << 1 << "200000 items skipped: 200000 route or way point without a time";
    QTest::newRow("KML line with only a time span")
        << "gps.kml"
        << kmlStart +
               "<Placemark><TimeSpan><begin>2026-06-03T10:00:00Z</begin><end>2026-06-03T"
               "11:00:00Z</end></TimeSpan><LineString><coordinates>8.25,47.5 8.26,47.6"
               "</coordinates></LineString></Placemark>" +
               kmlEnd
        << 1
        << "The GPS log %1 holds a line (LineString) without a time for each of its points (at "
           "most a time span for the whole line) and no point with a time, so no reading can be "
           "placed on it.";
}

void HostileInputsTest::gpsLogs()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString gps = dir.filePath(file);
    QVERIFY(writeFile(gps, content));
    content = QByteArray(); // the big ones need not stay
    const QString px = dir.filePath(QStringLiteral("px.txt"));
    // The reading has the time of the point in placemark and gpxPoint, so the rows that end in 0
    // have something to place on the track.
    QVERIFY(writeFile(px, "time,cps\n2026-06-03T10:00:05Z,1\n"));
    const QString kmz = dir.filePath(QStringLiteral("out.kmz"));
    // Any known bytes do here: they are only compared after a failed run.
    const QByteArray earlier = "an earlier result";
    QVERIFY(writeFile(kmz, earlier));

    QElapsedTimer clock;
    clock.start();
    const Run run = runConverter({kmz, gps, px}, dir.filePath(QStringLiteral("config")));
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    // QString::arg() warns when the text has no place marker, so messages without one are left
    // alone.
    if (message.contains(QStringLiteral("%1"))) {
        message = message.arg(QDir::toNativeSeparators(gps));
    }
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    // Measured after runConverter() has returned, so it judges a slow run but does not end one.
    // The limit is 20 seconds times slowdown.
    QVERIFY2(clock.elapsed() < 20000LL * slowdown, qPrintable(QString::number(clock.elapsed())));
    // Only failed runs must leave the earlier file as it was. A run that ends in 0 may replace it.
    if (exitCode != 0) {
        QCOMPARE(readFile(kmz), earlier);
    }
}

QTEST_GUILESS_MAIN(HostileInputsTest)
#include "tst_hostileinputs.moc"
