// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbertext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>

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

// Whether a number that std::from_chars found out of a double's range lies below 1, where it
// underflowed, rather than above: the power of ten of its first digit that is not 0, plus its
// exponent, is negative. Its text is a number in from_chars's form.
bool isBelowOne(std::string_view magnitude)
{
    std::int64_t order = 0;
    std::size_t i = 0;
    bool point = false;
    bool significant = false;
    for (; i < magnitude.size() && magnitude[i] != 'e' && magnitude[i] != 'E'; ++i) {
        const char c = magnitude[i];
        if (c == '.') {
            point = true;
        } else if (significant) {
            order += point ? 0 : 1;
        } else if (c != '0') {
            significant = true;
            order = point ? order - 1 : 0;
        } else if (point) {
            --order;
        }
    }
    if (!significant) {
        return true;
    }
    std::string_view exponentText = magnitude.substr(std::min(i + 1, magnitude.size()));
    const bool negative = !exponentText.empty() && exponentText.front() == '-';
    if (!exponentText.empty() && (exponentText.front() == '-' || exponentText.front() == '+')) {
        exponentText.remove_prefix(1);
    }
    // Capped far beyond any order the digits of one line can make up for.
    constexpr std::int64_t cap = std::int64_t(1) << 40;
    std::int64_t exponent = 0;
    for (const char c : exponentText) {
        exponent = std::min(exponent * 10 + (c - '0'), cap);
    }
    return order + (negative ? -exponent : exponent) < 0;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size() &&
           std::equal(text.cbegin(), text.cend(), lowerCase.cbegin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> lowerCaseWords)
{
    return std::any_of(lowerCaseWords.begin(), lowerCaseWords.end(),
                       [text](std::string_view word) { return equalsIgnoringCase(text, word); });
}

} // namespace

bool isMissingValueMark(std::string_view text)
{
    // What R, spreadsheets and instruments write for a value they lack; C's printf writes a
    // sign before "nan" and "inf" too.
    if (text == "-" || isOneOf(text, {"na", "n/a", "#n/a"})) {
        return true;
    }
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    return isOneOf(text, {"nan", "inf", "infinity"});
}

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
    if (stop != end) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range && isBelowOne(magnitude)) {
        return 0.0;
    }
    if (error != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
