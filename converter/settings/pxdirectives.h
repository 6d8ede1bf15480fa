#ifndef PENDRIX_PXDIRECTIVES_H
#define PENDRIX_PXDIRECTIVES_H

#include "settingsource.h"

#include <QString>
#include <QStringList>

// The directive lines "# name=value" at the top of a PX log, before its header.
struct PxDirectives {
    QList<SettingEntry> settings;
    // Names of "# name=value" lines that are no setting (metadata such as "# serial=0042"),
    // each once, in the order they came. "# tz=" is the log's own zone, and not among them.
    QStringList otherNames;
};

// Reads the comment lines at the top of the PX log up to its header. False, with `error`,
// when the log cannot be opened as a text log.
bool readPxDirectives(const QString &path, PxDirectives &directives, QString &error);

#endif
