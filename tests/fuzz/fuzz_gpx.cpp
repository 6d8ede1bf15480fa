// libFuzzer target: arbitrary bytes as GPX. Whatever the lean scanner reads to its end, the
// full XML parser must read into the same fixes.
#include "gpx.h"
#include "gpxscanner.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer scanned(&bytes);
    scanned.open(QIODevice::ReadOnly);
    Track fast;
    GpxTrackBuilder builder(fast);
    GpxSkips skips;
    if (!scanGpx(scanned, builder, skips, [](qint64) {})) {
        return 0;
    }
    QBuffer parsed(&bytes);
    parsed.open(QIODevice::ReadOnly);
    QFile unused;
    GpsLogOptions options;
    SkipLog skipLog(QStringLiteral("fuzz.gpx"));
    GpsSource source(unused, QByteArray(), options, skipLog, [](int) {});
    Track full;
    const GpsReadResult result = readGpxWithQt(parsed, source, full);
    // The scanner accepts a little that XML does not (text after the root, say); there the
    // parser stops early. Up to that point both must agree.
    if (result.status == GpsReadResult::Status::Read &&
        (full.size() != fast.size() || skips.total() != skipLog.total())) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < qMin(full.size(), fast.size()); ++i) {
        const Fix &a = fast.points()[i];
        const Fix &b = full.points()[i];
        if (a.time != b.time || a.latitudeE7 != b.latitudeE7 || a.longitudeE7 != b.longitudeE7 ||
            a.startsSegment != b.startsSegment) {
            __builtin_trap();
        }
    }
    return 0;
}
