// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: arbitrary bytes as a timestamp of a log and of XML, a duration, a zone
// offset, a zone of any form and a number.
#include "datazone.h"
#include "numbertext.h"
#include "timeparse.h"
#include "xmltext.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // The XML form is a narrower form of the same dates and times: whatever it reads, a log
    // reads as the same instant.
    if (const std::optional<TimeMs> time = parseXmlDateTime(text.constData(), text.size())) {
        if (parseTimestamp(text, 0) != time) {
            __builtin_trap();
        }
    }
    parseDuration(text);
    parseZoneOffset(text);
    DataZone::parse(text);
    // Local times in a zone with summer time stay in the years they can be written in.
    static const DataZone summerTime = DataZone::parse("Europe/Zurich").value_or(DataZone::utc());
    LocalTimes local(summerTime);
    if (const std::optional<TimeMs> time = parseTimestamp(text, local)) {
        if (!isWritableTime(*time)) {
            __builtin_trap();
        }
    }

    // A number must be the double std::from_chars gives, however it was read; one too small for
    // a double is 0 (one too large is no number at all).
    if (const std::optional<double> number = parseDecimal({text.constData(), size})) {
        const char *begin = text.constData() + (size > 0 && text[0] == '+' ? 1 : 0);
        double expected = 0;
        const auto [end, error] = std::from_chars(begin, text.constData() + size, expected);
        const bool underflow = error == std::errc::result_out_of_range;
        if ((error != std::errc() && !underflow) || end != text.constData() + size ||
            (underflow ? *number != 0 : std::memcmp(&expected, &*number, sizeof expected) != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
