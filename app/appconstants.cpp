// SPDX-License-Identifier: GPL-3.0-or-later

#include "appconstants.h"

namespace AppConstants {

// These strings are built during static initialisation, so a global in another source file must
// not read them in its constructor: it may run first.
const QString pathFileName = QString::fromLatin1("path.ini");
const QString pxPathKey = QString::fromLatin1("PXPATH");
const QString gpsPathKey = QString::fromLatin1("GPSPATH");
const QString kmzPathKey = QString::fromLatin1("KMZPATH");
const QString logFilesFilter = QString::fromLatin1("Log Files (*.txt)");
const QString kmzFilesFilter = QString::fromLatin1("Keyhole Markup Language Files (*.kmz)");
const QString allFilesFilter = QString::fromLatin1("All Files (*)");
// Searched for under this exact name, extension included.
const QString converterProgram = QString::fromLatin1("PendrixToKMZ.exe");

} // namespace AppConstants
