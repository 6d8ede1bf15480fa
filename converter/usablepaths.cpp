// SPDX-License-Identifier: GPL-3.0-or-later

#include "usablepaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// How the path was cleaned, in words for the report; empty when nothing was changed.
struct CleanedPath {
    QString path;
    QStringList changes;
};

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The steps build on each other: blanks go first so that quotes are found at the very ends, and
// quotes before "~/" is looked for. With the home folder /home/u, the text ' "~/a.gpx" ' becomes
// /home/u/a.gpx with three changes noted.
CleanedPath cleaned(const QString &given, const QString &homeFolder)
{
    CleanedPath result{given.trimmed(), {}};
    if (result.path != given) {
        result.changes.append(QStringLiteral("without the blanks at its ends"));
    }
    const QString &path = result.path;
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (path.size() >= 2 && isQuote(path.front()) && path.back() == path.front()) {
        result.path = path.mid(1, path.size() - 2).trimmed();
        result.changes.append(QStringLiteral("without the quotes around it"));
    }
#ifndef Q_OS_WIN
    if (!homeFolder.isEmpty() && result.path.startsWith(QLatin1String("~/"))) {
        result.path = QDir(homeFolder).filePath(result.path.mid(2));
        result.changes.append(QStringLiteral("with ~ as the home folder"));
    }
#else
    Q_UNUSED(homeFolder)
#endif
    return result;
}

enum class Role { Input, Output };

// An input must exist. An output may be new, but then needs a file name and an existing folder to
// go in; a path ending in a slash has no file name and passes only if it exists.
bool usable(const QString &path, Role role)
{
    const QFileInfo info(path);
    if (role == Role::Input) {
        return info.exists();
    }
    return info.exists() || (!info.fileName().isEmpty() && info.absoluteDir().exists());
}

// The path as given while it exists; else the cleaned one where that is usable, with a note.
QString usablePath(const QString &given, Role role, const QString &what, const QString &homeFolder,
                   QStringList &notes)
{
    // Checked before any cleaning, so a file whose real name holds quotes or blanks at its ends is
    // still found.
    if (given.isEmpty() || QFileInfo::exists(given)) {
        return given;
    }
    const CleanedPath clean = cleaned(given, homeFolder);
    if (clean.changes.isEmpty() || clean.path.isEmpty() || !usable(clean.path, role)) {
        return given;
    }
    // One arg() call fills all three places at once, so a "%1" within a path is not taken for a
    // placeholder.
    notes.append(QStringLiteral("The %1 path as given does not exist; using it %2: %3")
                     .arg(what, clean.changes.join(QStringLiteral(", ")), shown(clean.path)));
    return clean.path;
}

const QLatin1String kmzSuffix("kmz");

} // namespace

UsablePaths usablePaths(const ConversionPaths &given, const QString &homeFolder)
{
    UsablePaths result;
    ConversionPaths &paths = result.paths;
    paths.gpsPath =
        usablePath(given.gpsPath, Role::Input, QStringLiteral("GPS log"), homeFolder, result.notes);
    paths.pxPath =
        usablePath(given.pxPath, Role::Input, QStringLiteral("PX log"), homeFolder, result.notes);
    paths.kmzPath = usablePath(given.kmzPath, Role::Output, QStringLiteral("KMZ file"), homeFolder,
                               result.notes);

    // The name is examined after cleaning: a quoted "out.kml" would otherwise have the suffix kml"
    // and slip past the check below.
    const QFileInfo kmz(paths.kmzPath);
    const QString name = kmz.fileName();
    if (name.isEmpty() || kmz.isDir()) {
        return result; // the KMZ's own check words it
    }
    if (kmz.suffix().compare(QLatin1String("kml"), Qt::CaseInsensitive) == 0) {
        // completeBaseName() drops only the last suffix, so walk.v2.kml is advised as walk.v2.kmz.
        const QString advice =
            kmz.dir().filePath(kmz.completeBaseName() + QLatin1Char('.') + kmzSuffix);
        result.error =
            QStringLiteral("The output file %1 is named .kml, but what is written is a KMZ: a "
                           "zip of the KML with the images it shows, which viewers open only "
                           "under a .kmz name. Name it %2 and try again.")
                .arg(shown(paths.kmzPath), shown(QDir::cleanPath(advice)));
        return result;
    }
    // Both "out" and "out." count as having no suffix and become "out.kmz". Any other suffix but
    // kml is left as it is.
    if (kmz.suffix().isEmpty()) {
        const QString named = paths.kmzPath +
                              (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) +
                              kmzSuffix;
        result.notes.append(QStringLiteral("The KMZ file %1 has no suffix, which viewers know "
                                           "a KMZ by; writing %2")
                                .arg(shown(paths.kmzPath), shown(named)));
        paths.kmzPath = named;
    }
    return result;
}
