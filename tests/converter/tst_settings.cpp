// SPDX-License-Identifier: GPL-3.0-or-later

// The settings as the settings library reads and applies them, in process: every setting with
// good and bad values from the command line, the PX log's directive lines and the settings
// file, the messages word for word, settings that conflict, and options among the paths.
#include "commandline.h"
#include "delimitedlog.h"
#include "pxdirectives.h"
#include "settings.h"
#include "settingsfile.h"
#include "settingwords.h"
#include "testfiles.h"
#include "textlogfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

// The converter passes the GPS reader table's names; the settings only place them in --help.
const QString gpsFormats = QStringLiteral("NMEA 0183 or GPX");

// The settings of a run: the settings file (none when null), the directive lines at the top
// of the PX log and the command line's options, applied in the converter's order (file, PX
// log, command line; the conversion keeps that order, which tst_converter's
// settingsAndTheirOrder checks in the program itself). The result is the first error, or else
// the lines that the report gives about the settings; the paths in it read <ini> and <px>.
QString settingsOutcome(const QByteArray &ini, const QByteArray &directives,
                        const QStringList &options)
{
    const QTemporaryDir dir;
    const QString iniPath = dir.filePath(QLatin1String(settingsFileName));
    const QString pxPath = dir.filePath(QStringLiteral("px.txt"));
    // The directives go first, so their line numbers in the messages count from 1. A header and
    // one reading follow to make the file a log. A null ini writes no settings file, while an
    // empty one that is not null would write an empty file.
    if ((!ini.isNull() && !writeFile(iniPath, ini)) ||
        !writeFile(pxPath, directives + "time,cps\n2026-06-03T10:00:00Z,1\n")) {
        return QStringLiteral("<scratch files not written>");
    }
    // The scratch folder has a new name on each run, so the expected texts could not contain it.
    // Only the paths' native form is replaced, which is how the messages must print them.
    const auto shown = [&](QString text) {
        return text.replace(QDir::toNativeSeparators(iniPath), QStringLiteral("<ini>"))
            .replace(QDir::toNativeSeparators(pxPath), QStringLiteral("<px>"));
    };

    // The options stand before the three paths, so an option in the space form that lacks its
    // value takes out.kmz for it, and an unknown option counts as a fourth path.
    const CommandLine commandLine = parseCommandLine(
        QStringList{QStringLiteral("PendrixToKMZ.exe")} + options +
            QStringList{QStringLiteral("out.kmz"), QStringLiteral("gps.txt"), pxPath},
        gpsFormats);
    // Nothing has been read from the files yet, so a wrong number of paths is reported whatever
    // they hold.
    if (commandLine.action != CommandLine::Action::Convert) {
        return commandLine.error;
    }
    SettingsFileContents file;
    QString error;
    TextLogFile px;
    // The settings file is read first and the condition stops at the first failure, so its error
    // hides one from the PX log.
    if (!readSettingsFile(iniPath, file, error) ||
        !px.open(pxPath, QStringLiteral("PX log"), error)) {
        return shown(error);
    }
    // The PX log's head as the converter reads it, its directives given as they come.
    PxDirectives pxDirectives(pxPath);
    SkipLog skips(QStringLiteral("px.txt"));
    DelimitedLog pxLog(px.lines(), skips);
    // The callback fills pxDirectives while the header is read. Its settings() and otherNames()
    // are complete only after this call, so they are asked for further down.
    pxLog.readHeader([&pxDirectives](const CommentDirective &line) { pxDirectives.add(line); });
    ConversionOptions applied;
    // The layers run from the weakest to the strongest, and a later one overwrites. With 5 in the
    // file, 7 in the PX log and 00:00:09 on the command line, the offset ends at 9 s.
    for (const QList<SettingEntry> &layer :
         {file.settings, pxDirectives.settings(), commandLine.settings}) {
        // Each entry is applied even if a later layer replaces it, so a bad value stays an error:
        // "# bands=20" fails although --bands=3 follows.
        for (const SettingEntry &entry : layer) {
            if (QString takes; !applySetting(entry, applied, takes)) {
                return shown(badSettingMessage(entry, takes));
            }
        }
    }
    // Conflicts are looked for only when all layers are in. Checked earlier, range=0:10 with
    // scale=log in the file would fail before --range=1:10 could put it right.
    if (const std::optional<QString> conflict = settingsConflict(applied)) {
        return *conflict;
    }
    // The settings come first in the report, then the names that set nothing, those of the file
    // before those of the PX log.
    QStringList lines = describeSettings(applied);
    if (!file.otherNames.isEmpty()) {
        lines.append(notSettingsInFileLine(file.otherNames));
    }
    if (!pxDirectives.otherNames().isEmpty()) {
        lines.append(notSettingsInPxLogLine(pxDirectives.otherNames()));
    }
    return lines.join(QLatin1Char('\n'));
}

// One case of the command line tests. The outcome is either the report's lines or the exact error.
// everySettingHasGoodAndBadCases() reads the same cases and tells the two apart by the error's
// opening words.
struct OptionCase {
    const char *name;
    QStringList options;
    QString outcome;
};

// Each setting on the command line: what it reports when taken, its exact error when not.
std::vector<OptionCase> optionCases()
{
    std::vector<OptionCase> cases;
    const auto row = [&cases](const char *name, const QStringList &options,
                              const QString &outcome) {
        cases.push_back({name, options, outcome});
    };
    // Texts used by several rows are kept in one constant, so a change of wording is made once for
    // each setting.
    const QString offsetTakes =
        QStringLiteral("--time-offset takes seconds such as -3600 or 12.5, or [-]HH:MM:SS.");
    row("offset in decimal seconds", {"--time-offset=-3.5"}, "time offset -3.5 s (command line)");
    // The sign covers the whole time, so one hour back is -3600 s, and the report gives seconds
    // whichever form was typed.
    row("offset as HH:MM:SS", {"--time-offset=-01:00:00"}, "time offset -3600 s (command line)");
    row("offset of words", {"--time-offset=soon"}, offsetTakes);
    // Qt's number parsing accepts nan as a double, so having three parts that convert to numbers
    // is not enough for an offset.
    row("offset of nan seconds", {"--time-offset=-0:0:nan"}, offsetTakes);
    row("offset left empty", {"--time-offset="}, offsetTakes);

    const QString syncTakes =
        QStringLiteral("--time-sync takes PX_TIME@GPS_TIME, dates included, such as "
                       "2026-06-03T08:00:00@2026-06-03T06:00:04Z.");
    // A blank may stand between date and time in place of the T. The report repeats the point as
    // it was typed, without bringing it into one form.
    row("sync point", {"--time-sync=2026-06-03 08:00:00@2026-06-03T06:00:04Z"},
        "time sync 2026-06-03 08:00:00@2026-06-03T06:00:04Z (command line)");
    // For most settings the last value wins, but here both points are kept, in the order given.
    // The two points also differ in date style and in how the GPS time states its zone.
    row("sync points given again add up",
        {"--time-sync=2026-06-03T08:00:00@2026-06-03T08:00:04Z",
         "--time-sync=03.06.2026 13:00:00@2026-06-03T15:00:11+02:00"},
        "time sync 2026-06-03T08:00:00@2026-06-03T08:00:04Z, 03.06.2026 "
        "13:00:00@2026-06-03T15:00:11+02:00 (command line)");
    row("sync point without its GPS time", {"--time-sync=2026-06-03T08:00:00"}, syncTakes);
    // The second @ leaves more than two parts, and the value is refused instead of being split at
    // one of them.
    row("sync point of two @", {"--time-sync=2026-06-03T08:00:00@@2026-06-03T08:00:04Z"},
        syncTakes);
    row("sync point of words", {"--time-sync=now@later"}, syncTakes);
    // The point's two times are 4 s apart and the offset is 4, yet the pair is still refused: the
    // conflict lies in giving both settings, whatever their values.
    row("sync point with an offset",
        {"--time-sync=2026-06-03T08:00:00@2026-06-03T08:00:04Z", "--time-offset=4"},
        "time-sync (command line) and time-offset (command line) both set the PX clock: give one "
        "of them. A single time-sync point is an offset.");

    const QString gapTakes = QStringLiteral("--max-gap takes a number of seconds, 0 or more.");
    row("gap", {"--max-gap=600"}, "max gap 600 s (command line)");
    // Zero is the lowest gap allowed, and the next row shows that -1 is refused.
    row("gap of 0", {"--max-gap=0"}, "max gap 0 s (command line)");
    row("negative gap", {"--max-gap=-1"}, gapTakes);
    row("infinite gap", {"--max-gap=inf"}, gapTakes);
    // 1e10 seconds are about 317 years, while 30 years are about 9.5e8 seconds. The message names
    // only the lower bound.
    row("gap beyond 30 years", {"--max-gap=1e10"}, gapTakes);

    row("reach in decimals", {"--max-outside=12.5"}, "max outside 12.5 s (command line)");
    // 0x10 would be 16 in C notation, but only decimal numbers are taken.
    row("hexadecimal reach", {"--max-outside=0x10"},
        "--max-outside takes a number of seconds, 0 or more.");

    const QString zoneTakes = QStringLiteral(
        "--data-tz takes an offset such as +02:00, +0200, +02 or -05:30, UTC, or a zone name such "
        "as Europe/Zurich (not an abbreviation such as CEST, which stands for different zones in "
        "different places).");
    row("zone east", {"--data-tz=+02:00"}, "data zone +02:00 (command line)");
    row("zone west", {"--data-tz=-05:30"}, "data zone -05:30 (command line)");
    row("zone UTC", {"--data-tz=UTC"}, "data zone UTC (command line)");
    // A name that is no zone gets the same text as an abbreviation or an empty value, so the text
    // has to cover them all.
    row("zone by name", {"--data-tz=Mars"}, zoneTakes);
    // A named zone is reported by its name and not by an offset, because the offset of Zurich
    // changes between winter and summer.
    row("zone of the tz database", {"--data-tz=Europe/Zurich"},
        "data zone Europe/Zurich (command line)");
    // The report writes offsets in one form, so -3 comes back as -03:00.
    row("zone in hours of one digit", {"--data-tz=-3"}, "data zone -03:00 (command line)");
    row("zone abbreviation", {"--data-tz=CEST"}, zoneTakes);
    row("zone left empty", {"--data-tz="}, zoneTakes);

    const QString channelTakes = QStringLiteral("--channel takes the name of a column.");
    // The blank inside the name is part of it, and the quotes in the report show where the name
    // begins and ends.
    row("channel", {"--channel=dose rate"}, "channel \"dose rate\" (command line)");
    row("channel left empty", {"--channel="}, channelTakes);
    // Blanks alone count as no name, so the error is the one for an empty value.
    row("channel of blanks", {"--channel=  "}, channelTakes);

    const QString dateTakes = QStringLiteral("--date takes a day such as 2026-06-03.");
    row("date", {"--date=2026-06-03"}, "date 2026-06-03 (command line)");
    // 2024 is a leap year, so 29 February exists. The next row has the right form but names a day
    // that no year has.
    row("leap day", {"--date=2024-02-29"}, "date 2024-02-29 (command line)");
    row("day that does not exist", {"--date=2026-02-30"}, dateTakes);
    row("date without leading zeros", {"--date=2026-6-3"}, dateTakes);
    row("date in another order", {"--date=03.06.2026"}, dateTakes);

    const QString dateOrderTakes = QStringLiteral("--date-order takes dmy, mdy or ymd.");
    row("date order day first", {"--date-order=dmy"}, "date order dmy (command line)");
    // Capitals are accepted, but the report gives the word in lower case, as it does for scale,
    // palette and overview.
    row("date order month first, in capitals", {"--date-order=MDY"},
        "date order mdy (command line)");
    row("date order year first", {"--date-order=ymd"}, "date order ymd (command line)");
    row("date order as a locale", {"--date-order=de_DE"}, dateOrderTakes);

    const QString rangeTakes =
        QStringLiteral("--range takes two numbers MIN:MAX with MIN below MAX and at most "
                       "1.79e308 apart, such as 0:250.");
    row("range", {"--range=0:250"}, "range 0 to 250 (command line)");
    row("range below 0", {"--range=-10:-5.5"}, "range -10 to -5.5 (command line)");
    row("range upside down", {"--range=5:1"}, rangeTakes);
    // MIN must be strictly below MAX: 1:1 would leave a scale of no width.
    row("range of one value", {"--range=1:1"}, rangeTakes);
    row("range of nan", {"--range=nan:1"}, rangeTakes);
    row("range without MIN", {"--range=:5"}, rangeTakes);
    row("range with a dash", {"--range=0-250"}, rangeTakes);
    // Each end fits a double, but they are 3.4e308 apart, beyond the largest double of about
    // 1.8e308, so MAX minus MIN would overflow to infinity.
    row("range wider than a double holds", {"--range=-1.7e308:1.7e308"}, rangeTakes);

    const QString bandsTakes = QStringLiteral("--bands takes a whole number from 2 to 12.");
    // The two limits, 2 and 12, are both taken; the rows for 1 and 13 test the first value beyond
    // each.
    row("fewest bands", {"--bands=2"}, "bands 2 (command line)");
    row("most bands", {"--bands=12"}, "bands 12 (command line)");
    row("one band", {"--bands=1"}, bandsTakes);
    row("thirteen bands", {"--bands=13"}, bandsTakes);
    row("bands in decimals", {"--bands=4.5"}, bandsTakes);
    // Commas turn the value from a number of bands into a list of their edges. Five edges enclose
    // four bands.
    row("band edges", {"--bands=0,25,37,50,90"}, "bands edges 0, 25, 37, 50, 90 (command line)");
    row("two band edges, negative and in decimals", {"--bands=-0.5, 2.5"},
        "bands edges -0.5, 2.5 (command line)");
    // The message names the pair where the order breaks: 37 is followed by 25. The repeated edge
    // in the next row has a text of its own.
    row("band edges out of order", {"--bands=0,37,25,50"},
        "--bands takes edges in ascending order, but 25 comes after 37.");
    row("band edge repeated", {"--bands=0,25,25,50"},
        "--bands takes each edge once, but 25 is repeated.");
    row("band edge that is no number", {"--bands=0,low,50"},
        "--bands takes edges that are numbers, such as 0,25,37,50,90, but \"low\" is none.");
    // The comma at the end opens a third item that is empty, so the quotes in the message hold
    // nothing.
    row("band edges with one left empty", {"--bands=0,25,"},
        "--bands takes edges that are numbers, such as 0,25,37,50,90, but \"\" is none.");
    // Fourteen edges would make thirteen bands, one more than the limit of twelve that a plain
    // number of bands has too.
    row("band edges for more than twelve bands", {"--bands=0,1,2,3,4,5,6,7,8,9,10,11,12,13"},
        "--bands takes at most 13 edges, but 14 were given.");
    // Edges already fix both ends of the scale, so a range is refused even when, as here, it has
    // the same ends of 0 and 50.
    row("band edges and a range", {"--bands=0,25,50", "--range=0:50"},
        "bands (command line) gives the bands' edges and range (command line) their ends: give "
        "one of them.");
    row("band edges on a log scale", {"--bands=1,10,100", "--scale=log"},
        "bands (command line) gives the bands' edges, which stand as given, but scale=log "
        "(command line) asks for bands of equal ratio: give one of them.");
    // The later --bands=3 drops the edges given before it. Otherwise the range would conflict with
    // them, as it does in the row with edges and a range.
    row("a number of bands after edges", {"--bands=0,25,50", "--bands=3", "--range=0:50"},
        "range 0 to 50 (command line)\nbands 3 (command line)");

    row("unit", {"--unit=µSv/h"}, "unit µSv/h (command line)");
    row("unit left empty", {"--unit= "}, "--unit takes the unit's text, such as µSv/h.");
    // The level is reported as typed: 1.0 does not shrink to 1.
    row("alarm", {"--alarm=1.0"}, "alarm 1.0 (command line)");
    row("alarm below 0", {"--alarm=-5"}, "alarm -5 (command line)");
    row("alarm of words", {"--alarm=high"}, "--alarm takes a number such as 1.0.");

    row("log scale in capitals", {"--scale=LOG"}, "scale log (command line)");
    row("linear scale", {"--scale=linear"}, "scale linear (command line)");
    row("unknown scale", {"--scale=cubic"}, "--scale takes linear or log.");

    row("palette in any case", {"--palette=Magma"}, "palette magma (command line)");
    row("unknown palette", {"--palette=jet"},
        "--palette takes viridis, cividis, magma, plasma or inferno.");

    row("overview on in capitals", {"--overview=ON"}, "overview on (command line)");
    row("overview off", {"--overview=off"}, "overview off (command line)");
    // The blank before the word is dropped before the comparison.
    row("overview auto", {"--overview= auto"}, "overview auto (command line)");
    row("overview neither", {"--overview=yes"}, "--overview takes on, off or auto.");

    const QString alsoTakes =
        QStringLiteral("--also takes geojson, csv, both as geojson,csv, or none.");
    row("also GeoJSON", {"--also=geojson"}, "also writing geojson (command line)");
    // The report lists the formats in its own order, GeoJSON before CSV, however they were typed.
    row("also both, in any case and order, with blanks", {"--also= CSV , GeoJSON"},
        "also writing geojson,csv (command line)");
    row("also none", {"--also=none"}, "also writing none (command line)");
    row("also an unknown format", {"--also=shp"}, alsoTakes);
    // none is accepted only by itself; beside a format it would contradict it.
    row("also none beside a format", {"--also=none,csv"}, alsoTakes);
    row("also left empty", {"--also="}, alsoTakes);
    row("also with an empty item", {"--also=csv,"}, alsoTakes);

    // A name that is no setting is not reported as a bad option. It joins the three real paths,
    // which makes four.
    row("unknown option is a path", {"--fast"},
        "Expected three paths (KMZ, GPS log, PX log), got 4.");
    // The report follows the settings table and not the command line, so the offset given last is
    // printed first.
    row("settings in the table's order", {"--palette=plasma", "--bands=4", "--time-offset=1"},
        "time offset 1 s (command line)\nbands 4 (command line)\npalette plasma (command line)");
    // A logarithm has no value at 0, so a minimum of exactly 0 is refused, not only one below it.
    row("log scale over a range from 0", {"--scale=log", "--range=0:10"},
        "scale=log (command line) needs a range whose minimum is above 0, but range (command "
        "line) starts at 0.");
    row("log scale over a range above 0", {"--scale=log", "--range=0.5:10"},
        "range 0.5 to 10 (command line)\nscale log (command line)");

    // As --help shows them, "--name VALUE", and as the report prints values, to be copied back.
    row("offset as --time-offset SECONDS", {"--time-offset", "-7200"},
        "time offset -7200 s (command line)");
    // -05:30 starts with a dash but is still taken as the value of the option before it.
    row("zone and range in the space form", {"--data-tz", "-05:30", "--range", "0:250"},
        "data zone -05:30 (command line)\nrange 0 to 250 (command line)");
    row("space form beside the = form", {"--bands", "4", "--palette=magma"},
        "bands 4 (command line)\npalette magma (command line)");
    row("space form with a bad value", {"--bands", "40"},
        "--bands takes a whole number from 2 to 12.");
    // Its value would be the KMZ's path, leaving two.
    row("space form without its value", {"--bands"},
        "Expected three paths (KMZ, GPS log, PX log), got 2.");
    // U+2212 is the minus sign that typeset text uses. The escape takes exactly four hex digits,
    // so the 3 after it already belongs to the number. The report prints an ordinary hyphen.
    row("offset with a typographic minus", {QStringLiteral("--time-offset=\u22123.5")},
        "time offset -3.5 s (command line)");
    row("offset as HH:MM:SS with a typographic minus",
        {QStringLiteral("--time-offset=\u221201:00:00")}, "time offset -3600 s (command line)");
    row("zone west with a typographic minus", {QStringLiteral("--data-tz=\u221205:30")},
        "data zone -05:30 (command line)");
    // Both signs must be converted, not only the one at the start of the value.
    row("range with typographic minus signs", {QStringLiteral("--range=\u221210:\u22125.5")},
        "range -10 to -5.5 (command line)");
    return cases;
}

} // namespace

// The table tests of values and sources run the whole chain in settingsOutcome() and compare one
// text. The others go to a single step: optionsAmongPaths() looks at what parseCommandLine()
// returns, unknownNameIsNoSetting() calls applySetting() directly, and
// everySettingHasGoodAndBadCases() checks the case table itself.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void everySettingItsValues_data();
    void everySettingItsValues();
    void whereSettingsComeFrom_data();
    void whereSettingsComeFrom();
    void everySettingHasGoodAndBadCases();
    void unknownNameIsNoSetting();
    void optionsAmongPaths_data();
    void optionsAmongPaths();
};

void SettingsTest::everySettingItsValues_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("outcome");

    for (const OptionCase &row : optionCases()) {
        QTest::newRow(row.name) << row.options << row.outcome;
    }
}

void SettingsTest::everySettingItsValues()
{
    QFETCH(QStringList, options);
    QFETCH(QString, outcome);

    // The null settings file and the empty directives leave the command line as the only source,
    // which is why the outcomes that name a source all say "command line".
    QCOMPARE(settingsOutcome(QByteArray(), QByteArray(), options), outcome);
}

// The settings file and the PX log's directive lines, in their own words, and the three places
// together: a later place's value replaces an earlier one's, with its source.
void SettingsTest::whereSettingsComeFrom_data()
{
    QTest::addColumn<QByteArray>("ini"); // the settings file, none when null
    QTest::addColumn<QByteArray>("directives");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("settings file, its names in any case")
        << QByteArray("; mine\n[General]\nTIME-OFFSET = 5\nrange=\"0:250\"\n") << QByteArray()
        << QStringList{}
        << "time offset 5 s (PendrixToKMZ.ini line 3)\nrange 0 to 250 (PendrixToKMZ.ini line 4)";
    QTest::newRow("directives, their names in any case")
        << QByteArray() << QByteArray("# CHANNEL=dose\n#max-gap = 600\n") << QStringList{}
        << "max gap 600 s (PX log line 2)\nchannel \"dose\" (PX log line 1)";
    QTest::newRow("PX log over settings file")
        << QByteArray("time-offset=5\n") << QByteArray("# time-offset=-3.5\n") << QStringList{}
        << "time offset -3.5 s (PX log line 1)";
    // Places are merged setting by setting: the command line replaces the offset only, and the
    // number of bands from the settings file stays with its own source.
    QTest::newRow("command line over PX log and settings file")
        << QByteArray("time-offset=5\nbands=4\n") << QByteArray("# time-offset=7\n")
        << QStringList{"--time-offset=00:00:09"}
        << "time offset 9 s (command line)\nbands 4 (PendrixToKMZ.ini line 2)";
    // Each line adds a point; a place's points replace those of a place below it.
    QTest::newRow("sync points of the settings file, line by line")
        << QByteArray("time-sync=2026-06-03T08:00:00@2026-06-03T08:00:04Z\n"
                      "time-sync=2026-06-03T13:00:00@2026-06-03T13:00:11Z\n")
        << QByteArray() << QStringList{}
        << "time sync 2026-06-03T08:00:00@2026-06-03T08:00:04Z, "
           "2026-06-03T13:00:00@2026-06-03T13:00:11Z (PendrixToKMZ.ini line 2)";
    QTest::newRow("sync points of the PX log replace the file's")
        << QByteArray("time-sync=2026-06-03T08:00:00@2026-06-03T08:00:04Z\n")
        << QByteArray("# time-sync=2026-06-03T09:00:00@2026-06-03T09:00:01Z\n"
                      "# time-sync=2026-06-03T10:00:00@2026-06-03T10:00:02Z\n")
        << QStringList{}
        << "time sync 2026-06-03T09:00:00@2026-06-03T09:00:01Z, "
           "2026-06-03T10:00:00@2026-06-03T10:00:02Z (PX log line 2)";
    // The point is replaced twice, first by the PX log and then by the command line, so no trace
    // of the 08:00 and 09:00 points may remain.
    QTest::newRow("sync point of the command line replaces the PX log's")
        << QByteArray("time-sync=2026-06-03T08:00:00@2026-06-03T08:00:04Z\n")
        << QByteArray("# time-sync=2026-06-03T09:00:00@2026-06-03T09:00:01Z\n")
        << QStringList{"--time-sync=2026-06-03T11:00:00@2026-06-03T11:00:03Z"}
        << "time sync 2026-06-03T11:00:00@2026-06-03T11:00:03Z (command line)";
    // A stronger place replaces only the same setting. The file's offset therefore survives beside
    // the PX log's sync point, and the two conflict.
    QTest::newRow("sync point of the PX log against an offset of the file")
        << QByteArray("time-offset=3\n")
        << QByteArray("# time-sync=2026-06-03T09:00:00@2026-06-03T09:00:01Z\n") << QStringList{}
        << "time-sync (PX log line 1) and time-offset (PendrixToKMZ.ini line 1) both set the PX "
           "clock: give one of them. A single time-sync point is an offset.";
    // Serial repeats serial in other letters, so the name is listed once, as first written. tz
    // must not appear in the list. With no setting given, the report holds nothing but these two
    // lines.
    QTest::newRow("names that are no setting")
        << QByteArray("colour=red\n") << QByteArray("# serial=0042\n# tz=+02:00\n# Serial=7\n")
        << QStringList{}
        << "  Names in PendrixToKMZ.ini that are no setting, ignored: colour\n  Lines \"# "
           "name=value\" at the top of the PX log that set nothing, kept as comments: serial";
    QTest::newRow("bad value in the settings file")
        << QByteArray("; mine\n\nmax-outside=-1\n") << QByteArray() << QStringList{}
        << "Line 3 of the settings file <ini> sets max-outside to \"-1\", but max-outside takes "
           "a number of seconds, 0 or more. Correct the line or remove it.";
    // An equals sign with nothing after it is an empty value, which the channel refuses. The next
    // row has no equals sign at all and gets a different error.
    QTest::newRow("empty channel in the settings file")
        << QByteArray("channel=\n") << QByteArray() << QStringList{}
        << "Line 1 of the settings file <ini> sets channel to \"\", but channel takes the name of "
           "a column. Correct the line or remove it.";
    QTest::newRow("settings file line without a value")
        << QByteArray("palette magma\n") << QByteArray() << QStringList{}
        << "Line 1 of the settings file <ini> is not \"name=value\": palette magma";
    QTest::newRow("bad directive")
        << QByteArray() << QByteArray("\n# date=2026-13-01\n") << QStringList{}
        << "Line 2 of the PX log <px> sets date to \"2026-13-01\", but date takes a day such as "
           "2026-06-03. Correct the line or remove it.";
    QTest::newRow("bad directive, right option")
        << QByteArray() << QByteArray("# bands=20\n") << QStringList{"--bands=3"}
        << "Line 1 of the PX log <px> sets bands to \"20\", but bands takes a whole number from 2 "
           "to 12. Correct the line or remove it.";
    QTest::newRow("band edges, a unit and an alarm level from the settings file and the PX log")
        << QByteArray("bands=0,25,37,50,90\nunit=µg/m³\n") << QByteArray("# alarm=37\n")
        << QStringList{}
        << "bands edges 0, 25, 37, 50, 90 (PendrixToKMZ.ini line 1)\nunit µg/m³ "
           "(PendrixToKMZ.ini line 2)\nalarm 37 (PX log line 1)";
    // The message gives each setting its own source, so the user can see which of the two places
    // to change.
    QTest::newRow("band edges of the PX log against a range of the settings file")
        << QByteArray("range=0:100\n") << QByteArray("# bands=0,25,50\n") << QStringList{}
        << "bands (PX log line 1) gives the bands' edges and range (PendrixToKMZ.ini line 1) "
           "their ends: give one of them.";
    QTest::newRow("log scale and a range from 0, from two places")
        << QByteArray("range=-5:10\n") << QByteArray("# scale=log\n") << QStringList{}
        << "scale=log (PX log line 1) needs a range whose minimum is above 0, but range "
           "(PendrixToKMZ.ini line 1) starts at -5.";
    // The command line replaces the range from 0 before conflicts are checked, so the file's log
    // scale becomes usable.
    QTest::newRow("a range above 0 from the command line mends the conflict")
        << QByteArray("range=0:10\nscale=log\n") << QByteArray() << QStringList{"--range=1:10"}
        << "range 1 to 10 (command line)\nscale log (PendrixToKMZ.ini line 2)";
}

void SettingsTest::whereSettingsComeFrom()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, directives);
    QFETCH(QStringList, options);
    QFETCH(QString, outcome);

    QCOMPARE(settingsOutcome(ini, directives, options), outcome);
}

// A setting added to the settings table fails here until the cases above give it a value that
// is taken and one that is refused.
void SettingsTest::everySettingHasGoodAndBadCases()
{
    for (const QString &name : settingNames()) {
        // The equals sign belongs to the prefix: without it, --date would also match the rows of
        // --date-order.
        const QString option = QStringLiteral("--%1=").arg(name);
        bool taken = false;
        bool refused = false;
        for (const OptionCase &row : optionCases()) {
            // Rows with several options are left out because their outcome does not tell which
            // option it is about. A refusal is recognised by its opening, "--bands takes " for
            // instance; any other outcome counts as taken. The conditional picks one of the two
            // flags, and the assignment sets it.
            if (row.options.size() == 1 && row.options.constFirst().startsWith(option)) {
                (row.outcome.startsWith(QStringLiteral("--%1 takes ").arg(name)) ? refused
                                                                                 : taken) = true;
            }
        }
        QVERIFY2(taken && refused, qPrintable(name));
    }
}

// Callers pass only the table's names; another name sets nothing and has nothing to take.
void SettingsTest::unknownNameIsNoSetting()
{
    ConversionOptions options;
    // The text is filled beforehand so that the check below shows applySetting() clearing it, not
    // merely leaving it alone.
    QString takes = QStringLiteral("left from before");
    QVERIFY(!applySetting(
        {QStringLiteral("colour"), QStringLiteral("red"), {SettingSource::Kind::CommandLine}},
        options, takes));
    QVERIFY(takes.isEmpty());
    // No source may be recorded either, or the name would look like a setting that had been given.
    QVERIFY(options.sources.isEmpty());
}

// Options may stand anywhere; every other argument is a path, even one that looks like an option.
void SettingsTest::optionsAmongPaths_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("paths"); // KMZ, GPS log, PX log
    QTest::addColumn<QStringList>("settings");

    // The action travels through the table as an int, so its enum need not be made known to Qt's
    // meta-type system.
    const int convert = int(CommandLine::Action::Convert);
    QTest::newRow("options between and after the paths")
        << QStringList{"out.kmz", "--bands=4", "gps.txt", "px.txt", "--scale=log"} << convert
        << QStringList{"out.kmz", "gps.txt", "px.txt"} << QStringList{"bands=4", "scale=log"};
    // With exactly three arguments nothing is read as an option, so even --fast=1 reaches the PX
    // log's place unchanged.
    QTest::newRow("paths that look like options")
        << QStringList{"-", "--bands", "--fast=1"} << convert
        << QStringList{"-", "--bands", "--fast=1"} << QStringList{};
    // The value 40 is out of range and there is only one path, yet neither is reported, and the
    // settings come back empty.
    QTest::newRow("help wins over paths and settings")
        << QStringList{"a", "--bands=40", "--help"} << int(CommandLine::Action::ShowHelp)
        << QStringList{"", "", ""} << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << int(CommandLine::Action::ShowVersion)
                             << QStringList{"", "", ""} << QStringList{};
    // Five arguments leave room for an option's value, so --time-offset takes -7200 and three
    // paths remain.
    QTest::newRow("an option and its value as two arguments")
        << QStringList{"--time-offset", "-7200", "out.kmz", "gps.txt", "px.txt"} << convert
        << QStringList{"out.kmz", "gps.txt", "px.txt"} << QStringList{"time-offset=-7200"};
    QTest::newRow("two arguments after the paths")
        << QStringList{"out.kmz", "gps.txt", "px.txt", "--channel", "dose"} << convert
        << QStringList{"out.kmz", "gps.txt", "px.txt"} << QStringList{"channel=dose"};
    // The window's three fields are always the three paths, whatever they hold.
    QTest::newRow("three arguments are three paths, an option's name among them")
        << QStringList{"--channel", "gps.txt", "px.txt"} << convert
        << QStringList{"--channel", "gps.txt", "px.txt"} << QStringList{};
    // The parser passes on only the last value, so the list holds one entry for bands and not two
    // that override each other later.
    QTest::newRow("an option given twice: the last one")
        << QStringList{"--bands=4", "a", "b", "c", "--bands=5"} << convert
        << QStringList{"a", "b", "c"} << QStringList{"bands=5"};
}

void SettingsTest::optionsAmongPaths()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, settings);

    const CommandLine commandLine =
        parseCommandLine(QStringList{QStringLiteral("PendrixToKMZ.exe")} + arguments, gpsFormats);
    // Compared by hand so that a failure prints the parser's own error, which says more than two
    // differing numbers.
    QVERIFY2(int(commandLine.action) == action, qPrintable(commandLine.error));
    if (commandLine.action == CommandLine::Action::ShowHelp) {
        QVERIFY(commandLine.helpText.contains(QStringLiteral("The GPS log: %1.").arg(gpsFormats)));
    }
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE((QStringList{commandLine.paths.kmzPath, commandLine.paths.gpsPath,
                          commandLine.paths.pxPath}),
             paths);
    // The entries are put back together as name=value, without dashes, so both ways of writing an
    // option compare alike.
    QStringList given;
    for (const SettingEntry &entry : commandLine.settings) {
        given.append(entry.name + QLatin1Char('=') + entry.value);
    }
    // The whole list is compared, so an entry too many, one missing or a changed order fails as
    // well.
    QCOMPARE(given, settings);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
