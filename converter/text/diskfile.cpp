// SPDX-License-Identifier: GPL-3.0-or-later

#include "diskfile.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN

// Asks the operating system what a path leads to, with one version for Windows and one for other
// platforms. Both start from a default DiskFile, whose kind is Missing, and return it as it is
// when the path cannot be opened or looked up; otherwise they fill in the kind and the identity
// that isSameFileAs compares.
DiskFile diskFile(const QString &path)
{
    DiskFile file;
    // No access asked for: this opens what others hold open, and devices such as NUL.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        file.kind = DiskFile::Kind::Other;
    } else if (GetFileInformationByHandle(handle, &information)) {
        // Folders get this far because FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open them.
        file.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? DiskFile::Kind::Folder
                        : DiskFile::Kind::Regular;
        file.identified = true;
        file.volume = information.dwVolumeSerialNumber;
        // Widened before the shift, as moving a 32-bit value by 32 bits is undefined.
        file.index = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(handle);
    return file;
}

#else

DiskFile diskFile(const QString &path)
{
    DiskFile file;
    struct stat status {};
    // stat follows links, so a link whose target is gone counts as Missing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return file;
    }
    if (S_ISREG(status.st_mode)) {
        file.kind = DiskFile::Kind::Regular;
    } else if (S_ISDIR(status.st_mode)) {
        file.kind = DiskFile::Kind::Folder;
    } else {
        file.kind = DiskFile::Kind::Other;
    }
    // Pipes, sockets and devices have an inode as well, so here they are identified too.
    file.identified = true;
    file.volume = quint64(status.st_dev);
    file.index = quint64(status.st_ino);
    return file;
}

#endif
