// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMZREADER_H
#define PENDRIX_KMZREADER_H

#include <QFile>
#include <QIODevice>

// The most a KML document in a KMZ may inflate to (stated in docs/converter.md): far more than
// any track a device records (some ten million points), and parsed within a minute even when
// it is all small elements. A small archive could otherwise inflate to terabytes.
constexpr qint64 largestKmzEntry = qint64{1} << 30;

// The KML document inside a KMZ (the first entry whose name ends in ".kml", as viewers take
// it), read straight out of the open archive file as it is inflated, never held whole.
class KmzReader : public QIODevice {
public:
    enum class Opened {
        Ok,
        NotAnArchive,
        NoKml,
        Encrypted,     // the KML entry is encrypted
        UnknownMethod, // compressed otherwise than stored or deflated: compressionMethod()
        TooLarge,      // inflates to more than largestKmzEntry
    };
    // Why reading stopped before the end of the entry, or why the entry read is not to be
    // trusted.
    enum class Problem { None, Damaged, TooLarge, Checksum };

    explicit KmzReader(QFile &archive) : archive(archive) {}
    ~KmzReader() override;
    KmzReader(const KmzReader &) = delete;
    KmzReader &operator=(const KmzReader &) = delete;

    Opened openKml();
    bool isSequential() const override { return true; }
    // How far into the archive file the reading has come, for progress.
    qint64 archivePosition() const { return archive.pos(); }
    // The KML entry's name as the archive holds it, its method, and what went wrong reading it.
    const QString &entryName() const { return name; }
    int compressionMethod() const { return method; }
    Problem problem() const { return trouble; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char * /*data*/, qint64 /*size*/) override { return -1; }

private:
    QFile &archive;
    void *zip = nullptr;
    bool entryOpen = false;
    QString name;
    int method = 0;
    qint64 inflated = 0;
    qint64 declaredSize = -1; // -1: not known before the end
    unsigned long crc = 0;
    unsigned long expectedCrc = 0;
    Problem trouble = Problem::None;
};

#endif
