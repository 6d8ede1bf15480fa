// SPDX-License-Identifier: GPL-3.0-or-later

#include "partialfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Exercises PartialFile on real files in throwaway folders, judging it by what is left on disk.
// The rows cross the two ways of naming with committing or dropping the file, and check the
// target's bytes, its permissions and the folder's listing. Further tests commit through a
// symbolic link, clean up after earlier runs beside a file still being written, and end a forked
// child by a signal. The small helpers read, write and list files so that each check compares
// plain values.
Q_DECLARE_METATYPE(PartialFile::Naming)

namespace {

// A file that cannot be opened yields a marker instead of empty bytes, so a missing target never
// passes for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system files are listed too, so a stray file cannot escape the comparisons. Sorting
// by name lets the result be compared with a fixed list.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList partialFilesIn(const QTemporaryDir &dir)
{
    QStringList partial;
    for (const QString &name : filesIn(dir)) {
        if (PartialFile::isPartialFileName(name)) {
            partial.append(name);
        }
    }
    return partial;
}

} // namespace

class PartialFileTest : public QObject {
    Q_OBJECT

private slots:
    void replacesTheTargetOnlyOnCommit_data();
    void replacesTheTargetOnlyOnCommit();
    void linkAtTheTargetIsFollowed();
    void leftoversOfKilledRunsAreRemoved();
    void stopSignalsRemoveTheNamedFile_data();
    void stopSignalsRemoveTheNamedFile();
};

void PartialFileTest::replacesTheTargetOnlyOnCommit_data()
{
    QTest::addColumn<PartialFile::Naming>("naming");
    QTest::addColumn<bool>("commit");
    QTest::newRow("unnamed where possible, committed")
        << PartialFile::Naming::UnnamedWherePossible << true;
    QTest::newRow("unnamed where possible, dropped")
        << PartialFile::Naming::UnnamedWherePossible << false;
    QTest::newRow("named, committed") << PartialFile::Naming::AlwaysNamed << true;
    QTest::newRow("named, dropped") << PartialFile::Naming::AlwaysNamed << false;
}

void PartialFileTest::replacesTheTargetOnlyOnCommit()
{
    QFETCH(PartialFile::Naming, naming);
    QFETCH(bool, commit);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeWhole(target, "earlier result"));
#ifdef Q_OS_UNIX
    // Owner read and write plus group read is 0640, which differs from the 0644 that a new file
    // gets under the common umask 022. A replacement that merely took the defaults would then
    // show.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
#endif
    const int permissions = int(QFile::permissions(target));

    {
        // The inner block ends the object's life before the final checks. The dropped rows depend
        // on this: without a commit, it is the destructor that has to leave the folder as it was.
        PartialFile file(target, naming);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write("new result"), qint64(10));
        QCOMPARE(contentOf(target), QByteArray("earlier result"));
        // Only AlwaysNamed promises a visible file. The other naming may work with or without one,
        // so nothing is asserted about it here.
        if (naming == PartialFile::Naming::AlwaysNamed) {
            // Named after its target, in the name that tells what it is.
            const QStringList partial = partialFilesIn(dir);
            QCOMPARE(partial.size(), 1);
            QVERIFY2(partial[0].startsWith(QStringLiteral("out.kmz.PendrixToKMZ-")),
                     qPrintable(partial[0]));
            QCOMPARE(dir.filePath(partial[0]), file.partialPath());
        }
        if (commit) {
            QVERIFY2(file.commit(), qPrintable(file.errorString()));
        }
    }
    QCOMPARE(contentOf(target), commit ? QByteArray("new result") : QByteArray("earlier result"));
    QCOMPARE(int(QFile::permissions(target)), permissions);
    // The listing must hold the target alone, which catches a partial file left behind by either
    // ending.
    QCOMPARE(filesIn(dir), QStringList{"out.kmz"});
}

void PartialFileTest::linkAtTheTargetIsFollowed()
{
#ifndef Q_OS_UNIX
    QSKIP("Links are made the Unix way here.");
#else
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.kmz"));
    const QString link = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeWhole(real, "earlier result"));
    QVERIFY(QFile::link(real, link));
    PartialFile file(link, PartialFile::Naming::AlwaysNamed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("new result"), qint64(10));
    QVERIFY(file.commit());
    // Renaming over the link itself would also make the new bytes readable at out.kmz, but would
    // turn the link into a plain file and leave real.kmz old. Both are therefore checked.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(real), QByteArray("new result"));
#endif
}

// A run killed outright (or a power cut) leaves its named file; the next run into the folder
// removes it, but nothing else: not a user's file, not the file of a run still writing.
void PartialFileTest::leftoversOfKilledRunsAreRemoved()
{
    QTemporaryDir dir;
    // Both names end in a dash, six letters or digits and .partial, with or without a target's
    // name in front.
    const QStringList leftovers{"out.kmz.PendrixToKMZ-Ab12Cd.partial",
                                "PendrixToKMZ-zz9900.partial"};
    // Each of these misses the pattern in one way: no marker, five characters instead of six,
    // something after .partial, or another ending.
    const QStringList users{"notes.partial", "out.kmz.PendrixToKMZ-short.partial",
                            "out.kmz.PendrixToKMZ-Ab12Cd.partial.txt", "PendrixToKMZ-Ab12Cd.kmz"};
    for (const QString &name : leftovers + users) {
        QVERIFY(writeWhole(dir.filePath(name), "bytes"));
    }
    // This object stays open until the method returns, so its file is in use while the next run
    // cleans the folder.
    PartialFile running(dir.filePath(QStringLiteral("other.kmz")),
                        PartialFile::Naming::AlwaysNamed);
    QVERIFY(running.open(QIODevice::WriteOnly));
    const QString runningName = QFileInfo(running.partialPath()).fileName();

    PartialFile next(dir.filePath(QStringLiteral("out.kmz")));
    QVERIFY(next.open(QIODevice::WriteOnly));
    QVERIFY(next.commit());

    QStringList expected = users + QStringList{runningName, "out.kmz"};
    // filesIn() sorts by name, so the expected list must be sorted as well before the two can be
    // compared.
    expected.sort();
    QCOMPARE(filesIn(dir), expected);
}

void PartialFileTest::stopSignalsRemoveTheNamedFile_data()
{
    QTest::addColumn<int>("signalNumber");
#ifdef Q_OS_UNIX
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
#endif
}

void PartialFileTest::stopSignalsRemoveTheNamedFile()
{
#ifndef Q_OS_UNIX
    QSKIP("Signals are Unix's.");
#else
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.kmz"));
    QVERIFY(writeWhole(target, "earlier result"));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child holds a copy of the parent's objects, the temporary folder included. It leaves
    // through _exit(), which runs no destructors, so it cannot delete the folder that the parent
    // still has to inspect.
    if (child == 0) {
        // Qt Test's own handlers would take the signal for a crash.
        ::signal(signalNumber, SIG_DFL);
        PartialFile file(target, PartialFile::Naming::AlwaysNamed);
        // A non-empty partialPath() shows that there is a named file for the signal to clean up.
        // If any step fails, the child exits with 2 and raises nothing.
        const bool written = file.open(QIODevice::WriteOnly) && file.write("part") == 4 &&
                             !file.partialPath().isEmpty();
        if (written) {
            ::raise(signalNumber);
        }
        ::_exit(written ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself, not exit normally after cleaning up. Exit 0 in the
    // message means that it outlived the signal, and 2 that its file was not set up.
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit %1").arg(WEXITSTATUS(status))));
    QCOMPARE(WTERMSIG(status), signalNumber);
    QCOMPARE(filesIn(dir), QStringList{"out.kmz"});
    QCOMPARE(contentOf(target), QByteArray("earlier result"));
#endif
}

QTEST_GUILESS_MAIN(PartialFileTest)
#include "tst_partialfile.moc"
