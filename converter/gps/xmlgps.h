// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLGPS_H
#define PENDRIX_XMLGPS_H

#include "gpsformat.h"
#include "xmlguard.h"
#include "xmlscanner.h"

#include <QXmlStreamReader>
#include <functional>

// What the XML GPS formats (GPX, TCX, KML) share.

// Hands the points a lean scanner passed over on to the report, as a full reader would have.
void reportSkips(const ScannedSkips &skips, GpsSource &source);

// The two ways of reading an XML GPS format: the lean scanner (xmlscanner.h), which returns
// false where it gives up and has then handed nothing to `skips`, and the full read with
// QXmlStreamReader, which reads whatever XML holds and words any damage.
struct XmlGpsReaders {
    bool (*scan)(QIODevice &device, Track &track, ScannedSkips &skips,
                 const std::function<void(qint64)> &progress);
    GpsReadResult (*readWithQt)(QIODevice &device, GpsSource &source, Track &track);
};
// Reads the file with the scanner; where it gives up (when it does is stated once, in
// xmlscanner.h), the fixes it found are dropped and the file is read again from its start with
// QXmlStreamReader, so that the result is always the full parser's. This is the one place that
// falls back.
GpsReadResult readXmlGps(GpsSource &source, Track &track, const XmlGpsReaders &readers);

// How a QXmlStreamReader that reads through `guard` ended: at the end, at a limit of the
// guard (the error, naming the log as `shownLog`), or at damage (where and why).
GpsReadResult xmlEnding(const QXmlStreamReader &xml, const XmlGuard &guard,
                        const QString &shownLog);

#endif
