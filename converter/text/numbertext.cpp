#include "numbertext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Plain decimals as logs write them millions of times ("4807.0380", "-12.5") have few enough
// digits that the division of two exact doubles gives the nearest double, the value
// std::from_chars gives too, in a fraction of its time (Clinger's fast path).
constexpr std::uint64_t largestExactInteger = std::uint64_t(1) << 53;
constexpr std::array<double, 23> exactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Below 10^19, so that the digits never overflow 64 bits.
constexpr int mostFastDigits = 19;

// Digits with at most one point, read exactly; none when the text is of another form or too
// long for it.
std::optional<double> plainDecimal(std::string_view digits)
{
    std::uint64_t mantissa = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : digits) {
        if (c >= '0' && c <= '9') {
            if (++count > mostFastDigits) {
                return std::nullopt;
            }
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || mantissa > largestExactInteger || decimals >= int(exactPowersOfTen.size())) {
        return std::nullopt;
    }
    return double(mantissa) / exactPowersOfTen[std::size_t(decimals)];
}

} // namespace

std::optional<double> parseDecimal(std::string_view text)
{
    // std::from_chars takes no "+" sign of its own.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) {
        text.remove_prefix(1);
    }
    const bool minus = !plus && !text.empty() && text.front() == '-';
    const std::string_view magnitude = minus ? text.substr(1) : text;
    // Digits or a point must start the number, which rules out "nan", "inf" and a second sign.
    if (magnitude.empty() ||
        !((magnitude.front() >= '0' && magnitude.front() <= '9') || magnitude.front() == '.')) {
        return std::nullopt;
    }
    if (const std::optional<double> plain = plainDecimal(magnitude)) {
        return minus ? -*plain : *plain;
    }
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
