// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SCANNEDASPARSED_H
#define PENDRIX_SCANNEDASPARSED_H

// The frame of the differential fuzz targets of the XML GPS formats: whatever the lean scanner
// reads to its end, QXmlStreamReader must read to its end too, into the same fixes and the
// same skips. Any difference ends the run with qFatal, which libFuzzer reports as a crash.
#include "xmlgps.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool sameFix(const Fix &a, const Fix &b)
{
    return a.time == b.time && a.latitudeE7 == b.latitudeE7 && a.longitudeE7 == b.longitudeE7 &&
           std::memcmp(&a.altitude, &b.altitude, sizeof a.altitude) == 0 &&
           a.startsSegment == b.startsSegment;
}

inline int checkScannedAsParsed(const uint8_t *data, size_t size, const XmlGpsReaders &readers,
                                const QString &fileName)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer scanned(&bytes);
    scanned.open(QIODevice::ReadOnly);
    Track fast;
    ScannedSkips skips;
    if (!readers.scan(scanned, fast, skips, [](qint64) {})) {
        return 0;
    }
    QFile unused;
    GpsLogOptions options;
    SkipLog fastSkips(fileName);
    GpsSource fastSource(unused, QByteArray(), options, fastSkips, [](int) {});
    reportSkips(skips, fastSource);

    QBuffer parsed(&bytes);
    parsed.open(QIODevice::ReadOnly);
    SkipLog fullSkips(fileName);
    GpsSource fullSource(unused, QByteArray(), options, fullSkips, [](int) {});
    Track full;
    const GpsReadResult result = readers.readWithQt(parsed, fullSource, full);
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
        if (!sameFix(fast.points()[i], full.points()[i])) {
            qFatal("fix %zu differs", i);
        }
    }
    return 0;
}

#endif
