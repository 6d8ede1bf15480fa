#include "xmlgps.h"

void reportSkips(const ScannedSkips &skips, GpsSource &source)
{
    for (const ScannedSkips::Example &skip : skips.firstOnes()) {
        source.skip(skip.lineNumber, skip.reason);
    }
    for (const auto &[reason, times] : skips.others()) {
        source.skipLog().skipCounted(reason, times);
    }
}

GpsReadResult readXmlGps(GpsSource &source, Track &track, const XmlGpsReaders &readers)
{
    ScannedSkips skips;
    if (readers.scan(source.file(), track, skips,
                     [&source](qint64 bytes) { source.progressAt(bytes); })) {
        reportSkips(skips, source);
        return {};
    }
    // Something the scanner leaves to a full XML parser: read again from the start.
    track.mutablePoints().clear();
    if (!source.file().seek(0)) {
        return GpsReadResult::damaged(source.file().errorString(), 0);
    }
    return readers.readWithQt(source.file(), source, track);
}

GpsReadResult xmlEnding(const QXmlStreamReader &xml, const XmlGuard &guard)
{
    switch (guard.limitHit()) {
    case XmlGuard::Limit::Token:
        return GpsReadResult::stopped(GpsReadResult::Status::XmlTokenTooLong, guard.limitLine());
    case XmlGuard::Limit::Nesting:
        return GpsReadResult::stopped(GpsReadResult::Status::XmlTooDeep, guard.limitLine());
    case XmlGuard::Limit::None:
        break;
    }
    if (xml.hasError()) {
        return GpsReadResult::damaged(xml.errorString(), xml.lineNumber());
    }
    return {};
}
