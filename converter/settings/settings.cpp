// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings.h"

#include "numbertext.h"
#include "overviewgrid.h"
#include "report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The widest gap or reach in seconds: more than 30 years.
constexpr double mostSeconds = 1e9;

// A value copied from a text that sets numbers with a typographic minus (U+2212) means the
// same as one typed with "-".
QString withAsciiMinus(const QString &value)
{
    // QString::replace changes the string it is called on, so it works on a copy and the caller's
    // text stays as given.
    return QString(value).replace(QChar(0x2212), QLatin1Char('-'));
}

// Reads a number after trimming the text and turning a typographic minus into "-"; a text that
// parseDecimal refuses gives no value.
std::optional<double> decimal(const QString &text)
{
    // The bytes have a name because parseDecimal is handed only a pointer and a length into them,
    // so they must live until it returns.
    const QByteArray bytes = withAsciiMinus(text.trimmed()).toUtf8();
    return parseDecimal({bytes.constData(), std::size_t(bytes.size())});
}

// Turns seconds into whole milliseconds, so "12.5" gives 12500. Zero is accepted; a negative
// number, one above mostSeconds or a text that is no number gives no value.
std::optional<TimeMs> nonNegativeSeconds(const QString &text)
{
    const std::optional<double> seconds = decimal(text);
    if (!seconds || *seconds < 0 || *seconds > mostSeconds) {
        return std::nullopt;
    }
    // Rounds to the nearest millisecond rather than cutting off, so 0.0126 s becomes 13 ms. The
    // limit checked above keeps the product at or below 1e12, far inside the range of 64 bits.
    return TimeMs(std::llround(*seconds * 1000));
}

// Shows 12500 as "12.5 s" and -3600000 as "-3600 s": the 'g' format drops trailing zeros.
QString secondsText(TimeMs ms)
{
    // An ASCII minus, so that the value can be copied back into a setting.
    return QString::number(double(ms) / 1000, 'g', 15) + QStringLiteral(" s");
}

// Fifteen significant digits are what a double holds reliably, so 0.1 shows as "0.1" without the
// binary remainder that 17 digits would bring out.
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

// One row of the table in settings(). `apply` parses a text into the options and `shown` turns the
// stored value back into text. The last two functions are optional, and callers must test them
// before calling, since an empty std::function throws when called.
struct Setting {
    // The key for every lookup, compared exactly, and also the key under which applySetting
    // records the source in ConversionOptions::sources.
    QString name;
    QString valueName;
    QString help;
    // What a good value looks like, worded to follow "takes"; applySetting hands it back when a
    // value is refused.
    QString takes;
    // The words that describeSettings puts before the value.
    QString label;
    // False when the value is bad; then `options` is as it was.
    std::function<bool(const QString &, ConversionOptions &)> apply;
    // Called by describeSettings only for a setting with a recorded source, so the fallbacks for
    // unset values in these functions are not what a user normally sees.
    std::function<QString(const ConversionOptions &)> shown;
    // For a setting that may be given more than once: forgets the values of a layer below,
    // so that the points of one source replace another's rather than join them.
    std::function<void(ConversionOptions &)> forget = nullptr;
    // What is wrong with a bad value, where that says more than `takes`; empty when it does not.
    std::function<QString(const QString &)> whyNot = nullptr;
};

// "0,25,37,50,90": edges of bands, ascending, each a number. Empty when the text is none.
std::vector<double> edgeList(const QString &value, QString *whyNot = nullptr)
{
    // Empty parts are kept by the split, so "0,,50" has three parts and the middle one must pass
    // the number check like the others.
    const QStringList parts = value.split(QLatin1Char(','));
    std::vector<double> edges;
    // Stores the reason if the caller asked for one and returns an empty list. Empty can stand for
    // failure because a good list has at least two edges.
    const auto refuse = [whyNot](const QString &why) {
        if (whyNot != nullptr) {
            *whyNot = why;
        }
        return std::vector<double>();
    };
    // One band needs two edges. The reason is left empty here, which makes applySetting fall back
    // to the general text in `takes`.
    if (parts.size() < 2) {
        return refuse(QString());
    }
    // Each edge is compared only with the one before it, which is enough to make the whole list
    // strictly ascending.
    for (const QString &part : parts) {
        const std::optional<double> edge = decimal(part);
        if (!edge) {
            return refuse(QStringLiteral("edges that are numbers, such as 0,25,37,50,90, but "
                                         "\"%1\" is none")
                              .arg(part.trimmed()));
        }
        // Equality is tested apart from the order so that a repeated edge gets its own message; it
        // would make a band of no width.
        if (!edges.empty() && *edge == edges.back()) {
            return refuse(
                QStringLiteral("each edge once, but %1 is repeated").arg(numberText(*edge)));
        }
        if (!edges.empty() && *edge < edges.back()) {
            return refuse(QStringLiteral("edges in ascending order, but %1 comes after %2")
                              .arg(numberText(*edge), numberText(edges.back())));
        }
        edges.push_back(*edge);
    }
    // N edges bound N - 1 bands, so with a limit of 12 bands a list of 13 edges passes and one of
    // 14 is refused.
    if (int(edges.size()) - 1 > ColorScaleOptions::mostBands) {
        return refuse(QStringLiteral("at most %1 edges, but %2 were given")
                          .arg(ColorScaleOptions::mostBands + 1)
                          .arg(edges.size()));
    }
    // The list is ascending, so last minus first is its greatest width. Two finite edges can still
    // be too far apart: from -1e308 to 1e308 the difference overflows to infinity.
    if (!std::isfinite(edges.back() - edges.front())) {
        return refuse(QStringLiteral("edges at most 1.79e308 apart"));
    }
    return edges;
}

// "PX_TIME@GPS_TIME": the PX time in some form a PX log writes (its own rules read it later),
// the GPS time one of UTC unless it carries a zone.
bool isSyncPoint(const QString &value)
{
    // Exactly one "@" is required: with none there is one side, with two there are three, and both
    // are refused before sides[1] is read.
    const QStringList sides = value.trimmed().split(QLatin1Char('@'));
    if (sides.size() != 2) {
        return false;
    }
    LocalTimes utc(DataZone::utc());
    // The log's own date order is not known here, so a fixed one stands in for it. Only whether
    // the PX time parses counts; the time it gives is discarded.
    const TimestampRules anyOrder{DateOrder::DayFirst, std::nullopt};
    // Both sides must parse. The results are not kept, because the setting stores the text and the
    // PX side is read again by the log's rules.
    return parseTimestamp(sides[0].trimmed().toUtf8(), anyOrder, utc).has_value() &&
           parseTimestamp(sides[1].trimmed().toUtf8(), 0).has_value();
}

// The single table behind all the functions below. A row's values are matched to the fields of
// Setting by position, so a new field or row must keep that order. The order of the rows is also
// the order of settingNames() and of the lines from describeSettings().
const std::vector<Setting> &settings()
{
    // Built on the first call and constant from then on, so pointers to its rows, as settingNamed
    // returns them, stay valid.
    static const std::vector<Setting> table = {
        {QStringLiteral("time-offset"), QStringLiteral("SECONDS"),
         QStringLiteral("Add SECONDS (signed, decimals allowed, or [-]HH:MM:SS) to every PX "
                        "time."),
         QStringLiteral("seconds such as -3600 or 12.5, or [-]HH:MM:SS"),
         QStringLiteral("time offset"),
         [](const QString &value, ConversionOptions &options) {
             const std::optional<TimeMs> offset = parseDuration(withAsciiMinus(value).toUtf8());
             // On a bad value the old offset is assigned to itself, which keeps the rule that a
             // refused value leaves the options as they were. Several rows below use the same
             // form.
             options.timeOffset = offset.value_or(options.timeOffset);
             return offset.has_value();
         },
         [](const ConversionOptions &options) {
             return secondsText(options.timeOffset);
         }},
        {QStringLiteral("time-sync"), QStringLiteral("PX_TIME@GPS_TIME"),
         QStringLiteral("The PX clock showed PX_TIME (read as the PX log's times are) when GPS "
                        "time was GPS_TIME (UTC unless it carries a zone). Given again, it adds "
                        "a point: one point shifts every PX time, two or more correct a "
                        "drifting clock between them. In the settings file and the PX log each "
                        "line adds a point; the command line's points replace the PX log's, "
                        "which replace the file's. Not with time-offset."),
         QStringLiteral("PX_TIME@GPS_TIME, dates included, such as "
                        "2026-06-03T08:00:00@2026-06-03T06:00:04Z"),
         QStringLiteral("time sync"),
         [](const QString &value, ConversionOptions &options) {
             // Checked before the append, so a bad point never gets into the list.
             if (!isSyncPoint(value)) {
                 return false;
             }
             // Appends, so that points of one source add up. Points of another source have by then
             // been removed by applySetting through the function below.
             options.timeSync.append(value.trimmed());
             return true;
         },
         [](const ConversionOptions &options) {
             return options.timeSync.join(QStringLiteral(", "));
         },
         [](ConversionOptions &options) {
             // Having this function is also what marks the setting as repeatable for
             // settingRepeats.
             options.timeSync.clear();
         }},
        {QStringLiteral("max-gap"), QStringLiteral("SECONDS"),
         QStringLiteral("Widest gap between two fixes that readings are placed across, and "
                        "where the track is broken (default 120)."),
         QStringLiteral("a number of seconds, 0 or more"), QStringLiteral("max gap"),
         [](const QString &value, ConversionOptions &options) {
             // A gap of 0 is a valid value and is stored as such; only a refused text keeps the
             // earlier gap.
             const std::optional<TimeMs> gap = nonNegativeSeconds(value);
             options.limits.maxGap = gap.value_or(options.limits.maxGap);
             return gap.has_value();
         },
         [](const ConversionOptions &options) {
             return secondsText(options.limits.maxGap);
         }},
        {QStringLiteral("max-outside"), QStringLiteral("SECONDS"),
         QStringLiteral("How far before the first or after the last fix a reading still takes "
                        "that fix (default 10)."),
         QStringLiteral("a number of seconds, 0 or more"), QStringLiteral("max outside"),
         [](const QString &value, ConversionOptions &options) {
             const std::optional<TimeMs> reach = nonNegativeSeconds(value);
             options.limits.maxOutside = reach.value_or(options.limits.maxOutside);
             return reach.has_value();
         },
         [](const ConversionOptions &options) {
             return secondsText(options.limits.maxOutside);
         }},
        {QStringLiteral("data-tz"), QStringLiteral("ZONE"),
         QStringLiteral("Time zone of log times that carry none (default UTC): +HH:MM, +HHMM, "
                        "+HH, UTC or a zone name such as Europe/Zurich, whose summer time is "
                        "applied to each time. On the command line it wins over a log's own "
                        "\"# tz=\" line; elsewhere that line wins."),
         zoneFormsText(), QStringLiteral("data zone"),
         [](const QString &value, ConversionOptions &options) {
             std::optional<DataZone> zone = DataZone::parse(withAsciiMinus(value).toUtf8());
             if (!zone) {
                 return false;
             }
             // Stored only after the parse succeeded, so an unknown zone does not wipe one set by
             // an earlier source.
             options.dataZone = std::move(zone);
             return true;
         },
         [](const ConversionOptions &options) {
             return options.dataZone.value_or(DataZone::utc()).text();
         }},
        {QStringLiteral("channel"), QStringLiteral("NAME"),
         QStringLiteral("The PX column that colours the readings, in any case (default: the "
                        "first numeric one)."),
         QStringLiteral("the name of a column"), QStringLiteral("channel"),
         [](const QString &value, ConversionOptions &options) {
             // An empty channel means that none was chosen, so a blank value is refused rather
             // than taken as a choice. Whether the log has such a column cannot be checked here,
             // where no log is at hand.
             if (value.trimmed().isEmpty()) {
                 return false;
             }
             options.channel = value.trimmed();
             return true;
         },
         [](const ConversionOptions &options) {
             // The quotes show where a column name with spaces in it begins and ends.
             return QLatin1Char('"') + options.channel + QLatin1Char('"');
         }},
        {QStringLiteral("date"), QStringLiteral("YYYY-MM-DD"),
         QStringLiteral("The day of an NMEA log that carries no date, and of PX times of day "
                        "alone."),
         QStringLiteral("a day such as 2026-06-03"), QStringLiteral("date"),
         [](const QString &value, ConversionOptions &options) {
             const QStringList parts = value.trimmed().split(QLatin1Char('-'));
             // Demands an exact count of ASCII digits, because toInt alone would also take a sign:
             // "+6" is two characters long and converts to 6. So "2026-6-3" is refused as well.
             const auto digits = [](const QString &part, int size) {
                 return part.size() == size && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
             };
             // The order of the tests matters: the count of parts makes the indexing valid, the
             // digit tests make toInt reliable, and only then does isValidDate judge the day
             // within its month.
             if (parts.size() != 3 || !digits(parts[0], 4) || !digits(parts[1], 2) ||
                 !digits(parts[2], 2) ||
                 !isValidDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())) {
                 return false;
             }
             options.gpsDay = daysFromCivil(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
             return true;
         },
         [](const ConversionOptions &options) {
             // The stored day is a count of days, so 86400000 ms a day gives its midnight; the
             // first ten characters of the ISO text are YYYY-MM-DD.
             return formatIsoUtc(options.gpsDay.value_or(0) * 86400000).left(10);
         }},
        {QStringLiteral("date-order"), QStringLiteral("dmy|mdy|ymd"),
         QStringLiteral("The order of day, month and year in PX dates with \"/\" or \"-\" "
                        "that could be read either way, such as 03/06/2026 (default: what the "
                        "log's own dates show)."),
         QStringLiteral("dmy, mdy or ymd"), QStringLiteral("date order"),
         [](const QString &value, ConversionOptions &options) {
             // Folded to lower case, so "DMY" and " dmy " mean the same as "dmy".
             const QString name = value.trimmed().toLower();
             if (name == QLatin1String("dmy")) {
                 options.dateOrder = DateOrder::DayFirst;
             } else if (name == QLatin1String("mdy")) {
                 options.dateOrder = DateOrder::MonthFirst;
             } else if (name == QLatin1String("ymd")) {
                 options.dateOrder = DateOrder::YearFirst;
             } else {
                 return false;
             }
             return true;
         },
         [](const ConversionOptions &options) {
             // There is no default label, so that a compiler can warn when a new DateOrder is not
             // handled here. Unknown falls through to the empty text below.
             switch (options.dateOrder) {
             case DateOrder::DayFirst:
                 return QStringLiteral("dmy");
             case DateOrder::MonthFirst:
                 return QStringLiteral("mdy");
             case DateOrder::YearFirst:
                 return QStringLiteral("ymd");
             case DateOrder::Unknown:
                 break;
             }
             return QString();
         }},
        {QStringLiteral("range"), QStringLiteral("MIN:MAX"),
         QStringLiteral("Fixes the colour scale from MIN to MAX, so that surveys compare; "
                        "readings outside take the first or last band (default: the readings' "
                        "own range)."),
         QStringLiteral("two numbers MIN:MAX with MIN below MAX and at most 1.79e308 apart, "
                        "such as 0:250"),
         QStringLiteral("range"),
         [](const QString &value, ConversionOptions &options) {
             // The first ":" after the first character, so that MIN may be negative.
             const int colon = int(value.indexOf(QLatin1Char(':'), 1));
             // indexOf gives -1 when there is no colon, and then both numbers stay unset and the
             // value is refused. For "-5:10" the colon is at 2, so this takes "-5" and the next
             // line "10".
             const std::optional<double> low =
                 colon > 0 ? decimal(value.left(colon)) : std::nullopt;
             const std::optional<double> high =
                 colon > 0 ? decimal(value.mid(colon + 1)) : std::nullopt;
             // A width that no double holds would leave the bands without edges.
             if (!low || !high || !(*low < *high) || !std::isfinite(*high - *low)) {
                 // Also reached when MIN equals MAX, which would leave the scale no width. Nothing
                 // has been stored yet, so an earlier range stays.
                 return false;
             }
             options.colors.range = std::pair{*low, *high};
             return true;
         },
         [](const ConversionOptions &options) {
             const auto [low, high] = options.colors.range.value_or(std::pair{0.0, 0.0});
             return numberText(low) + QStringLiteral(" to ") + numberText(high);
         }},
        {QStringLiteral("bands"), QStringLiteral("N|EDGES"),
         QStringLiteral("Number of colour bands, 2 to 12 (default 9), or the bands' edges in "
                        "ascending order, such as 0,25,37,50,90 for four bands from a standard "
                        "(readings outside take the first or last band; not with range or "
                        "scale=log)."),
         QStringLiteral("a whole number from 2 to 12"), QStringLiteral("bands"),
         [](const QString &value, ConversionOptions &options) {
             // A comma decides which form the value has: "0,25,37" is a list of edges, "9" a
             // number of bands.
             if (value.contains(QLatin1Char(','))) {
                 std::vector<double> edges = edgeList(value);
                 if (edges.empty()) {
                     return false;
                 }
                 // The number of bands is left alone; `shown` below gives the edges precedence
                 // whenever there are any.
                 options.colors.edges = std::move(edges);
                 return true;
             }
             bool ok = false;
             // toInt must use up the whole text, so "9.5" clears `ok` and is refused instead of
             // becoming 9.
             const int bands = value.trimmed().toInt(&ok);
             if (!ok || bands < ColorScaleOptions::fewestBands ||
                 bands > ColorScaleOptions::mostBands) {
                 return false;
             }
             options.colors.bands = bands;
             // A number replaces edges from an earlier source. Without this, edges from the
             // settings file would outlast a "bands=5" on the command line, and settingsConflict
             // would still see them.
             options.colors.edges.clear();
             return true;
         },
         [](const ConversionOptions &options) {
             if (options.colors.edges.empty()) {
                 return QString::number(options.colors.bands);
             }
             QStringList edges;
             for (const double edge : options.colors.edges) {
                 edges.append(numberText(edge));
             }
             return QStringLiteral("edges ") + edges.join(QStringLiteral(", "));
         },
         nullptr,
         [](const QString &value) {
             // Only a list of edges can have a reason of its own, found by running edgeList again
             // for its message alone. For a bad number the reason stays empty and `takes` is used.
             QString why;
             if (value.contains(QLatin1Char(','))) {
                 edgeList(value, &why);
             }
             return why;
         }},
        {QStringLiteral("scale"), QStringLiteral("linear|log"),
         QStringLiteral("Bands of equal width (linear, the default) or of equal ratio (log, for "
                        "readings that span orders of magnitude; readings of 0 or less are then "
                        "grey)."),
         QStringLiteral("linear or log"), QStringLiteral("scale"),
         [](const QString &value, ConversionOptions &options) {
             const QString name = value.trimmed().toLower();
             // Both names are checked first, so the choice below can treat whatever is not "log"
             // as linear.
             if (name != QLatin1String("linear") && name != QLatin1String("log")) {
                 return false;
             }
             options.colors.scale =
                 name == QLatin1String("log") ? ColorScale::Log : ColorScale::Linear;
             return true;
         },
         [](const ConversionOptions &options) {
             return options.colors.scale == ColorScale::Log ? QStringLiteral("log")
                                                            : QStringLiteral("linear");
         }},
        {QStringLiteral("palette"), QStringLiteral("NAME"),
         QStringLiteral("Colours of the bands: viridis (the default), cividis, magma, plasma or "
                        "inferno."),
         QStringLiteral("viridis, cividis, magma, plasma or inferno"), QStringLiteral("palette"),
         [](const QString &value, ConversionOptions &options) {
             const std::optional<Palette> palette = paletteNamed(value);
             options.colors.palette = palette.value_or(options.colors.palette);
             return palette.has_value();
         },
         [](const ConversionOptions &options) {
             return paletteName(options.colors.palette);
         }},
        {QStringLiteral("unit"), QStringLiteral("TEXT"),
         QStringLiteral("The unit of the colour channel, such as µSv/h, shown in the legend, "
                        "the readings' names, the summary and the report (default: the one in "
                        "brackets in the column's name, as in \"dose_rate [µSv/h]\")."),
         QStringLiteral("the unit's text, such as µSv/h"), QStringLiteral("unit"),
         [](const QString &value, ConversionOptions &options) {
             // An empty unit stands for the one in the column's name, so a blank value cannot be
             // accepted as a unit.
             if (value.trimmed().isEmpty()) {
                 return false;
             }
             options.unit = value.trimmed();
             return true;
         },
         [](const ConversionOptions &options) {
             return options.unit;
         }},
        {QStringLiteral("alarm"), QStringLiteral("VALUE"),
         QStringLiteral("An alarm level of the colour channel: the readings at or above it go "
                        "into a folder of their own and are drawn larger, and the summary "
                        "counts them and the time above it."),
         QStringLiteral("a number such as 1.0"), QStringLiteral("alarm"),
         [](const QString &value, ConversionOptions &options) {
             const std::optional<double> level = decimal(value);
             if (!level) {
                 return false;
             }
             // The number and its text are set together and must stay in step: one is the level,
             // the other what is shown for it.
             options.alarm = level;
             // Keeps the level as typed, so that "1.0" is not shortened to "1"; only a typographic
             // minus is changed to "-".
             options.alarmText = value.trimmed().replace(QChar(0x2212), QLatin1Char('-'));
             return true;
         },
         [](const ConversionOptions &options) {
             return options.alarmText;
         }},
        {QStringLiteral("overview"), QStringLiteral("on|off|auto"),
         QStringLiteral("A folder Overview of grid cells, each coloured by its highest reading, "
                        "that Google Earth shows from afar and swaps for the readings close up: "
                        "on, off or auto (the default: on from %1 placed readings).")
             .arg(groupedNumber(overviewFromReadings)),
         QStringLiteral("on, off or auto"), QStringLiteral("overview"),
         [](const QString &value, ConversionOptions &options) {
             const QString name = value.trimmed().toLower();
             if (name == QLatin1String("on")) {
                 options.overview = OverviewChoice::On;
             } else if (name == QLatin1String("off")) {
                 options.overview = OverviewChoice::Off;
             } else if (name == QLatin1String("auto")) {
                 options.overview = OverviewChoice::Auto;
             } else {
                 return false;
             }
             return true;
         },
         [](const ConversionOptions &options) {
             // Auto leaves the switch and shares the return below, which also gives the function a
             // result on every path.
             switch (options.overview) {
             case OverviewChoice::On:
                 return QStringLiteral("on");
             case OverviewChoice::Off:
                 return QStringLiteral("off");
             case OverviewChoice::Auto:
                 break;
             }
             return QStringLiteral("auto");
         }},
        {QStringLiteral("also"), QStringLiteral("geojson,csv"),
         QStringLiteral("Files to write beside the KMZ, under its name: geojson (NAME.geojson "
                        "and its QGIS style NAME.qml), csv (NAME.csv, with NAME.csvt and "
                        "NAME.prj for GDAL), both as geojson,csv, or none (the default)."),
         QStringLiteral("geojson, csv, both as geojson,csv, or none"),
         QStringLiteral("also writing"),
         [](const QString &value, ConversionOptions &options) {
             // Starts from nothing chosen, so a new value replaces the earlier one instead of
             // adding to it: "csv" after "geojson" leaves only csv. It also keeps the options
             // untouched until every word has passed.
             OtherOutputs also;
             const QStringList words = value.split(QLatin1Char(','));
             for (const QString &word : words) {
                 const QString name = word.trimmed().toLower();
                 if (name == QLatin1String("geojson")) {
                     also.geoJson = true;
                 } else if (name == QLatin1String("csv")) {
                     also.csv = true;
                 } else if (name != QLatin1String("none") || words.size() > 1) {
                     // Reached by an unknown or empty word, and by "none" beside another word:
                     // "none" is accepted alone, while "none,csv" contradicts itself.
                     return false;
                 }
             }
             options.also = also;
             return true;
         },
         [](const ConversionOptions &options) {
             // Built in a fixed order, so "csv,geojson" is shown as "geojson,csv"; a word given
             // twice shows once.
             QStringList names;
             if (options.also.geoJson) {
                 names.append(QStringLiteral("geojson"));
             }
             if (options.also.csv) {
                 names.append(QStringLiteral("csv"));
             }
             return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(','));
         }},
    };
    return table;
}

// Finds a row by its exact name, case included, so names must arrive in lower case, as
// PxDirectives::add makes them. Gives null for an unknown name, which every caller tests.
const Setting *settingNamed(const QString &name)
{
    for (const Setting &setting : settings()) {
        if (setting.name == name) {
            return &setting;
        }
    }
    return nullptr;
}

} // namespace

const QStringList &settingNames()
{
    // The lambda runs once, on the first call, and the list is then shared. Taking the names from
    // the table means that a new row is known to PxDirectives without a second list to maintain.
    static const QStringList names = [] {
        QStringList list;
        for (const Setting &setting : settings()) {
            list.append(setting.name);
        }
        return list;
    }();
    return names;
}

// An unknown name gives an empty text rather than an error, as in settingHelp.
QString settingValueName(const QString &name)
{
    const Setting *setting = settingNamed(name);
    return setting != nullptr ? setting->valueName : QString();
}

// A setting repeats exactly when its row has a `forget` function; there is no separate flag to
// keep in step.
bool settingRepeats(const QString &name)
{
    const Setting *setting = settingNamed(name);
    return setting != nullptr && setting->forget != nullptr;
}

QString settingHelp(const QString &name)
{
    const Setting *setting = settingNamed(name);
    return setting != nullptr ? setting->help : QString();
}

// Applies one entry over what the options hold already, so the last good entry wins and callers
// must go from the weakest source to the strongest. On failure the options are as before and
// `takes` says what was expected; on success `takes` is not touched.
bool applySetting(const SettingEntry &entry, ConversionOptions &options, QString &takes)
{
    const Setting *setting = settingNamed(entry.name);
    if (setting == nullptr) {
        // An empty text tells an unknown name apart from a bad value, for which a row's own text
        // is given.
        takes.clear();
        return false;
    }
    // The source recorded by the last successful call tells which layer the present value is from;
    // a setting with no record has nothing to replace.
    const auto before = options.sources.constFind(entry.name);
    // Only the kind is compared, not the line. With points A and B from the settings file, a point
    // C from the PX log clears both; D from the same log has the same kind and joins C.
    const bool otherLayer =
        before != options.sources.constEnd() && before->kind != entry.source.kind;
    ConversionOptions kept;
    if (setting->forget && otherLayer) {
        // The values below have to go before `apply` adds the new one, when it is not yet known
        // whether that one is good, so all the options are copied first. Other settings are spared
        // the copy.
        kept = options;
        setting->forget(options);
    }
    if (!setting->apply(entry.value, options)) {
        // Must be the same condition as above: `kept` is filled only then, and otherwise restoring
        // it would reset every option to its default.
        if (setting->forget && otherLayer) {
            options = kept;
        }
        // The row's own reason goes first when it has one, such as a repeated edge in "0,25,25";
        // otherwise the general text serves.
        const QString why = setting->whyNot ? setting->whyNot(entry.value) : QString();
        takes = why.isEmpty() ? setting->takes : why;
        return false;
    }
    // Recorded only after success, so a refused entry never appears as a source. A repeated
    // setting keeps just its latest entry here, whose kind the next call compares.
    options.sources.insert(entry.name, entry.source);
    return true;
}

// Finds settings that are good one by one but not together. It has to run after all sources have
// been applied, since a later one may still change either side, and it reports the first conflict
// it meets.
std::optional<QString> settingsConflict(const ConversionOptions &options)
{
    // The offset is looked up by its source and not by its value: a given offset of 0 equals the
    // default but still conflicts with sync points.
    if (!options.timeSync.isEmpty() && options.sources.contains(QStringLiteral("time-offset"))) {
        return QStringLiteral("time-sync (%1) and time-offset (%2) both set the PX clock: give "
                              "one of them. A single time-sync point is an offset.")
            .arg(sourceText(options.sources, QStringLiteral("time-sync")),
                 sourceText(options.sources, QStringLiteral("time-offset")));
    }
    // A logarithm needs numbers above 0. MIN is below MAX, so testing MIN is enough: 0:250 is
    // refused and 0.1:250 passes.
    if (options.colors.scale == ColorScale::Log && options.colors.range &&
        !(options.colors.range->first > 0)) {
        return QStringLiteral("scale=log (%1) needs a range whose minimum is above 0, but range "
                              "(%2) starts at %3.")
            .arg(sourceText(options.sources, QStringLiteral("scale")),
                 sourceText(options.sources, QStringLiteral("range")),
                 numberText(options.colors.range->first));
    }
    // Tests for edges and not for the setting's name, because a plain number of bands goes well
    // with a range.
    if (!options.colors.edges.empty() && options.colors.range) {
        return QStringLiteral("bands (%1) gives the bands' edges and range (%2) their ends: give "
                              "one of them.")
            .arg(sourceText(options.sources, QStringLiteral("bands")),
                 sourceText(options.sources, QStringLiteral("range")));
    }
    // Given edges need not have equal ratios, so they cannot be combined with a log scale; a
    // number of bands can.
    if (!options.colors.edges.empty() && options.colors.scale == ColorScale::Log) {
        return QStringLiteral("bands (%1) gives the bands' edges, which stand as given, but "
                              "scale=log (%2) asks for bands of equal ratio: give one of them.")
            .arg(sourceText(options.sources, QStringLiteral("bands")),
                 sourceText(options.sources, QStringLiteral("scale")));
    }
    return std::nullopt;
}

// Gives one line for each setting that has a source, in the table's order and not the order given.
// The source decides, not the value, so a "max-gap=120" that repeats the default is listed too,
// starting "max gap 120 s".
QStringList describeSettings(const ConversionOptions &options)
{
    QStringList lines;
    for (const Setting &setting : settings()) {
        const auto source = options.sources.constFind(setting.name);
        if (source != options.sources.constEnd()) {
            lines.append(QStringLiteral("%1 %2 (%3)")
                             .arg(setting.label, setting.shown(options), sourceText(*source)));
        }
    }
    return lines;
}
