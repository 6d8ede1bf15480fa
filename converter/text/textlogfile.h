// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TEXTLOGFILE_H
#define PENDRIX_TEXTLOGFILE_H

#include "linereader.h"

#include <QFile>
#include <QString>
#include <memory>

// Opens a log after the checks every log must pass: it exists, is a readable regular file
// and is not empty. `role` names the log in messages ("GPS log", "PX log"). The file's first bytes
// (up to 64 KiB) are peeked into `start`.
bool openLogFile(QFile &file, const QString &path, const QString &role, QByteArray &start,
                 QString &error);
// The error for a log that holds binary data where text is expected.
QString notTextLogError(const QString &path, const QString &role);

// An input log opened for reading, after the checks every log must pass: it exists, is a
// readable file, is not empty and is text (no NUL bytes at its start, once decoded). It is read
// in the encoding its first bytes show (guessedEncoding()).
class TextLogFile {
public:
    bool open(const QString &path, const QString &role, QString &error);

    TextEncoding encoding() const { return reader->encoding(); }
    LineReader &lines() { return *reader; }
    qint64 size() const { return file.size(); }
    QString errorString() const { return file.errorString(); }
    // Share of the file read so far, in percent.
    int percentRead() const;

private:
    QFile file;
    std::unique_ptr<LineReader> reader;
};

#endif
