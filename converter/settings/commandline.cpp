#include "commandline.h"

#include "messages.h"
#include "settings.h"
#include "settingsfile.h"

#include <QCommandLineParser>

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

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QString &gpsFormats)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns a GPS log and a PX log into a KMZ file for map viewers."));
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version."));
    QList<QCommandLineOption> ownOptions;
    for (const QString &name : settingNames()) {
        ownOptions.append(QCommandLineOption(name, settingHelp(name), settingValueName(name)));
    }
    ownOptions += {help, version};
    parser.addOptions(ownOptions);
    parser.addPositionalArgument(QStringLiteral("KMZ"), QStringLiteral("The KMZ file to write."));
    parser.addPositionalArgument(QStringLiteral("GPS_LOG"),
                                 QStringLiteral("The GPS log: %1.").arg(gpsFormats));
    parser.addPositionalArgument(QStringLiteral("PX_LOG"),
                                 QStringLiteral("The PX log of readings."));

    // Options first, then "--" so that every other argument stays a path.
    QStringList ordered{arguments.value(0)};
    QStringList paths;
    for (const QString &argument : arguments.mid(1)) {
        (isOption(argument, ownOptions) ? ordered : paths).append(argument);
    }
    ordered.append(QStringLiteral("--"));
    ordered.append(paths);

    CommandLine result;
    result.helpText =
        parser.helpText().trimmed() + QStringLiteral("\n\n") + settingsHelp(settingsFilePath());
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
    result.paths.kmzPath = positional[0];
    result.paths.gpsPath = positional[1];
    result.paths.pxPath = positional[2];

    // Checked on options of their own, so that a bad value is found before any log is read.
    ConversionOptions checked;
    for (const QString &name : settingNames()) {
        if (!parser.isSet(name)) {
            continue;
        }
        const SettingEntry entry{name, parser.value(name), {SettingSource::Kind::CommandLine}};
        if (const std::optional<QString> takes = applySetting(entry, checked)) {
            result.error = badSettingMessage(entry, *takes);
            return result;
        }
        result.settings.append(entry);
    }
    if (const std::optional<QString> conflict = settingsConflict(checked)) {
        result.error = *conflict;
        return result;
    }
    result.action = CommandLine::Action::Convert;
    return result;
}
