#ifndef PENDRIX_NUMBERTEXT_H
#define PENDRIX_NUMBERTEXT_H

#include <optional>
#include <string_view>

// A decimal number such as "-12.5", "+3", "1e-3" or ".5", read the same whatever the process's
// locale says: the decimal separator is always ".". The whole text must be the number (no
// spaces), and it must be finite: "nan", "inf" and hexadecimal are no numbers here.
std::optional<double> parseDecimal(std::string_view text);

#endif
