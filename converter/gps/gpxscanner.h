#ifndef PENDRIX_GPXSCANNER_H
#define PENDRIX_GPXSCANNER_H

#include "gpxpoints.h"
#include "xmlscanner.h"

#include <QIODevice>
#include <functional>

// Reads the points of a GPX file through XmlScanner. Where the scanner gives up it returns
// false, having handed nothing to `skips`; the caller then reads the file with
// QXmlStreamReader, which reports any damage precisely. `progress` gets the bytes read so far.
bool scanGpx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress);

#endif
