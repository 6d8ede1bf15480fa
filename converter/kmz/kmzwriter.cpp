// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmzwriter.h"

#include "paralleldeflater.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <zip.h>

// A compressed entry is deflated on every core while the text for it goes on being produced
// (see ParallelDeflater), and reaches the archive already compressed; a stored entry goes
// straight in.
class KmzWriter::EntryDevice : public QIODevice {
public:
    EntryDevice(zipFile zip, bool compress) : zip(zip)
    {
        if (compress) {
            deflater = std::make_unique<ParallelDeflater>(
                Z_DEFAULT_COMPRESSION, [zip](const char *data, std::size_t size) {
                    return zipWriteInFileInZip(zip, data, unsigned(size)) == ZIP_OK;
                });
        }
        open(QIODevice::WriteOnly);
    }
    ~EntryDevice() override { finish(); }
    EntryDevice(const EntryDevice &) = delete;
    EntryDevice &operator=(const EntryDevice &) = delete;

    // Waits until everything written is in the archive.
    bool finish()
    {
        if (deflater && !deflater->finish()) {
            failed = true;
        }
        return !failed;
    }

    // Ends the entry in the archive, once finish() has returned.
    bool closeInArchive()
    {
        if (deflater) {
            return zipCloseFileInZipRaw64(zip, deflater->inputSize(), deflater->crc()) == ZIP_OK;
        }
        return zipCloseFileInZip(zip) == ZIP_OK;
    }

protected:
    qint64 readData(char * /*data*/, qint64 /*maxLength*/) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (failed) {
            return -1;
        }
        if (deflater) {
            failed = !deflater->write(data, std::size_t(length));
        } else {
            failed = zipWriteInFileInZip(zip, data, unsigned(length)) != ZIP_OK;
        }
        return failed ? -1 : length;
    }

private:
    zipFile zip;
    std::unique_ptr<ParallelDeflater> deflater;
    bool failed = false;
};

namespace {

// minizip's file functions, bound to the file passed as `opaque`.
voidpf openFile(voidpf opaque, const void * /*name*/, int /*mode*/)
{
    return opaque;
}

uLong readFile(voidpf /*opaque*/, voidpf /*stream*/, void * /*buffer*/, uLong /*size*/)
{
    return 0;
}

uLong writeFile(voidpf /*opaque*/, voidpf stream, const void *buffer, uLong size)
{
    auto *file = static_cast<QFile *>(stream);
    const auto *data = static_cast<const char *>(buffer);
    auto left = qint64(size);
    // After a short write (the disk filled up) one more write fails, and gives the reason.
    while (left > 0) {
        const qint64 written = file->write(data, left);
        if (written <= 0) {
            break;
        }
        data += written;
        left -= written;
    }
    return uLong(qint64(size) - left);
}

ZPOS64_T tellFile(voidpf /*opaque*/, voidpf stream)
{
    return ZPOS64_T(static_cast<QFile *>(stream)->pos());
}

long seekFile(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<QFile *>(stream);
    auto target = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        target += file->pos();
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        target += file->size();
    }
    return file->seek(target) ? 0 : -1;
}

// The file is finished by commit() or dropped by the destructor, never closed by minizip.
int closeFile(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

int fileError(voidpf /*opaque*/, voidpf stream)
{
    return static_cast<QFile *>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

} // namespace

KmzWriter::KmzWriter(const QString &path, PartialFile::Naming naming) : file(path, naming) {}

KmzWriter::~KmzWriter()
{
    if (zip != nullptr) {
        device.reset();
        zipClose(static_cast<zipFile>(zip), nullptr);
    }
    file.cancelWriting();
}

bool KmzWriter::open()
{
    const QFileInfo target(file.targetPath());
    if (target.isDir()) {
        error = QStringLiteral("it is a folder");
        return false;
    }
    if (!target.dir().exists()) {
        error = QStringLiteral("its folder does not exist");
        return false;
    }
    // Unbuffered, so that a failed write fails in the call that wrote, where its reason is kept.
    // minizip buffers on its own.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeFile;
    functions.ztell64_file = tellFile;
    functions.zseek64_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = fileError;
    functions.opaque = &file;
    zip = zipOpen2_64(nullptr, APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip == nullptr) {
        error = QStringLiteral("the archive could not be started");
        return false;
    }
    return true;
}

bool KmzWriter::beginEntry(const QString &name, bool compress)
{
    if (!endEntry()) {
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info{};
    info.tmz_date.tm_year = uInt(now.date().year());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    const QByteArray entryName = name.toUtf8();
    // A compressed entry arrives as raw deflate output, with its size and CRC given at its end.
    // Zip64 extra fields only where an entry may outgrow 4 GiB; viewers read both.
    const int result = zipOpenNewFileInZip2_64(
        static_cast<zipFile>(zip), entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
        compress ? Z_DEFLATED : 0, compress ? Z_DEFAULT_COMPRESSION : 0, compress ? 1 : 0,
        compress ? 1 : 0);
    if (result != ZIP_OK) {
        error = fileFailure(QStringLiteral("the archive entry could not be started"));
        return false;
    }
    device = std::make_unique<EntryDevice>(static_cast<zipFile>(zip), compress);
    entryOpen = true;
    return true;
}

QIODevice &KmzWriter::entry()
{
    return *device;
}

bool KmzWriter::endEntry()
{
    if (!entryOpen) {
        return true;
    }
    entryOpen = false;
    const bool writeFailed = !device->finish();
    const bool closed = device->closeInArchive();
    device.reset();
    if (!closed || writeFailed || file.error() != QFileDevice::NoError) {
        error = fileFailure(QStringLiteral("writing the archive failed"));
        return false;
    }
    return true;
}

bool KmzWriter::prepareCommit()
{
    if (zip == nullptr) {
        return prepared;
    }
    if (!endEntry()) {
        return false;
    }
    const int closed = zipClose(static_cast<zipFile>(zip), nullptr);
    zip = nullptr;
    if (closed != ZIP_OK || file.error() != QFileDevice::NoError) {
        error = fileFailure(QStringLiteral("the archive could not be finished"));
        return false;
    }
    if (!file.prepareCommit()) {
        error = fileFailure(file.errorString());
        return false;
    }
    prepared = true;
    return true;
}

bool KmzWriter::commit()
{
    if (!prepareCommit()) {
        return false;
    }
    if (!file.commit()) {
        error = fileFailure(file.errorString());
        return false;
    }
    return true;
}

QString KmzWriter::errorString() const
{
    // The system's reasons end in a full stop ("Access is denied."); the messages they go into
    // go on after them.
    QString reason = error.trimmed();
    while (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    return reason;
}

QString KmzWriter::whyWritingFailed()
{
    if (entryOpen) {
        // Waits for the compressing threads, which are the ones that wrote to the file.
        entryOpen = false;
        device->finish();
        device.reset();
    }
    if (error.isEmpty()) {
        error = fileFailure(QStringLiteral("writing the archive failed"));
    }
    return errorString();
}

QString KmzWriter::fileFailure(const QString &otherwise) const
{
    if (!file.firstWriteError().isEmpty()) {
        return file.firstWriteError();
    }
    return file.error() != QFileDevice::NoError ? file.errorString() : otherwise;
}

qint64 KmzWriter::size() const
{
    return QFileInfo(file.targetPath()).size();
}
