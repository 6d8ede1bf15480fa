// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_NUMBERTEXT_H
#define PENDRIX_NUMBERTEXT_H

#include <optional>
#include <string_view>

// A decimal number such as "-12.5", "+3", "1e-3", ".5" or "5.", read the same whatever the
// process's locale says: the decimal separator is always ".". The whole text must be the
// number (no blanks), and it must be finite: "nan", "inf", hexadecimal and a second sign
// ("+-5") are no numbers here, and neither is one too large for a double ("1e400"); one too
// small for it ("1e-400") is 0. The value is the double nearest to the text, as
// std::from_chars gives it. Every log's numbers are read by this one function.
std::optional<double> parseDecimal(std::string_view text);

// Whether a field that is no number stands for a missing value, as instruments and
// spreadsheets write it among numbers: "NaN", "NA", "N/A", "#N/A", "-", "inf" or "infinity"
// (with or without a sign), in any case. Empty text is not such a mark; words are not either.
bool isMissingValueMark(std::string_view text);

#endif
