#ifndef PENDRIX_SETTINGS_H
#define PENDRIX_SETTINGS_H

#include "conversionoptions.h"
#include "settingsource.h"

#include <QString>
#include <QStringList>
#include <optional>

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
