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
    while (!file.atEnd()) {
        const std::optional<PathLine> line = parsePathLine(file.readLine());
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
