#ifndef PENDRIX_KMZDOCUMENT_H
#define PENDRIX_KMZDOCUMENT_H

#include <QFile>
#include <QIODevice>

// The KML document inside a KMZ (the first entry whose name ends in ".kml", as viewers take
// it), read straight out of the open archive file as it is inflated, never held whole.
class KmzDocument : public QIODevice {
public:
    enum class Opened { Ok, NotAnArchive, NoKml };

    explicit KmzDocument(QFile &archive) : archive(archive) {}
    ~KmzDocument() override;
    KmzDocument(const KmzDocument &) = delete;
    KmzDocument &operator=(const KmzDocument &) = delete;

    Opened openKml();
    bool isSequential() const override { return true; }
    // How far into the archive file the reading has come, for progress.
    qint64 archivePosition() const { return archive.pos(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char * /*data*/, qint64 /*size*/) override { return -1; }

private:
    QFile &archive;
    void *zip = nullptr;
    bool entryOpen = false;
};

#endif
