// SPDX-License-Identifier: GPL-3.0-or-later

#include "converterlocator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QStringList absoluteSearchDirs(const QByteArray &pathVariable)
{
    QStringList dirs;
    // Empty entries are skipped, as they too can stand for the current directory: with ":" as
    // separator, "/usr/bin::bin:/opt/x/" yields "/usr/bin" and "/opt/x".
    const QStringList entries =
        QString::fromLocal8Bit(pathVariable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        // "." or a relative folder in PATH would mean the current working directory again.
        if (QDir::isAbsolutePath(entry)) {
            dirs.append(QDir::cleanPath(entry));
        }
    }
    return dirs;
}

} // namespace

ConverterLocation locateConverter(const QString &programName, const QString &programDir,
                                  const QByteArray &pathVariable)
{
    ConverterLocation location;
    location.searchedDirs.append(programDir);
    const QFileInfo beside(QDir(programDir), programName);
    // A folder of that name can pass as executable, so isFile() is checked too.
    if (beside.isFile() && beside.isExecutable()) {
        location.program = beside.absoluteFilePath();
        return location;
    }
    const QStringList pathDirs = absoluteSearchDirs(pathVariable);
    location.searchedDirs.append(pathDirs);
    // Given an empty list, findExecutable() would search the PATH of the environment itself,
    // relative folders included, so it is not called then and the program stays empty.
    if (!pathDirs.isEmpty()) {
        location.program = QStandardPaths::findExecutable(programName, pathDirs);
    }
    return location;
}
