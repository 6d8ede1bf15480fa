// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_USABLEPATHS_H
#define PENDRIX_USABLEPATHS_H

#include "conversionoptions.h"

#include <QString>
#include <QStringList>
#include <optional>

// The three paths as they are used, from the paths as they were given: pasted or typed.
struct UsablePaths {
    ConversionPaths paths;
    // Report lines on each path that was changed, and how.
    QStringList notes;
    // Why no KMZ is written at that path; nullopt when the paths can be used.
    std::optional<QString> error;
};

// A path that does not exist as given, but does once the quotes around it are taken off
// (Windows Explorer's "Copy as path" puts them there), the blanks at its ends dropped, or, on
// Linux and macOS, a leading "~/" read as `homeFolder`, is used in that form. For the KMZ,
// which need not exist yet, its folder is what must exist. Then the KMZ's name: a name without
// a suffix gets ".kmz", which viewers know a KMZ by; one ending in ".kml" is refused, since
// what is written is a zip that only a .kmz name makes viewers open as one.
UsablePaths usablePaths(const ConversionPaths &given, const QString &homeFolder);

#endif
