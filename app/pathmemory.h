// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PATHMEMORY_H
#define PENDRIX_PATHMEMORY_H

#include <QString>

// The three paths, as the window's fields hold them.
struct RememberedPaths {
    QString px;
    QString gps;
    QString kmz;
};

// path.ini: the three paths kept from one start of the program to the next, one KEY=VALUE line
// each (see pathlineformat.h). Errors on the file are never shown: at worst the paths are not
// remembered.
class PathMemory {
public:
    // `fileName` is taken relative to the current working directory as it is now: a later change
    // of directory does not move the file.
    explicit PathMemory(const QString &fileName);

    // Reads the file, creating it empty when it is missing. When it cannot be opened for reading
    // and writing, nothing is read and save() never writes.
    RememberedPaths load();
    // Replaces the file's content by the non-empty paths, in key order. The new file replaces the
    // old one whole, so a failed write leaves the old one as it was; only in a folder that takes
    // no new file is the file rewritten in place.
    void save(const RememberedPaths &paths) const;

private:
    QString filePath;
    // Whether the file could be opened by load(): that one open decides for the window's life.
    bool keepsPaths = false;
};

#endif
