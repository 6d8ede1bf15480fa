// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_INPUTFILE_H
#define PENDRIX_INPUTFILE_H

#include <QFile>
#include <QString>

enum class InputOpen { Opened, NotRegularFile, Unreadable };

// Opens an input (a log or the settings file) for reading, but only a regular file: a named
// pipe would keep the converter waiting for a writer forever, and a device such as /dev/zero
// never ends. Nothing is opened that could block, not even for the check. On Unreadable,
// `why` holds the system's reason ("Permission denied").
InputOpen openRegularFile(QFile &file, const QString &path, QString &why);

// The words for an input that is not a regular file, after its name and path.
QString notRegularFileText();

#endif
