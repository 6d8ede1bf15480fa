// SPDX-License-Identifier: GPL-3.0-or-later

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
// Whether a setting may be given more than once, each time adding a value (time-sync).
bool settingRepeats(const QString &name);
// One line of help for a setting.
QString settingHelp(const QString &name);

// Puts the setting's value into `options` and notes its source. False when the value is bad,
// with `takes` saying what the setting takes ("a whole number from 2 to 12"), or when the name
// is no setting, with `takes` empty; `options` is then as it was.
bool applySetting(const SettingEntry &entry, ConversionOptions &options, QString &takes);

// Settings that are right one by one but not together; the error when they are not.
std::optional<QString> settingsConflict(const ConversionOptions &options);

// The settings that were given, one readable line each: "time offset −3.5 s (PX log line 2)".
QStringList describeSettings(const ConversionOptions &options);

#endif
