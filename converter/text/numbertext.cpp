#include "numbertext.h"

#include <cctype>
#include <charconv>
#include <cmath>

std::optional<double> parseDecimal(std::string_view text)
{
    // std::from_chars takes no "+" sign of its own.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Digits or a point must start the number, which rules out "nan" and "inf".
    const std::size_t start = text.front() == '-' ? 1 : 0;
    if (start >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[start])) != 0 || text[start] == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
