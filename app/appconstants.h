// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_APPCONSTANTS_H
#define PENDRIX_APPCONSTANTS_H

#include <QString>

// Texts the program shares between its parts. They are fixed names of files, keys and programs,
// so they never go through translation.
namespace AppConstants {

extern const QString pathFileName;
extern const QString pxPathKey;
extern const QString gpsPathKey;
extern const QString kmzPathKey;
extern const QString logFilesFilter;
extern const QString kmzFilesFilter;
extern const QString allFilesFilter;
extern const QString converterProgram;

} // namespace AppConstants

#endif
