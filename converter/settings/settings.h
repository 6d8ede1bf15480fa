#ifndef PENDRIX_SETTINGS_H
#define PENDRIX_SETTINGS_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct ConversionOptions;

// Where a setting's value came from. Settings are given on the command line, in directive
// lines "# name=value" at the top of the PX log, or in the settings file; in that order the
// first one wins.
struct SettingSource {
    enum class Kind { SettingsFile, PxLog, CommandLine };
    Kind kind = Kind::CommandLine;
    QString file; // the PX log or the settings file
    qint64 line = 0;
};

struct SettingEntry {
    QString name; // "time-offset", in lower case
    QString value;
    SettingSource source;
};

// Every setting's name, the same as its command-line option without "--".
const QStringList &settingNames();
// The placeholder of a setting's value in help and advice: "SECONDS", "MIN:MAX".
QString settingValueName(const QString &name);
// One line of help for a setting.
QString settingHelp(const QString &name);

// Puts the setting's value into `options` and notes its source. On a bad value, returns what
// the setting takes ("a whole number from 2 to 12") and leaves `options` as it was.
std::optional<QString> applySetting(const SettingEntry &entry, ConversionOptions &options);

// Settings that are right one by one but not together; the error when they are not.
std::optional<QString> settingsConflict(const ConversionOptions &options);

// The settings that were given, one readable line each: "time offset −3.5 s (PX log line 2)".
QStringList describeSettings(const ConversionOptions &options);

#endif
