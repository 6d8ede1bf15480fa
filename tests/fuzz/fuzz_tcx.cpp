// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as TCX, read by the lean scanner and by QXmlStreamReader.
#include "scannedasparsed.h"
#include "tcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return checkScannedAsParsed(data, size, {scanTcx, readTcxWithQt}, QStringLiteral("fuzz.tcx"));
}
