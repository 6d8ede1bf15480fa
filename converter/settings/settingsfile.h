// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SETTINGSFILE_H
#define PENDRIX_SETTINGSFILE_H

#include "settingsource.h"

#include <QString>
#include <QStringList>

// The user's settings file PendrixToKMZ.ini in the per-user configuration folder
// ($XDG_CONFIG_HOME/pendrix/ or ~/.config/pendrix/ on Linux).
QString settingsFilePath();

// What a settings file holds: its "name=value" lines with their line numbers, and the names
// that are no setting.
struct SettingsFileContents {
    bool exists = false;
    QList<SettingEntry> settings;
    QStringList otherNames;
};

// Reads the settings file at `path`: "name=value" lines; empty lines, comments starting with
// "#" or ";" and "[section]" lines are passed over. A file that does not exist holds no
// settings. False, with `error`, when the file cannot be read, is no regular file, holds a
// NUL byte, has a line longer than the longest line that is read, or a line is not
// "name=value". (Read by hand rather than with QSettings, which cannot say on which line a
// bad value stands.)
bool readSettingsFile(const QString &path, SettingsFileContents &contents, QString &error);

#endif
