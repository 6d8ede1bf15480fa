// libFuzzer target: arbitrary bytes as TCX. Whatever the lean scanner reads to its end, the
// full XML parser must read to its end too, into the same fixes and the same skips.
#include "tcx.h"
#include "tcxscanner.h"
#include "xmlgps.h"

#include <QBuffer>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool same(const Fix &a, const Fix &b)
{
    return a.time == b.time && a.latitudeE7 == b.latitudeE7 && a.longitudeE7 == b.longitudeE7 &&
           std::memcmp(&a.altitude, &b.altitude, sizeof a.altitude) == 0 &&
           a.startsSegment == b.startsSegment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer scanned(&bytes);
    scanned.open(QIODevice::ReadOnly);
    Track fast;
    TcxTrackBuilder builder(fast);
    ScannedSkips skips;
    if (!scanTcx(scanned, builder, skips, [](qint64) {})) {
        return 0;
    }
    QFile unused;
    GpsLogOptions options;
    SkipLog fastSkips(QStringLiteral("fuzz.tcx"));
    GpsSource fastSource(unused, QByteArray(), options, fastSkips, [](int) {});
    reportSkips(skips, fastSource);

    QBuffer parsed(&bytes);
    parsed.open(QIODevice::ReadOnly);
    SkipLog fullSkips(QStringLiteral("fuzz.tcx"));
    GpsSource fullSource(unused, QByteArray(), options, fullSkips, [](int) {});
    Track full;
    const GpsReadResult result = readTcxWithQt(parsed, fullSource, full);
    if (result.status != GpsReadResult::Status::Read) {
        qFatal("the scanner read what the parser stops at: %s at line %lld",
               qPrintable(result.damage), result.damagedAt);
    }
    if (full.size() != fast.size() || fastSkips.summary() != fullSkips.summary() ||
        fastSkips.examples() != fullSkips.examples()) {
        qFatal("fixes %zu and %zu, skips \"%s\" and \"%s\", first \"%s\" and \"%s\"", fast.size(),
               full.size(), qPrintable(fastSkips.summary()), qPrintable(fullSkips.summary()),
               qPrintable(fastSkips.examples().join(QLatin1Char(';'))),
               qPrintable(fullSkips.examples().join(QLatin1Char(';'))));
    }
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (!same(fast.points()[i], full.points()[i])) {
            qFatal("fix %zu differs", i);
        }
    }
    return 0;
}
