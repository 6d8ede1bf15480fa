// SPDX-License-Identifier: GPL-3.0-or-later

#include "textlogfile.h"

#include "inputfile.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The opening bytes are peeked, not read, so the file still stands at its start when the reader
// takes over. TextLogFile::open() guesses the encoding and looks for binary data in these bytes
// alone; what follows them is not checked there.
constexpr qint64 sniffSize = qint64{64} * 1024;
}

bool openLogFile(QFile &file, const QString &path, const QString &role, QByteArray &start,
                 QString &error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // Asked before exists(), so that a path left blank gets its own message and not one about a
    // missing file.
    if (path.isEmpty()) {
        error = QStringLiteral("No %1 was given. Choose the %1 file and try again.").arg(role);
        return false;
    }
    if (!info.exists()) {
        error = QStringLiteral("The %1 %2 does not exist. Check the path.").arg(role, shown);
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("The %1 %2 is a folder, not a file. Choose the log file inside it.")
                    .arg(role, shown);
        return false;
    }
    QString why;
    switch (openRegularFile(file, path, why)) {
    case InputOpen::Opened:
        break;
    case InputOpen::NotRegularFile:
        // All the texts go in with one arg() call, so a path that holds "%3" is shown as it is.
        error = QStringLiteral("The %1 %2 %3. Choose the log file itself.")
                    .arg(role, shown, notRegularFileText());
        return false;
    case InputOpen::Unreadable:
        error = QStringLiteral("The %1 %2 cannot be read: %3. Check its permissions.")
                    .arg(role, shown, why);
        return false;
    }
    start = file.peek(sniffSize);
    if (start.isEmpty()) {
        error = QStringLiteral("The %1 %2 is empty.").arg(role, shown);
        return false;
    }
    return true;
}

QString notTextLogError(const QString &path, const QString &role)
{
    return QStringLiteral("The %1 %2 is not a text log (it holds binary data). Check that "
                          "you chose the right file.")
        .arg(role, QDir::toNativeSeparators(path));
}

bool TextLogFile::open(const QString &path, const QString &role, QString &error)
{
    QByteArray start;
    if (!openLogFile(file, path, role, start, error)) {
        return false;
    }
    const TextEncoding encoding = guessedEncoding(start);
    // Decoded first, since UTF-16 text is full of zero bytes: "A" is 41 00 in little endian. Only
    // a NUL character in the decoded text counts as binary.
    if (toUtf8(start, encoding).contains('\0')) {
        error = notTextLogError(path, role);
        return false;
    }
    // Made only once every check has passed; encoding(), lines() and percentRead() use it without
    // a test, so they need an open() that returned true.
    reader = std::make_unique<LineReader>(file, encoding);
    return true;
}

int TextLogFile::percentRead() const
{
    const qint64 total = file.size();
    // Multiplied before dividing, or the whole-number division would give 0 until the end: 3 of 8
    // bytes is 300 / 8 = 37.
    return total > 0 ? int(reader->deviceBytesRead() * 100 / total) : 100;
}
