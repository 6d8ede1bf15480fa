#ifndef PENDRIX_GPXSCANNER_H
#define PENDRIX_GPXSCANNER_H

#include "gpxpoints.h"

#include <QIODevice>
#include <functional>
#include <vector>

// A point the scanner passed over: its line and why.
struct GpxSkip {
    qint64 lineNumber;
    const char *reason;
};

// Reads the points of a GPX file as GPX writers lay them out, several times faster than a
// general XML parser: tags, attributes, comments and the text of a point's time and
// elevation. Anything else (a DTD, CDATA, entity references where values are read, an encoding
// other than UTF-8, tags that do not match, an element left open, a value longer than its
// buffer) makes it give up and return false; the caller then reads the file with
// QXmlStreamReader, which reports any damage precisely. Skips are handed back in `skips` so
// that a file given up on is not counted twice. `progress` gets the bytes read so far.
bool scanGpx(QIODevice &device, GpxTrackBuilder &builder, std::vector<GpxSkip> &skips,
             const std::function<void(qint64)> &progress);

#endif
