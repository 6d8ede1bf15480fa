// SPDX-License-Identifier: GPL-3.0-or-later

#include "inputfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

InputOpen openRegularFile(QFile &file, const QString &path, QString &why)
{
    file.setFileName(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return InputOpen::NotRegularFile;
    }
#ifdef Q_OS_UNIX
    // Checked again on what was opened, in case the path changed after the look above. Opening
    // without blocking keeps even that open from waiting for a pipe's writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = qt_error_string(errno);
        return InputOpen::Unreadable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return InputOpen::NotRegularFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = file.errorString();
        return InputOpen::Unreadable;
    }
#else
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return InputOpen::Unreadable;
    }
#endif
    return InputOpen::Opened;
}

QString notRegularFileText()
{
    return QStringLiteral("is not a regular file (it is a pipe, a device or a socket)");
}
