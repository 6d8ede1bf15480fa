// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SETTINGWORDS_H
#define PENDRIX_SETTINGWORDS_H

#include "settingsource.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The sentences about settings that the user reads, in one place, so that every message
// that advises a setting names all three ways of giving it.

// `--time-offset=SECONDS (or a line "# time-offset=SECONDS" at the top of the PX log, or
// time-offset=SECONDS in the settings file PendrixToKMZ.ini)`.
QString settingAdvice(const QString &name);

// A setting with a bad value: `takes` says what it takes.
QString badSettingMessage(const SettingEntry &entry, const QString &takes);

// The end of --help: where the settings file is, and an example.
QString settingsHelp(const QString &settingsFilePath);

// Report lines: the settings in force, and "# name=value" lines that set nothing.
QStringList settingsReport(const QString &settingsFilePath, bool settingsFileRead,
                           const QStringList &described);
// Names of "name=value" lines that set nothing, so that a misspelt setting shows.
QString notSettingsInFileLine(const QStringList &names);
QString notSettingsInPxLogLine(const QStringList &names);

// PX columns written under another name into the KMZ, as map viewers reserve theirs.
QString renamedColumnsLine(const std::vector<std::pair<QString, QString>> &renamed);

#endif
