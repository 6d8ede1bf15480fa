// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMZWRITER_H
#define PENDRIX_KMZWRITER_H

#include "partialfile.h"

#include <QIODevice>
#include <QString>
#include <memory>

// A zip archive written through a PartialFile: it replaces the file at its path only when
// commit() succeeds. Until then an existing file stays as it was, and an archive that is
// dropped without commit leaves nothing behind.
class KmzWriter {
public:
    explicit KmzWriter(const QString &path,
                       PartialFile::Naming naming = PartialFile::Naming::UnnamedWherePossible);
    ~KmzWriter();
    KmzWriter(const KmzWriter &) = delete;
    KmzWriter &operator=(const KmzWriter &) = delete;

    bool open();
    // Starts an entry; what is written to entry() goes into it until the next call or commit.
    bool beginEntry(const QString &name, bool compress);
    QIODevice &entry();
    // Finishes the archive and prepares its file (see PartialFile::prepareCommit); commit()
    // does it when it was not done.
    bool prepareCommit();
    bool commit();

    // The reason for the last failure, in a few words without a full stop, to go inside a
    // sentence.
    QString errorString() const;
    // After open() or commit() failed: another program holds the file at the path open, so that
    // it cannot be replaced.
    bool targetInUse() const { return file.targetInUse(); }
    // After a write to an entry failed: why, from the file's own error where it has one.
    // Ends the entry.
    QString whyWritingFailed();
    qint64 size() const;

private:
    class EntryDevice;

    // A PartialFile that remembers why its first write failed: Qt clears a file's error on the
    // next call, and minizip goes on seeking and writing after a failure.
    class OutputFile : public PartialFile {
    public:
        using PartialFile::PartialFile;
        QString firstWriteError() const { return firstError; }

    protected:
        qint64 writeData(const char *data, qint64 length) override
        {
            const qint64 written = PartialFile::writeData(data, length);
            if (written < 0 && firstError.isEmpty()) {
                firstError = errorString();
            }
            return written;
        }

    private:
        QString firstError;
    };

    bool endEntry();
    // The file's own reason for a failure, or `otherwise` when it has none.
    QString fileFailure(const QString &otherwise) const;

    OutputFile file;
    void *zip = nullptr;
    std::unique_ptr<EntryDevice> device;
    bool entryOpen = false;
    bool prepared = false;
    QString error;
};

#endif
