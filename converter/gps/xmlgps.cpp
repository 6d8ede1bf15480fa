// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlgps.h"

#include "gpsfailures.h"
#include "report.h"

// Reads an XML GPS log with a fast scan first and with the full parser only if the scan gives up.
// Points skipped during the scan are held apart from the source and passed on once it succeeds, so
// a log read twice does not count them twice. A separate step turns the state of the full parser
// and its guard into the result.
void reportSkips(const ScannedSkips &skips, GpsSource &source)
{
    for (const ScannedSkips::Example &skip : skips.firstOnes()) {
        source.skip(skip.lineNumber, skip.reason);
    }
    // Beyond the examples only a count per reason was kept, so these carry no line number.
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
    // The scan has moved the file position, and the second read must start at byte 0.
    if (!source.file().seek(0)) {
        return GpsReadResult::damaged(source.file().errorString(), 0);
    }
    return readers.readWithQt(source.file(), source, track);
}

GpsReadResult xmlEnding(const QXmlStreamReader &xml, const XmlGuard &guard, const QString &shownLog)
{
    // Asked before the parser's own error, so that a limit wins when both are present.
    switch (guard.limitHit()) {
    case XmlGuard::Limit::Token:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 holds at line %2 a single XML text, comment or tag "
                           "longer than %3, the longest that is read. Check that it is the GPS "
                           "log you meant; a log of this kind never holds one so long.")
                .arg(shownLog, QString::number(guard.limitLine()), shownSize(longestXmlToken)));
    case XmlGuard::Limit::Nesting:
        return GpsReadResult::failed(
            QStringLiteral("The GPS log %1 nests its XML elements deeper than %2 levels at line "
                           "%3, the deepest that is read. Check that it is the GPS log you meant.")
                .arg(shownLog, groupedNumber(deepestXmlNesting),
                     QString::number(guard.limitLine())));
    case XmlGuard::Limit::None:
        break;
    }
    if (xml.hasError()) {
        return GpsReadResult::damaged(xml.errorString(), xml.lineNumber());
    }
    return {};
}
