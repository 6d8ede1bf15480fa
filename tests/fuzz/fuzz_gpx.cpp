// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as GPX, read by the lean scanner and by QXmlStreamReader.
#include "gpx.h"
#include "scannedasparsed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return checkScannedAsParsed(data, size, {scanGpx, readGpxWithQt}, QStringLiteral("fuzz.gpx"));
}
