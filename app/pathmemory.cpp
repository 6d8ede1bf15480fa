// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathmemory.h"

#include "appconstants.h"
#include "pathlineformat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>

namespace {

struct PathKey {
    const QString *key;
    QString RememberedPaths::*path;
};

// Lines are written in this order.
const std::array<PathKey, 3> pathKeys = {{
    {&AppConstants::pxPathKey, &RememberedPaths::px},
    {&AppConstants::gpsPathKey, &RememberedPaths::gps},
    {&AppConstants::kmzPathKey, &RememberedPaths::kmz},
}};

// The longest line read: the longest path Windows takes is 32,767 UTF-16 units, each at most
// three bytes of UTF-8. A longer line is none the window wrote, and is skipped whole: cut short,
// it would read as another path.
constexpr qint64 longestLine = 1 << 17;
// The file is read no further than this: the three lines and room to spare. A file grown huge
// by accident costs no more than that to start the window.
constexpr qint64 mostBytesRead = 1 << 20;

// Reads on to the end of a line that was too long, within the bytes that are read at all.
void skipRestOfLine(QFile &file, QByteArray &buffer)
{
    while (file.pos() < mostBytesRead) {
        const qint64 size = file.readLine(buffer.data(), buffer.size());
        if (size <= 0 || buffer.at(int(size - 1)) == '\n') {
            return;
        }
    }
}

} // namespace

PathMemory::PathMemory(const QString &fileName) : filePath(QFileInfo(fileName).absoluteFilePath())
{}

RememberedPaths PathMemory::load()
{
    RememberedPaths paths;
    QFile file(filePath);
    // Opening for writing as well creates a missing file and tells at once whether Generate will
    // be able to keep the paths.
    keepsPaths = file.open(QIODevice::ReadWrite);
    if (!keepsPaths) {
        return paths;
    }
    // A line, its line feed and the NUL that readLine() puts after them.
    QByteArray buffer(int(longestLine + 2), Qt::Uninitialized);
    while (file.pos() < mostBytesRead) {
        const qint64 size = file.readLine(buffer.data(), buffer.size());
        if (size <= 0) {
            break;
        }
        if (buffer.at(int(size - 1)) != '\n' && !file.atEnd()) {
            skipRestOfLine(file, buffer);
            continue;
        }
        const std::optional<PathLine> line =
            parsePathLine(QByteArray(buffer.constData(), int(size)));
        if (!line) {
            continue;
        }
        for (const PathKey &pathKey : pathKeys) {
            if (*pathKey.key == line->key) {
                paths.*pathKey.path = line->value;
            }
        }
    }
    return paths;
}

void PathMemory::save(const RememberedPaths &paths) const
{
    if (!keepsPaths) {
        return;
    }
    QByteArray content;
    for (const PathKey &pathKey : pathKeys) {
        const QString &path = paths.*pathKey.path;
        if (!path.isEmpty()) {
            content += encodePathLine({*pathKey.key, path});
        }
    }
    QSaveFile file(filePath);
    // A file that its folder lets be rewritten but not replaced was always kept; it still is.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    // commit() itself misses a write that fails only as the buffer is flushed (a full disk): the
    // new file replaces the old one only once all of it is known to be written.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
    }
    // The converter may run for long; the paths must be on disk even if the program is killed.
    file.commit();
}
