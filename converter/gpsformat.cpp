#include "gpsformat.h"

#include <limits>

QByteArray GpsSource::wholeFile()
{
    const qint64 size = openFile.size();
    if (size <= 0 || size > std::numeric_limits<int>::max()) {
        // QByteArray holds at most 2 GiB; larger logs are read in pieces by their reader.
        return {};
    }
    if (uchar *mapped = openFile.map(0, size)) {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size));
    }
    if (readWhole.isEmpty() && openFile.seek(0)) {
        readWhole = openFile.readAll();
    }
    return readWhole;
}
