/*
 * Sorts the command line into options and paths, reads the options with Qt's parser and checks
 * each value before storing it. parseCommandLine returns one CommandLine, whose action stays Fail
 * until help, version or a complete conversion is recognised, so an early return needs only to set
 * the error text. isOption decides what Qt gets to see as an option, and nonNegativeSeconds turns
 * the two time limits into milliseconds. Help and version are answered before the paths are
 * counted, so they work without any.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <cmath>

namespace {

// One of the converter's own options, written "--name" for a flag or "--name=value".
bool isOption(const QString &argument, const QList<QCommandLineOption> &options)
{
    // An option that takes a value matches only with its "=", so "--channel" alone counts as a
    // path, and so does "--help=1", because a flag must match exactly.
    for (const QCommandLineOption &option : options) {
        const QString name = QStringLiteral("--") + option.names().constFirst();
        const bool takesValue = !option.valueName().isEmpty();
        if (takesValue ? argument.startsWith(name + QLatin1Char('=')) : argument == name) {
            return true;
        }
    }
    return false;
}

// Gives milliseconds, so "12.5" becomes 12500, and nothing when the text is not a number from 0 to
// 1e9. Infinity and NaN parse as numbers in Qt, and NaN passes both range comparisons, so isfinite
// has to refuse it.
std::optional<TimeMs> nonNegativeSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9) {
        return std::nullopt;
    }
    return TimeMs(std::llround(seconds * 1000));
}

} // namespace

// Once the arguments are sorted, the order of the checks decides which answer wins: help before
// version, version before the path count, and the path count before the values of the options.
// When a value is refused, `options` may already be partly filled, so it counts only when the
// action is Convert.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns a GPS log and a PX log into a KMZ file for map viewers."));
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version."));
    const QCommandLineOption timeOffset(
        QStringLiteral("time-offset"),
        QStringLiteral("Add SECONDS (signed, decimals allowed, or [-]HH:MM:SS) to every PX time."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption maxGap(
        QStringLiteral("max-gap"),
        QStringLiteral("Widest gap between two fixes that readings are placed across, and where "
                       "the track is broken (default 120)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption maxOutside(
        QStringLiteral("max-outside"),
        QStringLiteral("How far before the first or after the last fix a reading still takes "
                       "that fix (default 10)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption dataZone(
        QStringLiteral("data-tz"),
        QStringLiteral("Time zone of log times that carry none (default UTC, or the PX log's "
                       "\"# tz=\" line)."),
        QStringLiteral("+HH:MM"));
    const QCommandLineOption channel(
        QStringLiteral("channel"),
        QStringLiteral("The PX column that colours the readings (default: the first numeric one)."),
        QStringLiteral("NAME"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("The day of an NMEA log that carries no date."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QList<QCommandLineOption> ownOptions{timeOffset, maxGap, maxOutside, dataZone,
                                               channel,    date,   help,       version};
    parser.addOptions(ownOptions);
    parser.addPositionalArgument(QStringLiteral("KMZ"), QStringLiteral("The KMZ file to write."));
    parser.addPositionalArgument(
        QStringLiteral("GPS_LOG"),
        QStringLiteral("The GPS log: NMEA 0183, GPX, TCX, KML, KMZ, FIT, u-blox "
                       "UBX (alone or with NMEA) or a table."));
    parser.addPositionalArgument(QStringLiteral("PX_LOG"),
                                 QStringLiteral("The PX log of readings."));

    // Options first, then "--" so that every other argument stays a path.
    QStringList ordered{arguments.value(0)};
    // With "prog -a.kmz --channel=x b c", `ordered` becomes "prog --channel=x -- -a.kmz b c": the
    // paths keep their own order, which gives them their meaning below. A "--" typed by the user
    // lands among the paths too.
    QStringList paths;
    for (const QString &argument : arguments.mid(1)) {
        (isOption(argument, ownOptions) ? ordered : paths).append(argument);
    }
    ordered.append(QStringLiteral("--"));
    ordered.append(paths);

    CommandLine result;
    // Filled before anything can fail, so every result carries the help text.
    result.helpText = parser.helpText();
    // parse() only records what went wrong, where process() would print a message and end the
    // program itself.
    if (!parser.parse(ordered)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3) {
        result.error = QStringLiteral("Expected three paths (KMZ, GPS log, PX log), got %1.")
                           .arg(positional.size());
        return result;
    }
    ConversionOptions &options = result.options;
    options.kmzPath = positional[0];
    options.gpsPath = positional[1];
    options.pxPath = positional[2];

    if (parser.isSet(timeOffset)) {
        const std::optional<TimeMs> offset = parseDuration(parser.value(timeOffset).toUtf8());
        if (!offset) {
            result.error = QStringLiteral("--time-offset takes seconds such as -3600 or 12.5, or "
                                          "[-]HH:MM:SS.");
            return result;
        }
        options.timeOffset = *offset;
    }
    // Both limits follow the same rule, so each option is paired with the field it fills. A limit
    // that is not given keeps the default it has in ConversionOptions.
    for (const auto &[option, target] : {std::pair{&maxGap, &options.limits.maxGap},
                                         std::pair{&maxOutside, &options.limits.maxOutside}}) {
        if (parser.isSet(*option)) {
            const std::optional<TimeMs> value = nonNegativeSeconds(parser.value(*option));
            if (!value) {
                result.error = QStringLiteral("--%1 takes a number of seconds, 0 or more.")
                                   .arg(option->names().first());
                return result;
            }
            *target = *value;
        }
    }
    if (parser.isSet(dataZone)) {
        options.dataZoneMinutes = parseZoneOffset(parser.value(dataZone).toUtf8());
        if (!options.dataZoneMinutes) {
            result.error = QStringLiteral("--data-tz takes a zone such as +02:00, -05:30 or UTC.");
            return result;
        }
    }
    options.channel = parser.value(channel);
    if (parser.isSet(date)) {
        // value() gives an empty part where one is missing, and an empty part does not convert to
        // a number, so "2026-06" is refused without reading past the list. The size check refuses
        // extra parts, as in "2026-06-03-1".
        const QList<QByteArray> parts = parser.value(date).toUtf8().split('-');
        bool okYear = false;
        bool okMonth = false;
        bool okDay = false;
        const int year = parts.value(0).toInt(&okYear);
        const int month = parts.value(1).toInt(&okMonth);
        const int day = parts.value(2).toInt(&okDay);
        if (parts.size() != 3 || !okYear || !okMonth || !okDay || !isValidDate(year, month, day)) {
            result.error = QStringLiteral("--date takes a day such as 2026-06-03.");
            return result;
        }
        options.gpsDay = daysFromCivil(year, month, day);
    }
    // Set last, once every value has been accepted; each return above for a wrong value leaves the
    // action at Fail.
    result.action = CommandLine::Action::Convert;
    return result;
}
