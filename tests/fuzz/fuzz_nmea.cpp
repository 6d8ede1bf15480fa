// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as an NMEA log, line by line.
#include "linereader.h"
#include "nmea.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the fuzzer's bytes without copying them; they stay valid until this function returns,
    // so they outlast the buffer and the reader.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader lines(buffer, 4096, 1024);
    SkipLog skips(QStringLiteral("fuzz.txt"));
    Track track;
    NmeaTrackBuilder builder(skips, track);
    QByteArray line;
    // Only a Line result reaches the builder; any other result but End is passed over and the loop
    // goes on.
    for (LineReader::Result result; (result = lines.next(line)) != LineReader::Result::End;) {
        if (result == LineReader::Result::Line) {
            builder.addLine(line, lines.lineNumber());
        }
    }
    // The day is a constant, not today's, so that an input that traps does so again on a later
    // day.
    builder.finish(daysFromCivil(2026, 6, 3));
    track.finish();
    for (const Fix &fix : track.points()) {
        if (fix.latitude() < -90 || fix.latitude() > 90 || fix.longitude() < -180 ||
            fix.longitude() > 180) {
            __builtin_trap();
        }
    }
    return 0;
}
