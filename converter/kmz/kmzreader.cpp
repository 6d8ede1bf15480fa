// SPDX-License-Identifier: GPL-3.0-or-later

#include "kmzreader.h"

#include <climits>
#include <unzip.h>

namespace {

// minizip reads the archive through the QFile that is already open.
voidpf openArchive(voidpf opaque, const void * /*name*/, int /*mode*/)
{
    return opaque;
}

uLong readArchive(voidpf /*opaque*/, voidpf stream, void *buffer, uLong size)
{
    const qint64 got =
        static_cast<QFile *>(stream)->read(static_cast<char *>(buffer), qint64(size));
    return got < 0 ? 0 : uLong(got);
}

uLong writeArchive(voidpf /*opaque*/, voidpf /*stream*/, const void * /*data*/, uLong /*size*/)
{
    return 0;
}

ZPOS64_T tellArchive(voidpf /*opaque*/, voidpf stream)
{
    return ZPOS64_T(static_cast<QFile *>(stream)->pos());
}

long seekArchive(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<QFile *>(stream);
    auto target = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        target += file->pos();
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        target += file->size();
    }
    return target >= 0 && target <= file->size() && file->seek(target) ? 0 : -1;
}

int closeArchive(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

int archiveError(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

} // namespace

KmzReader::~KmzReader()
{
    if (entryOpen) {
        unzCloseCurrentFile(zip);
    }
    if (zip != nullptr) {
        unzClose(zip);
    }
}

KmzReader::Opened KmzReader::openKml()
{
    zlib_filefunc64_def functions{openArchive, readArchive,  writeArchive, tellArchive,
                                  seekArchive, closeArchive, archiveError, &archive};
    zip = unzOpen2_64("", &functions);
    if (zip == nullptr) {
        return Opened::NotAnArchive;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return Opened::NotAnArchive;
        }
        // The name in full (the zip format allows 64 KiB), and no terminating NUL is relied on.
        QByteArray entry(int(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(zip, &info, entry.data(), uLong(entry.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            return Opened::NotAnArchive;
        }
        if (!entry.toLower().endsWith(".kml")) {
            continue;
        }
        name = QString::fromUtf8(entry);
        method = int(info.compression_method);
        if ((info.flag & 1U) != 0) {
            return Opened::Encrypted;
        }
        if (method != 0 && method != Z_DEFLATED) {
            return Opened::UnknownMethod;
        }
        // This minizip leaves the sizes of a zip64 entry at 0xFFFFFFFF: then only reading tells.
        declaredSize = info.uncompressed_size == 0xFFFFFFFFU ? -1 : qint64(info.uncompressed_size);
        expectedCrc = info.crc;
        if (declaredSize > largestKmzEntry) {
            return Opened::TooLarge;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            return Opened::NotAnArchive;
        }
        entryOpen = true;
        QIODevice::open(QIODevice::ReadOnly);
        return Opened::Ok;
    }
    return Opened::NoKml;
}

qint64 KmzReader::readData(char *data, qint64 maxSize)
{
    if (trouble != Problem::None || !entryOpen) {
        return -1;
    }
    if (maxSize <= 0) {
        return 0; // QIODevice asks for nothing at times; that is no end
    }
    const int got = unzReadCurrentFile(zip, data, unsigned(qMin<qint64>(maxSize, INT_MAX / 2)));
    if (got < 0) {
        trouble = Problem::Damaged;
        setErrorString(QStringLiteral("the KMZ archive is damaged"));
        return -1;
    }
    inflated += got;
    if (inflated > largestKmzEntry) {
        trouble = Problem::TooLarge;
        return -1;
    }
    if (got > 0) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(got));
        return got;
    }
    // The end: checked here rather than by minizip, which skips the check where it does not
    // know the size.
    entryOpen = false;
    unzCloseCurrentFile(zip);
    if (crc != expectedCrc || (declaredSize >= 0 && inflated != declaredSize)) {
        trouble = Problem::Checksum;
        return -1;
    }
    return 0;
}
