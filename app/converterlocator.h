// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONVERTERLOCATOR_H
#define PENDRIX_CONVERTERLOCATOR_H

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ConverterLocation {
    QString program;          // absolute path, empty when not found
    QStringList searchedDirs; // where it was looked for, in order
};

// Looks for the converter first beside the running program, then in the absolute folders of
// `pathVariable` (the PATH environment variable). The current working directory is never
// searched, so a file of that name lying among the user's logs is never run.
ConverterLocation locateConverter(const QString &programName, const QString &programDir,
                                  const QByteArray &pathVariable);

#endif
