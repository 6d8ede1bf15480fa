// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_COMMANDLINE_H
#define PENDRIX_COMMANDLINE_H

#include "conversionoptions.h"
#include "settingsource.h"

#include <QStringList>

struct CommandLine {
    enum class Action { Convert, ShowHelp, ShowVersion, Fail };
    Action action = Action::Fail;
    ConversionPaths paths;
    QList<SettingEntry> settings;
    QString error; // for Fail
    QString helpText;
};

// Reads `arguments` (the program name first). An argument is an option only when it is one
// of the converter's options (--help, --version, --name=value or --name value); every other
// argument is a path, even one that starts with "-". "--name value" is read so only when it
// leaves three paths, so that three arguments are always the three paths. There must be three
// paths: KMZ, GPS log, PX log. The options' values are checked here, so that a bad one is a usage
// error. `gpsFormats` lists the GPS log formats that are read, in words, for --help (the readers
// sit in a layer beside this).
CommandLine parseCommandLine(const QStringList &arguments, const QString &gpsFormats);

#endif
