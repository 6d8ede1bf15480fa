#ifndef PENDRIX_TCXSCANNER_H
#define PENDRIX_TCXSCANNER_H

#include "tcxpoints.h"
#include "xmlscanner.h"

#include <QIODevice>
#include <functional>

// Reads the trackpoints of a TCX file through XmlScanner. Where the scanner gives up it
// returns false, having handed nothing to `skips`; the caller then reads the file with
// QXmlStreamReader. `progress` gets the bytes read so far.
bool scanTcx(QIODevice &device, Track &track, ScannedSkips &skips,
             const std::function<void(qint64)> &progress);

#endif
