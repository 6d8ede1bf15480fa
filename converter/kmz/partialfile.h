// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PARTIALFILE_H
#define PENDRIX_PARTIALFILE_H

#include <QFile>
#include <QString>

// A file written beside its target and put in the target's place only by commit(), as
// QSaveFile does; until then the target stays as it was. Unlike QSaveFile's, the file being
// written carries a name of the converter's own, "<target>.PendrixToKMZ-XXXXXX.partial", so
// that one left behind is known for what it is and never taken for a user's file.
//
// Where the folder allows it (Linux, O_TMPFILE) the file has no name at all until commit, and a
// killed run leaves nothing. On Windows the file is marked for deletion from its creation until
// just before it takes the target's place, so that the system removes it however the process
// ends, killed included. Elsewhere (FAT and exFAT sticks, network shares, FUSE) SIGINT, SIGTERM
// and SIGHUP remove it on their way out. One left by SIGKILL or a power cut is removed by the
// next run that writes into the same folder. A run holds a lock on its own file while it
// writes, so that a run never removes the file of another one still going.
class PartialFile : public QFile {
public:
    enum class Naming { UnnamedWherePossible, AlwaysNamed };

    explicit PartialFile(QString targetPath, Naming naming = Naming::UnnamedWherePossible);
    ~PartialFile() override;
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Opens for writing only, unbuffered whatever `mode` says, so that a failed write fails in
    // the call that wrote. An existing target lends the new file its permissions; a link at the
    // target's path is followed and the file it leads to replaced, the link kept.
    bool open(OpenMode mode) override;
    // Writes everything to the disk and gives the file its name beside the target, everything
    // of commit() that may fail for want of room; the target stays as it was. Files that
    // replace their targets together are all prepared before the first is committed.
    bool prepareCommit();
    // Prepares, when that was not done, and puts the file in the target's place.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancelWriting();

    QString targetPath() const { return target; }
    // The name the file is written under, empty while it has none.
    QString partialPath() const { return partial; }

    // After open() or commit() failed: whether it was because another program holds the target
    // open in a way that keeps it from being replaced (on Windows, a viewer showing the file).
    bool targetInUse() const { return inUse; }

    // Whether `fileName` is one that this class gives its files.
    static bool isPartialFileName(const QString &fileName);

private:
#ifdef Q_OS_UNIX
    // `permissions` are the target's, or -1 when there is no target yet.
    bool openUnnamed(const QByteArray &folder, int permissions);
    bool openNamed(int permissions);
    bool nameUnnamed();
#endif
    void removeLeftovers(const QString &folder) const;
    void fail(const QString &why);

    QString target;
    QString partial;
    Naming naming;
    bool inUse = false;
    bool prepared = false;
    int signalSlot = -1; // where the signal handler finds the name, -1 for nowhere
};

#endif
