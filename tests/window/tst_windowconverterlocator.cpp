// SPDX-License-Identifier: GPL-3.0-or-later

#include "converterlocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each row lays out folders under a scratch root: "app" (the program's folder), "cwd" (the
// working directory), "path1" and "path2". A converter is placed where `converters` says,
// executable unless the entry ends in "-noexec".
class ConverterLocatorTest : public QObject {
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
};

void ConverterLocatorTest::locate_data()
{
    // Names of folders that get a converter; "-noexec" at the end leaves out the permission to run
    // it.
    QTest::addColumn<QStringList>("converters");
    // Folders of the root, written joined with ":"; PATH joins them with the platform's separator.
    QTest::addColumn<QString>("pathVariable");
    QTest::addColumn<QString>("expectedDir"); // empty: not found

    // Both folders have a converter, and the one beside the program has to win over PATH.
    QTest::newRow("beside the program") << QStringList{"app", "path1"} << "path1"
                                        << "app";
#ifndef Q_OS_WIN // where a program's name, not a permission, makes it executable
    // A converter that cannot be run is passed over, and the search goes on into PATH.
    QTest::newRow("beside but not executable") << QStringList{"app-noexec", "path1"} << "path1"
                                               << "path1";
#endif
    QTest::newRow("first PATH folder that has it") << QStringList{"path2"} << "path1:path2"
                                                   << "path2";
#ifndef Q_OS_WIN
    QTest::newRow("PATH entry not executable")
        << QStringList{"path1-noexec", "path2"} << "path1:path2"
        << "path2";
#endif
    // The value splits into "path1", "." and an empty entry. The last two commonly stand for the
    // working directory, which holds a converter here, yet nothing may be found.
    QTest::newRow("working directory is never searched") << QStringList{"cwd"} << "path1:.:"
                                                         << "";
    QTest::newRow("nowhere") << QStringList{} << "path1"
                             << "";
    QTest::newRow("empty PATH") << QStringList{} << ""
                                << "";
}

void ConverterLocatorTest::locate()
{
    QFETCH(QStringList, converters);
    QFETCH(QString, pathVariable);
    QFETCH(QString, expectedDir);

    QTemporaryDir root;
    QDir dir(root.path());
    for (const char *folder : {"app", "cwd", "path1", "path2"}) {
        QVERIFY(dir.mkdir(QString::fromLatin1(folder)));
    }
    const QString name = QStringLiteral("PendrixToKMZ.exe");
    // Taken by value, because the suffix is cut off below: "app-noexec" becomes "app".
    for (QString where : converters) {
        const bool executable = !where.endsWith(QStringLiteral("-noexec"));
        where.remove(QStringLiteral("-noexec"));
        QFile file(dir.filePath(where + QLatin1Char('/') + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            permissions |= QFile::ExeOwner;
        }
        QVERIFY(file.setPermissions(permissions));
    }

    QStringList pathEntries;
    for (const QString &entry : pathVariable.split(QLatin1Char(':'))) {
        // These two entries are passed on as they are. Joined to the root they would name another
        // folder and miss the point of their row.
        const bool relative = entry.isEmpty() || entry == QLatin1String(".");
        pathEntries.append(relative ? entry : dir.filePath(entry));
    }
    const QString previous = QDir::currentPath();
    // The working directory changes for this one call and is restored before the checks, which
    // return early when they fail.
    QDir::setCurrent(dir.filePath(QStringLiteral("cwd")));
    const ConverterLocation location =
        locateConverter(name, dir.filePath(QStringLiteral("app")),
                        pathEntries.join(QDir::listSeparator()).toLocal8Bit());
    QDir::setCurrent(previous);

    const QString expected =
        expectedDir.isEmpty() ? QString() : dir.filePath(expectedDir + QLatin1Char('/') + name);
    QCOMPARE(location.program, expected);
    // The program's own folder heads the list of searched folders in every row, found or not.
    QCOMPARE(location.searchedDirs.value(0), dir.filePath(QStringLiteral("app")));
}

// Nothing here needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(ConverterLocatorTest)
#include "tst_windowconverterlocator.moc"
