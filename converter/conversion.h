// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONVERSION_H
#define PENDRIX_CONVERSION_H

#include "conversionoptions.h"
#include "report.h"
#include "settingsource.h"

#include <QList>

// Exit codes of the converter.
enum ExitCode { Converted = 0, ConversionFailed = 1, WrongUsage = 2 };

// Turns the GPS log and the PX log into the KMZ file, reporting as it goes. The settings of
// the settings file and of the PX log's directive lines are read first; `commandLine` holds
// the options given on the command line, which win over both.
ExitCode convert(const ConversionPaths &paths, const QList<SettingEntry> &commandLine,
                 Report &report);

#endif
