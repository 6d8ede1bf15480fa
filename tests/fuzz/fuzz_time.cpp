// libFuzzer target: arbitrary bytes as a timestamp, a duration and a zone offset.
#include "timeparse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    if (const std::optional<TimeMs> time = parseTimestamp(text, 90)) {
        // Whatever parses must print as a time and read back as the same instant.
        const QByteArray printed = formatIsoUtc(*time).toLatin1();
        if (parseTimestamp(printed, 0) != time) {
            __builtin_trap();
        }
    }
    parseDuration(text);
    parseZoneOffset(text);
    return 0;
}
