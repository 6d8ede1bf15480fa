// SPDX-License-Identifier: GPL-3.0-or-later

#include "csvwriter.h"
#include "geojsonwriter.h"
#include "giscolumns.h"
#include "gistext.h"
#include "qgisstyle.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

namespace {

// Starts from an empty buffer, because appendCsvField adds to the end of whatever it is given; the
// result is then one field alone.
QByteArray csvField(const QByteArray &text)
{
    QByteArray out;
    appendCsvField(out, text);
    return out;
}

// `text` as a JSON string, read back by Qt's own JSON reader.
QString jsonReadBack(const QByteArray &text, bool &parsed)
{
    // The quotes and the array brackets are put on here, so appendJsonString is expected to write
    // only the escaped content between the quotes.
    QByteArray document = "[\"";
    appendJsonString(document, text);
    document += "\"]";
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    // A failed parse leaves an empty document, from which the return line would yield an empty
    // string with no complaint, so the caller has to check this flag as well as the text.
    parsed = error.error == QJsonParseError::NoError;
    return json.array().first().toString();
}

// Longitude and altitude are the same for every fix, so the latitude alone tells two fixes apart;
// trackInPieces relies on that when it names a step by its two latitudes.
Fix fixAt(TimeMs time, double latitude, bool startsSegment = false)
{
    Fix fix = Fix::at(time, latitude, 8.5, 400);
    fix.startsSegment = startsSegment;
    return fix;
}

} // namespace

// Qt Test keeps its rows in a meta-type store. Declaring the element type lets Qt accept
// std::vector<Fix> as a column too, and it has to stand at global scope, before the first
// addColumn that uses it.
Q_DECLARE_METATYPE(Fix)

class GisFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data ending first and then runs its partner once per row,
    // so the two names have to stay matched.
    void csvFields_data();
    void csvFields();
    void jsonStrings_data();
    void jsonStrings();
    void numbers_data();
    void numbers();
    void columnNames_data();
    void columnNames();
    void readingsAsFeaturesAndRows();
    void trackInPieces_data();
    void trackInPieces();
    void styleClasses();
};

void GisFilesTest::csvFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QByteArray("dose") << QByteArray("dose");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("comma") << QByteArray("a, b") << QByteArray("\"a, b\"");
    // Each inner quote is doubled and the field is wrapped in quotes: the three at the end are the
    // doubled one after hi and the closing one.
    QTest::newRow("quote") << QByteArray(R"(say "hi")") << QByteArray(R"("say ""hi""")");
    QTest::newRow("line feed") << QByteArray("one\ntwo") << QByteArray("\"one\ntwo\"");
    QTest::newRow("carriage return") << QByteArray("one\rtwo") << QByteArray("\"one\rtwo\"");
    // Only a comma, a quote or a line break puts a field in quotes in these rows; a semicolon or
    // outer blanks do not.
    QTest::newRow("semicolon and blanks stay bare") << QByteArray(" a;b ") << QByteArray(" a;b ");
    QTest::newRow("unicode") << QByteArray("ünïcödé ☢") << QByteArray("ünïcödé ☢");
    // The byte e9 alone is not valid UTF-8 and comes out as U+FFFD, whose UTF-8 bytes are ef bf
    // bd.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("caf\xef\xbf\xbd");
}

void GisFilesTest::csvFields()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, field);
    QCOMPARE(csvField(text), field);
}

void GisFilesTest::jsonStrings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << QByteArray("north gate") << QStringLiteral("north gate");
    QTest::newRow("quote and backslash")
        << QByteArray(R"(say "hi" \o/)") << QStringLiteral(R"(say "hi" \o/)");
    QTest::newRow("line breaks and a tab")
        << QByteArray("one\ntwo\r\nthree\tfour") << QStringLiteral("one\ntwo\r\nthree\tfour");
    // JSON forbids raw characters below 0x20 in a string, so 01 and 1f only parse if they were
    // escaped; 7f is allowed either way.
    QTest::newRow("control characters")
        << QByteArray("\x01\x1f\x7f", 3) << QString::fromUtf8("\x01\x1f\x7f", 3);
    QTest::newRow("unicode") << QByteArray("日本語 ☢ 😀") << QString::fromUtf8("日本語 ☢ 😀");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFD");
    QTest::newRow("markup") << QByteArray("<b>&amp;</b>") << QStringLiteral("<b>&amp;</b>");
}

void GisFilesTest::jsonStrings()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, readBack);
    bool parsed = false;
    QCOMPARE(jsonReadBack(text, parsed), readBack);
    QVERIFY(parsed);
}

void GisFilesTest::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 120.0 << QByteArray("120");
    QTest::newRow("decimals") << 18.51 << QByteArray("18.51");
    QTest::newRow("a tenth") << 0.1 << QByteArray("0.1");
    // Plain digits are expected here although 1e+05 would be one character shorter.
    QTest::newRow("1e5") << 1e5 << QByteArray("100000");
    QTest::newRow("minus zero") << -0.0 << QByteArray("-0");
    QTest::newRow("negative") << -3.25 << QByteArray("-3.25");
    QTest::newRow("tiny") << 1.5e-7 << QByteArray("1.5e-07");
    QTest::newRow("huge") << 1e300 << QByteArray("1e+300");
    // Doubles of this size lie 16 apart, so the literal ending in 678 is stored as the one ending
    // in 680, and that is what gets written.
    QTest::newRow("more digits than a double holds")
        << 123456789012345678.0 << QByteArray("123456789012345680");
    QTest::newRow("largest double")
        << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157e+308");
    // One digit is enough: no other double is nearer to 5e-324.
    QTest::newRow("smallest double")
        << std::numeric_limits<double>::denorm_min() << QByteArray("5e-324");
}

// The shortest text that reads back as the same double, and a JSON number.
void GisFilesTest::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QByteArray out;
    appendNumber(out, value);
    QCOMPARE(out, text);
    QCOMPARE(std::strtod(out.constData(), nullptr), value);
    // Minus zero equals zero in a comparison of values, so a lost sign would only show here and in
    // the text.
    QCOMPARE(std::signbit(std::strtod(out.constData(), nullptr)), std::signbit(value));
    QJsonParseError error{};
    // QJsonDocument takes an array or an object at the top level, not a bare number, hence the
    // brackets.
    QJsonDocument::fromJson("[" + out + "]", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void GisFilesTest::columnNames_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("kept") << QStringList{"time", "dose, µSv/h", "say \"hi\""}
                          << QStringList{"time", "dose, µSv/h", "say \"hi\""};
    // The match with the files' own fields ignores case, but the renamed column keeps its own
    // spelling in front of the suffix.
    QTest::newRow("the files' own fields, in any case")
        << QStringList{"Latitude", "band", "TIME_UTC", "band_color"}
        << QStringList{"Latitude_px", "band_px", "TIME_UTC_px", "band_color_px"};
    // The first column cannot become band_px, since the second already has that name and keeps it,
    // so a 2 is added. Later columns therefore count when an earlier one is renamed.
    QTest::newRow("a suffix that meets another column")
        << QStringList{"band", "band_px"} << QStringList{"band_px2", "band_px"};
    // Time gives way to time and becomes Time_px; TIME_px would then differ from that only in
    // case, so the third column becomes TIME_px2.
    QTest::newRow("names apart only in case")
        << QStringList{"time", "Time", "TIME"} << QStringList{"time", "Time_px", "TIME_px2"};
}

void GisFilesTest::columnNames()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, names);
    // One flag per column, all false, so every column is declared as text.
    const GisColumns gis = gisColumns(columns, std::vector<bool>(std::size_t(columns.size())));
    QCOMPARE(gis.names, names);
    // The pairs hold the old and the new name. The lookup is case-sensitive, so Time finds the
    // second column and not time, the first.
    for (const auto &[column, name] : gis.renamed) {
        QCOMPARE(names.at(columns.indexOf(column)), name);
    }
}

// Numbers as numbers and null where a numeric column has no value; text as text, empty as
// null in the GeoJSON and as an empty field in the CSV; a missing altitude left out.
void GisFilesTest::readingsAsFeaturesAndRows()
{
    // The flags run parallel to the names: dose is numeric, note is text.
    const GisColumns columns = gisColumns({"dose", "note"}, {true, false});
    QBuffer json;
    QBuffer csv;
    // A QBuffer accepts writes only while open, so both are opened before a writer gets to use
    // them.
    json.open(QIODevice::WriteOnly);
    csv.open(QIODevice::WriteOnly);
    GeoJsonWriter geojson(&json, columns);
    CsvWriter table(&csv, columns);
    Match position;
    position.outcome = MatchOutcome::Matched;
    position.latitude = 47.3769;
    position.longitude = -8.54171234;
    position.altitude = 408.04;
    // A numeric column is written from the last list, not from its text: the cell reads 1,5 but
    // the files must say 1.5. The text column has no number there and is taken from the cells.
    geojson.writeReading("2026-06-03T08:00:00Z", position, 3, "#21918c", {"1,5", "a, b"},
                         {1.5, std::nullopt});
    table.writeReading("2026-06-03T08:00:00Z", position, 3, {"1,5", "a, b"}, {1.5, std::nullopt});
    // NaN stands for a fix without altitude; the same position is reused so that nothing else
    // differs between the two readings.
    position.altitude = std::nan("");
    // Band -1 means no band and is written as null or an empty field. The cell text NaN must not
    // leak into the numeric column either.
    geojson.writeReading("2026-06-03T08:00:01Z", position, -1, "#9e9e9e", {"NaN", ""},
                         {std::nullopt, std::nullopt});
    table.writeReading("2026-06-03T08:00:01Z", position, -1, {"NaN", ""},
                       {std::nullopt, std::nullopt});
    // The output is read only after both writers have ended. With no fixes to draw, no track
    // feature joins the two readings.
    geojson.end({}, 0);
    table.end();
    QVERIFY(!geojson.hasError() && !table.hasError());

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.data(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray features = document.object().value("features").toArray();
    QCOMPARE(features.size(), 2);
    const QJsonObject first = features[0].toObject();
    // GeoJSON puts longitude before latitude, the reverse of the CSV columns. Coordinates are
    // rounded to seven decimals, -8.54171234 to -8.5417123, and the altitude to one, 408.04 to
    // 408.0.
    QCOMPARE(first.value("geometry").toObject().value("coordinates").toArray(),
             (QJsonArray{-8.5417123, 47.3769, 408.0}));
    QCOMPARE(first.value("properties").toObject(),
             (QJsonObject{{"time_utc", "2026-06-03T08:00:00Z"},
                          {"band", 3},
                          {"band_color", "#21918c"},
                          {"dose", 1.5},
                          {"note", "a, b"}}));
    const QJsonObject second = features[1].toObject();
    QCOMPARE(second.value("geometry").toObject().value("coordinates").toArray(),
             (QJsonArray{-8.5417123, 47.3769}));
    QCOMPARE(second.value("properties").toObject(),
             (QJsonObject{{"time_utc", "2026-06-03T08:00:01Z"},
                          {"band", QJsonValue::Null},
                          {"band_color", "#9e9e9e"},
                          {"dose", QJsonValue::Null},
                          {"note", QJsonValue::Null}}));

    // The CSV keeps trailing zeros, as in 47.3769000, and ends its lines with CR LF. The four
    // commas closing the second row stand before empty altitude, band, dose and note.
    QCOMPARE(csv.data(), QByteArray("time_utc,latitude,longitude,altitude,band,dose,note\r\n"
                                    "2026-06-03T08:00:00Z,47.3769000,-8.5417123,408.0,3,1.5,"
                                    "\"a, b\"\r\n"
                                    "2026-06-03T08:00:01Z,47.3769000,-8.5417123,,,,\r\n"));
    // One type for each CSV column in the same order, so a column added to the header needs its
    // type here too.
    QCOMPARE(CsvWriter::fieldTypes(columns),
             QByteArray("\"DateTime\",\"CoordY\",\"CoordX\",\"Real\",\"Integer\",\"Real\","
                        "\"String\"\r\n"));
}

void GisFilesTest::trackInPieces_data()
{
    QTest::addColumn<std::vector<Fix>>("fixes");
    QTest::addColumn<int>("features");

    // A piece of 5,000 fixes draws at most 4,999 steps, so 12,000 steps need three pieces, and
    // neighbouring pieces must repeat the fix where they meet or a step is lost.
    constexpr int oneLineFixes = 12001;
    std::vector<Fix> oneLine;
    oneLine.reserve(oneLineFixes);
    for (int i = 0; i < oneLineFixes; ++i) {
        // Every latitude is different and survives rounding to seven decimals, so each step has a
        // pair of its own.
        oneLine.push_back(fixAt(TimeMs(i) * 1000, 47 + i * 1e-5));
    }
    QTest::newRow("12,001 fixes in one line") << oneLine << 3;
    // Breaks: a gap wider than the widest, a segment the log started, and lone fixes.
    constexpr int brokenFixes = 11000;
    std::vector<Fix> broken;
    broken.reserve(brokenFixes);
    TimeMs time = 0;
    for (int i = 0; i < brokenFixes; ++i) {
        // Ten minutes is beyond the two-minute limit in trackInPieces, one second well within it.
        // Gaps before 3000 and 3001 leave fix 3000 alone. The lines left to draw are 0 to 2999,
        // 3001 to 4998, 4999 to 6999, 7000 to 9998 and 9999 to 10999.
        time += (i == 3000 || i == 3001 || i == 4999) ? 600000 : 1000;
        broken.push_back(fixAt(time, 47 + i * 1e-5, i == 7000 || i == 9999));
    }
    QTest::newRow("11,000 fixes, broken where pieces end") << broken << 3;
    QTest::newRow("a lone fix") << std::vector<Fix>{fixAt(0, 47)} << 0;
    QTest::newRow("no fix") << std::vector<Fix>{} << 0;
}

// Pieces of at most 5,000 fixes, each line of two fixes at least, which together draw every
// step of the track between its breaks and no other.
void GisFilesTest::trackInPieces()
{
    QFETCH(std::vector<Fix>, fixes);
    QFETCH(int, features);
    constexpr TimeMs maxGap = 120000;
    QBuffer json;
    json.open(QIODevice::WriteOnly);
    // No columns and no readings, so every feature in the output comes from the track.
    GeoJsonWriter geojson(&json, gisColumns({}, {}));
    geojson.end(fixes, maxGap);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.data(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray pieces = document.object().value("features").toArray();
    QCOMPARE(pieces.size(), features);
    std::set<std::pair<double, double>> steps; // latitudes of a step's two fixes
    for (const QJsonValue &piece : pieces) {
        const QJsonObject geometry = piece.toObject().value("geometry").toObject();
        QCOMPARE(geometry.value("type").toString(), QStringLiteral("MultiLineString"));
        // Counted over all lines of the feature, since the limit holds for the piece as a whole
        // and not for each line.
        int inPiece = 0;
        for (const QJsonValue line : geometry.value("coordinates").toArray()) {
            const QJsonArray points = line.toArray();
            QVERIFY(points.size() >= 2);
            inPiece += int(points.size());
            for (int i = 1; i < points.size(); ++i) {
                // Index 1 is the latitude, as longitude comes first.
                steps.emplace(points[i - 1].toArray()[1].toDouble(),
                              points[i].toArray()[1].toDouble());
            }
        }
        QVERIFY(inPiece <= 5000);
    }
    std::set<std::pair<double, double>> expected;
    for (std::size_t i = 1; i < fixes.size(); ++i) {
        // A gap of exactly maxGap still joins two fixes; only a longer one or a segment start
        // breaks the line.
        if (!fixes[i].startsSegment && fixes[i].time - fixes[i - 1].time <= maxGap) {
            // Rounded like the written coordinates, so that both sets hold identical doubles and
            // can be compared exactly.
            expected.emplace(std::round(fixes[i - 1].latitude() * 1e7) / 1e7,
                             std::round(fixes[i].latitude() * 1e7) / 1e7);
        }
    }
    // Compared first because a mismatch prints both counts, while the check of the sets can only
    // say that they differ.
    QCOMPARE(steps.size(), expected.size());
    QVERIFY(steps == expected);
}

// The style's classes: the bands top down in their colours with the legend's labels, then no
// value and the track, each class one band number wide.
void GisFilesTest::styleClasses()
{
    ColorScaleOptions options;
    options.bands = 4;
    const ColorBands bands(0, 100, options);
    QXmlStreamReader xml(qgisStyle(bands));
    QStringList labels;
    QStringList bounds;
    QStringList symbolTypes;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("range")) {
            // Collected in document order, so the comparisons below check the order of the classes
            // as well as their content.
            labels.append(xml.attributes().value("label").toString());
            bounds.append(xml.attributes().value("lower") + QLatin1Char(' ') +
                          xml.attributes().value("upper"));
        } else if (xml.name() == QLatin1String("symbol")) {
            symbolTypes.append(xml.attributes().value("type").toString());
        }
    }
    // The loop also ends when the reader meets an error, so this tells a complete style from one
    // that broke off.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(labels, (QStringList{bands.rangeText(3), bands.rangeText(2), bands.rangeText(1),
                                  bands.rangeText(0), "no value", "GPS track"}));
    // Each class reaches half a number to either side of its own: band 3 spans 2.5 to 3.5. No
    // value sits at -1 and the track at -2, below band 0, so neither can overlap a band.
    QCOMPARE(bounds,
             (QStringList{"2.5 3.5", "1.5 2.5", "0.5 1.5", "-0.5 0.5", "-1.5 -0.5", "-2.5 -1.5"}));
    QCOMPARE(symbolTypes, (QStringList{"marker", "marker", "marker", "marker", "marker", "line"}));
}

QTEST_GUILESS_MAIN(GisFilesTest)
#include "tst_gisfiles.moc"
