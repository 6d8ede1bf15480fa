// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_DISKFILE_H
#define PENDRIX_DISKFILE_H

#include <QString>
#include <QtGlobal>

// What a path leads to on disk, links followed. Two paths name one file when their identities
// match, whatever alias leads to each: a hard link, a bind mount, a second drive letter or share
// name on Windows. Comparing names cannot tell that.
struct DiskFile {
    enum class Kind { Missing, Regular, Folder, Other };

    Kind kind = Kind::Missing;
    // The file system and the file within it: device and inode, or on Windows the volume's
    // serial number and the file index. Not known for a Windows device.
    bool identified = false;
    quint64 volume = 0;
    quint64 index = 0;

    bool exists() const { return kind != Kind::Missing; }
    bool isSameFileAs(const DiskFile &other) const
    {
        return identified && other.identified && volume == other.volume && index == other.index;
    }
};

// Missing also when the path cannot be looked at (a folder on the way that may not be read).
DiskFile diskFile(const QString &path);

#endif
