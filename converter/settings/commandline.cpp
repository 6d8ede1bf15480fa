// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include "settings.h"
#include "settingsfile.h"
#include "settingwords.h"

#include <QCommandLineParser>
#include <utility>

namespace {

// One of the converter's own options, written "--name" for a flag or "--name=value".
bool isOption(const QString &argument, const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        const QString name = QStringLiteral("--") + option.names().constFirst();
        const bool takesValue = !option.valueName().isEmpty();
        if (takesValue ? argument.startsWith(name + QLatin1Char('=')) : argument == name) {
            return true;
        }
    }
    return false;
}

// The settings as options "--name=value", then --help and --version.
QList<QCommandLineOption> ownOptions()
{
    QList<QCommandLineOption> options;
    for (const QString &name : settingNames()) {
        options.append(QCommandLineOption(name, settingHelp(name), settingValueName(name)));
    }
    options.append(QCommandLineOption(QStringLiteral("help"), QStringLiteral("Show this help.")));
    options.append(
        QCommandLineOption(QStringLiteral("version"), QStringLiteral("Show the version.")));
    return options;
}

// The parser knows the options and the three paths, for --help.
void describeUsage(QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                   const QString &gpsFormats)
{
    parser.setApplicationDescription(
        QStringLiteral("Turns a GPS log and a PX log into a KMZ file for map viewers."));
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("KMZ"), QStringLiteral("The KMZ file to write."));
    parser.addPositionalArgument(QStringLiteral("GPS_LOG"),
                                 QStringLiteral("The GPS log: %1.").arg(gpsFormats));
    parser.addPositionalArgument(QStringLiteral("PX_LOG"),
                                 QStringLiteral("The PX log of readings."));
}

// An option that takes a value, written "--name" alone: its value may be the next argument.
bool isOptionBeforeItsValue(const QString &argument, const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        if (!option.valueName().isEmpty() &&
            argument == QStringLiteral("--") + option.names().constFirst()) {
            return true;
        }
    }
    return false;
}

struct OrderedArguments {
    QStringList options; // the program's name first
    QStringList paths;
    QString missingValue; // the option that ends the arguments without its value
};

// Options first, then "--" so that every other argument stays a path. With `spaceForm`, an
// option "--name VALUE" takes the argument after it as its value, turned into "--name=VALUE".
OrderedArguments ordered(const QStringList &arguments, const QList<QCommandLineOption> &options,
                         bool spaceForm)
{
    OrderedArguments result;
    result.options.append(arguments.value(0));
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (spaceForm && isOptionBeforeItsValue(argument, options)) {
            if (i + 1 == arguments.size()) {
                result.missingValue = argument;
            } else {
                result.options.append(argument + QLatin1Char('=') + arguments[++i]);
            }
        } else {
            (isOption(argument, options) ? result.options : result.paths).append(argument);
        }
    }
    return result;
}

// "--name VALUE" is read so only where it leaves the three paths: the window passes exactly
// three arguments, each a path, whatever a field holds ("--bands" included).
bool optionsBeforePaths(const QStringList &arguments, const QList<QCommandLineOption> &options,
                        QStringList &parsed, QString &error)
{
    OrderedArguments chosen = ordered(arguments, options, true);
    if (chosen.paths.size() != 3 || !chosen.missingValue.isEmpty()) {
        OrderedArguments plain = ordered(arguments, options, false);
        if (plain.paths.size() == 3) {
            chosen = std::move(plain);
        }
    }
    if (!chosen.missingValue.isEmpty()) {
        error = QStringLiteral("%1 needs a value: %1=VALUE or %1 VALUE.").arg(chosen.missingValue);
        return false;
    }
    parsed = chosen.options;
    parsed.append(QStringLiteral("--"));
    parsed.append(chosen.paths);
    return true;
}

// False, with `result.error`, unless there are exactly three paths.
bool takePaths(const QCommandLineParser &parser, CommandLine &result)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3) {
        result.error = QStringLiteral("Expected three paths (KMZ, GPS log, PX log), got %1.")
                           .arg(positional.size());
        return false;
    }
    result.paths.kmzPath = positional[0];
    result.paths.gpsPath = positional[1];
    result.paths.pxPath = positional[2];
    return true;
}

// Checked on options of their own, so that a bad value is found before any log is read.
// False, with `result.error`, for a bad value or settings that do not go together.
bool takeSettings(const QCommandLineParser &parser, CommandLine &result)
{
    ConversionOptions checked;
    for (const QString &name : settingNames()) {
        if (!parser.isSet(name)) {
            continue;
        }
        // A setting given again replaces its value, unless it is one that adds a value each
        // time.
        const QStringList values =
            settingRepeats(name) ? parser.values(name) : QStringList{parser.value(name)};
        for (const QString &value : values) {
            const SettingEntry entry{name, value, {SettingSource::Kind::CommandLine}};
            if (QString takes; !applySetting(entry, checked, takes)) {
                result.error = badSettingMessage(entry, takes);
                return false;
            }
            result.settings.append(entry);
        }
    }
    if (const std::optional<QString> conflict = settingsConflict(checked)) {
        result.error = *conflict;
        return false;
    }
    return true;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QString &gpsFormats)
{
    const QList<QCommandLineOption> options = ownOptions();
    QCommandLineParser parser;
    describeUsage(parser, options, gpsFormats);
    CommandLine result;
    result.helpText =
        parser.helpText().trimmed() + QStringLiteral("\n\n") + settingsHelp(settingsFilePath());
    QStringList ordered;
    if (!optionsBeforePaths(arguments, options, ordered, result.error)) {
        return result;
    }
    if (!parser.parse(ordered)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = CommandLine::Action::ShowHelp;
    } else if (parser.isSet(QStringLiteral("version"))) {
        result.action = CommandLine::Action::ShowVersion;
    } else if (takePaths(parser, result) && takeSettings(parser, result)) {
        result.action = CommandLine::Action::Convert;
    }
    return result;
}
