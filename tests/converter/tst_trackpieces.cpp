// SPDX-License-Identifier: GPL-3.0-or-later

// The track as doc.kml draws it: lines of a bounded number of points that join where the track
// runs on and break where it breaks, in the folder "GPS track" and, in the band colours of the
// readings along it, in the folder "Track by value".
#include "kmlwriter.h"
#include "linesimplify.h"
#include "trackbands.h"
#include "trackpieces.h"

#include <QBuffer>
#include <QPointF>
#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamReader>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr TimeMs maxGap = 10000;
constexpr qint32 firstLatitudeE7 = 470000000;
// A fix each second, 0.00001° north of the one before: a point's latitude tells which fix it
// is, or which two fixes it lies halfway between.
constexpr qint32 stepE7 = 100;

// A position along the track: 2 × the fix's index, odd for halfway to the next fix.
using Positions = QVector<int>;

struct DrawnPlacemark {
    QString folder;
    QString name;
    QString lineColor;
    QVector<Positions> lines;
};

// A fix each second; `breaks` are the fixes before which the track breaks, by a gap
// (`gap`) or by the log (otherwise).
std::vector<Fix> fixesWithBreaks(int count, const QVector<int> &breaks, bool gap)
{
    std::vector<Fix> fixes;
    TimeMs time = 0;
    for (int i = 0; i < count; ++i) {
        const bool breaksHere = breaks.contains(i);
        time += breaksHere && gap ? maxGap + 1000 : 1000;
        Fix fix = Fix::at(time, (firstLatitudeE7 + i * stepE7) / 1e7, 8.0, 400);
        fix.startsSegment = breaksHere && !gap;
        fixes.push_back(fix);
    }
    return fixes;
}

QByteArray documentOf(const std::vector<Fix> &fixes, const ColorBands &bands, bool byValue)
{
    QByteArray kml;
    QBuffer device(&kml);
    device.open(QIODevice::WriteOnly);
    KmlWriter writer(&device);
    writer.begin(QStringLiteral("test"), bands, QSize(10, 10));
    writer.writeTrack(fixes, maxGap);
    writer.beginReadings();
    writer.endReadings();
    if (byValue) {
        writer.writeTrackByValue(fixes, bands, maxGap);
    }
    writer.end();
    return kml;
}

Positions positionsOf(const QString &coordinates)
{
    Positions positions;
    for (const QString &point : coordinates.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qint64 latitudeE7 =
            std::llround(point.section(QLatin1Char(','), 1, 1).toDouble() * 1e7);
        positions.append(int((latitudeE7 - firstLatitudeE7) * 2 / stepE7));
    }
    return positions;
}

QVector<DrawnPlacemark> placemarksOf(const QByteArray &kml)
{
    QVector<DrawnPlacemark> placemarks;
    QXmlStreamReader xml(kml);
    QString folder;
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        path.append(xml.name().toString());
        const QString parent = path.value(path.size() - 2);
        if (xml.name() == QLatin1String("Placemark")) {
            placemarks.append({folder, {}, {}, {}});
        } else if (xml.name() == QLatin1String("name") && parent == QLatin1String("Folder")) {
            folder = xml.readElementText();
            path.removeLast();
        } else if (xml.name() == QLatin1String("name") && parent == QLatin1String("Placemark")) {
            placemarks.last().name = xml.readElementText();
            path.removeLast();
        } else if (xml.name() == QLatin1String("color") && parent == QLatin1String("LineStyle") &&
                   path.contains(QLatin1String("Placemark"))) {
            placemarks.last().lineColor = xml.readElementText();
            path.removeLast();
        } else if (xml.name() == QLatin1String("coordinates") &&
                   parent == QLatin1String("LineString")) {
            placemarks.last().lines.append(positionsOf(xml.readElementText()));
            path.removeLast();
        }
    }
    if (xml.hasError()) {
        qWarning() << xml.errorString();
        return {};
    }
    return placemarks;
}

// The line from position `first` to `last`, as drawn: every fix between, and the halfway
// points only at its ends.
Positions lineFrom(int first, int last)
{
    Positions line{first};
    for (int position = first + (first % 2 == 0 ? 2 : 1); position < last; position += 2) {
        line.append(position);
    }
    if (last != first) {
        line.append(last);
    }
    return line;
}

QString kmlColorOf(const QColor &color)
{
    return QString::asprintf("ff%02x%02x%02x", color.blue(), color.green(), color.red());
}

ColorBands nineBands()
{
    return {0, 9, ColorScaleOptions{}};
}

} // namespace

class TrackPiecesTest : public QObject {
    Q_OBJECT

private slots:
    void trackInLinesOfBoundedLength_data();
    void trackInLinesOfBoundedLength();
    void trackByValue_data();
    void trackByValue();
    void simplifiedLineStaysNearTheTrack_data();
    void simplifiedLineStaysNearTheTrack();
};

void TrackPiecesTest::trackInLinesOfBoundedLength_data()
{
    QTest::addColumn<int>("fixes");
    QTest::addColumn<QVector<int>>("breaks");
    QTest::addColumn<bool>("gap");
    // The points of each line, by stretch of the track.
    QTest::addColumn<QVector<QVector<int>>>("stretches");

    using Stretches = QVector<QVector<int>>;
    QTest::newRow("a long stretch")
        << 12001 << QVector<int>{} << true << Stretches{{5000, 5000, 2003}};
    QTest::newRow("5,000 fixes") << 5000 << QVector<int>{} << true << Stretches{{5000}};
    QTest::newRow("5,001 fixes") << 5001 << QVector<int>{} << true << Stretches{{5000, 2}};
    QTest::newRow("a gap breaks it")
        << 12001 << QVector<int>{7000} << true << Stretches{{5000, 2001}, {5000, 2}};
    QTest::newRow("the log breaks it")
        << 6000 << QVector<int>{3000} << false << Stretches{{3000}, {3000}};
    QTest::newRow("a lone fix between")
        << 200 << QVector<int>{100, 101} << true << Stretches{{100}, {99}};
}

void TrackPiecesTest::trackInLinesOfBoundedLength()
{
    QFETCH(int, fixes);
    QFETCH(QVector<int>, breaks);
    QFETCH(bool, gap);
    QFETCH(QVector<QVector<int>>, stretches);

    const std::vector<Fix> track = fixesWithBreaks(fixes, breaks, gap);
    const QVector<DrawnPlacemark> placemarks = placemarksOf(documentOf(track, nineBands(), false));
    QVector<Positions> lines;
    for (const DrawnPlacemark &placemark : placemarks) {
        if (placemark.folder == QLatin1String("GPS track")) {
            lines += placemark.lines;
        }
    }
    // Each line runs fix by fix; the next one starts where it ends, or after a break.
    QVector<QVector<int>> drawn;
    Positions fixesDrawn;
    for (int i = 0; i < lines.size(); ++i) {
        const Positions &line = lines[i];
        QVERIFY(line.size() <= int(mostPointsPerLine));
        QCOMPARE(line, lineFrom(line.first(), line.last()));
        const bool joins = i > 0 && lines[i - 1].last() == line.first();
        if (joins) {
            drawn.last().append(line.size());
        } else {
            drawn.append(QVector<int>{line.size()});
        }
        fixesDrawn += joins ? line.mid(1) : line;
    }
    QCOMPARE(drawn, stretches);
    // Every fix once, but a lone fix, which is a dot of its own.
    Positions expected;
    for (int fix = 0; fix < fixes; ++fix) {
        const bool lone = breaks.contains(fix) && breaks.contains(fix + 1);
        if (!lone) {
            expected.append(2 * fix);
        }
    }
    QCOMPARE(fixesDrawn, expected);
}

void TrackPiecesTest::trackByValue_data()
{
    // A band for each fix: a digit, '-' for no value, '.' for no reading near; '|' breaks the
    // track before the next fix.
    QTest::addColumn<QString>("fixBands");
    // For each band drawn, in order: its digit or '-', then the lines as "first-last", in
    // positions along the track (see Positions).
    QTest::addColumn<QStringList>("drawn");

    QTest::newRow("two bands meet halfway")
        << QStringLiteral("00011") << QStringList{"0: 0-5", "1: 5-8"};
    QTest::newRow("runs of one band, each its own line")
        << QStringLiteral("0011002") << QStringList{"0: 0-3 7-11", "1: 3-7", "2: 11-12"};
    QTest::newRow("breaks, no value, no reading")
        << QStringLiteral("00|011.-") << QStringList{"0: 0-2 4-5", "1: 5-9", "-: 11-12"};
    QTest::newRow("a fix alone in its band") << QStringLiteral(".3.") << QStringList{"3: 1-3"};
    QTest::newRow("lone fixes are no line") << QStringLiteral("0|1|0") << QStringList{};
    QTest::newRow("a long run in pieces")
        << QString(12001, QLatin1Char('8')) << QStringList{"8: 0-9998 9998-19996 19996-24000"};
}

void TrackPiecesTest::trackByValue()
{
    QFETCH(QString, fixBands);
    QFETCH(QStringList, drawn);

    QVector<int> breaks;
    std::vector<qint8> bandOfFix;
    for (const QChar c : fixBands) {
        if (c == QLatin1Char('|')) {
            breaks.append(int(bandOfFix.size()));
            continue;
        }
        bandOfFix.push_back(c == QLatin1Char('.')   ? TrackBands::noReading
                            : c == QLatin1Char('-') ? TrackBands::noValue
                                                    : qint8(c.digitValue()));
    }
    std::vector<Fix> track = fixesWithBreaks(int(bandOfFix.size()), breaks, false);
    for (std::size_t fix = 0; fix < track.size(); ++fix) {
        track[fix].readingBand = bandOfFix[fix];
    }
    const ColorBands bands = nineBands();
    const QVector<DrawnPlacemark> placemarks = placemarksOf(documentOf(track, bands, true));

    std::map<QString, QChar> bandNamed{{QStringLiteral("no value"), QLatin1Char('-')}};
    for (int band = 0; band < bands.count(); ++band) {
        bandNamed[bands.rangeText(band)] = QChar(QLatin1Char(char('0' + band)));
    }
    QStringList got;
    for (const DrawnPlacemark &placemark : placemarks) {
        if (placemark.folder != QLatin1String("Track by value")) {
            continue;
        }
        QVERIFY2(bandNamed.count(placemark.name) == 1, qPrintable(placemark.name));
        const QChar band = bandNamed[placemark.name];
        QCOMPARE(placemark.lineColor,
                 kmlColorOf(band == QLatin1Char('-') ? ColorBands::noValueColor()
                                                     : bands.color(band.digitValue())));
        QStringList lines;
        for (const Positions &line : placemark.lines) {
            QVERIFY(line.size() <= int(mostPointsPerLine));
            // The track runs straight north, so each line keeps only its ends.
            QCOMPARE(line, (Positions{line.first(), line.last()}));
            lines.append(QStringLiteral("%1-%2").arg(line.first()).arg(line.last()));
        }
        got.append(QString(band) + QStringLiteral(": ") + lines.join(QLatin1Char(' ')));
    }
    QCOMPARE(got, drawn);
}

void TrackPiecesTest::simplifiedLineStaysNearTheTrack_data()
{
    // Points in metres east and north of 47° N 8° E.
    QTest::addColumn<QVector<QPointF>>("line");
    QTest::addColumn<int>("mostKept");

    QVector<QPointF> straight;
    QVector<QPointF> lanes;
    QVector<QPointF> noisy;
    QVector<QPointF> zigzag;
    QRandomGenerator random(11);
    for (int i = 0; i < 1000; ++i) {
        straight.append({0, 1.4 * i});
        // Up a lane of 100 points and down the next, 5 m over.
        const int lane = i / 100;
        const double along = 1.4 * (lane % 2 == 0 ? i % 100 : 99 - i % 100);
        lanes.append({5.0 * lane, along});
        noisy.append({0.4 * (random.generateDouble() - 0.5), 1.4 * i});
        zigzag.append({i % 2 == 0 ? 0.0 : 5.0, 1.4 * i});
    }
    QTest::newRow("walked straight ahead") << straight << 2;
    QTest::newRow("up and down lanes: their ends") << lanes << 20;
    QTest::newRow("wobbling less than the tolerance") << noisy << 2;
    QTest::newRow("a zigzag wider than it: every corner") << zigzag << 1000;
    QTest::newRow("two points") << QVector<QPointF>{{0, 0}, {3, 4}} << 2;
}

// The line drawn keeps the track's first and last points, keeps its points in order, and no
// fix lies further than the tolerance from it.
void TrackPiecesTest::simplifiedLineStaysNearTheTrack()
{
    QFETCH(QVector<QPointF>, line);
    QFETCH(int, mostKept);

    const double eastScale = 111'320 * std::cos(qDegreesToRadians(47.0));
    std::vector<Fix> fixes;
    fixes.reserve(std::size_t(line.size()));
    for (int i = 0; i < line.size(); ++i) {
        fixes.push_back(Fix::at(TimeMs(1000) * i, 47.0 + line[i].y() / 111'320,
                                8.0 + line[i].x() / eastScale, 400));
    }
    const std::vector<Fix> kept = simplifiedLine(fixes);
    QVERIFY2(int(kept.size()) <= mostKept, qPrintable(QString::number(kept.size())));
    QCOMPARE(kept.front().time, fixes.front().time);
    QCOMPARE(kept.back().time, fixes.back().time);
    const auto flat = [&](const Fix &fix) {
        return QPointF((fix.longitude() - 8.0) * eastScale, (fix.latitude() - 47.0) * 111'320);
    };
    const auto distanceToSegment = [](QPointF p, QPointF a, QPointF b) {
        const QPointF d = b - a;
        const double length2 = QPointF::dotProduct(d, d);
        const double t =
            length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
        const QPointF nearest = a + t * d;
        return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
    };
    std::size_t segment = 0;
    for (const Fix &fix : fixes) {
        // Kept points in the order of the track, each point between the ends of its segment.
        while (segment + 2 < kept.size() && kept[segment + 1].time <= fix.time) {
            ++segment;
        }
        const double off = distanceToSegment(flat(fix), flat(kept[segment]),
                                             flat(kept[std::min(segment + 1, kept.size() - 1)]));
        // A centimetre more for the fixes' own rounding to 1e-7 degrees.
        QVERIFY2(off <= bandLineToleranceMetres + 0.01, qPrintable(QString::number(off)));
    }
    for (std::size_t i = 1; i < kept.size(); ++i) {
        QVERIFY(kept[i - 1].time < kept[i].time);
    }
}

QTEST_GUILESS_MAIN(TrackPiecesTest)
#include "tst_trackpieces.moc"
