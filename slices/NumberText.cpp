// Locale-independent atof and strtoul for the preset reader, built on std::from_chars.
#include "slices/NumberText.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace fx {

namespace {

// isspace in the "C" locale.
bool isCBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

bool isDigitOf(char c, bool hex) {
    return digitValue(c) < (hex ? 16 : 10);
}

// from_chars leaves its output alone when a non-zero number lies beyond the double range. Whether it was an
// overflow or an underflow follows from the position of the first significant digit plus the exponent; in
// that situation the sum is hundreds of decades away from zero, so its sign decides.
bool overflowsDouble(std::string_view matched, bool hex) {
    constexpr int64_t kSaturate = int64_t(1) << 40;
    size_t i = 0;
    int64_t integerDigits = 0;
    int64_t zerosAfterPoint = 0;
    bool significant = false;
    for (; i < matched.size() && isDigitOf(matched[i], hex); ++i) {
        if (significant || matched[i] != '0') {
            significant = true;
            ++integerDigits;
        }
    }
    if (i < matched.size() && matched[i] == '.') {
        for (++i; i < matched.size() && isDigitOf(matched[i], hex); ++i) {
            if (significant)
                continue;
            if (matched[i] != '0')
                significant = true;
            else
                ++zerosAfterPoint;
        }
    }
    const int64_t lead = integerDigits > 0 ? integerDigits : -zerosAfterPoint;
    int64_t exponent = 0;
    if (i < matched.size()) {
        ++i; // 'e' or 'p': from_chars only matches it when exponent digits follow
        bool negative = false;
        if (i < matched.size() && (matched[i] == '+' || matched[i] == '-'))
            negative = matched[i++] == '-';
        for (; i < matched.size() && isDigitOf(matched[i], false); ++i)
            exponent = exponent < kSaturate ? exponent * 10 + (matched[i] - '0') : exponent;
        if (negative)
            exponent = -exponent;
    }
    return (hex ? lead * 4 : lead) + exponent > 0;
}

double convert(const char* first, const char* last, bool hex, bool& matched) {
    double value = 0.0;
    const auto format = hex ? std::chars_format::hex : std::chars_format::general;
    const std::from_chars_result r = std::from_chars(first, last, value, format);
    matched = r.ptr != first;
    if (r.ec == std::errc::result_out_of_range) {
        if (overflowsDouble(std::string_view(first, size_t(r.ptr - first)), hex))
            return std::numeric_limits<double>::infinity();
        return 0.0;
    }
    return r.ec == std::errc() ? value : 0.0;
}

// Leading white space as the C library skips it, then one optional sign; returns where the digits start.
const char* skipBlanksAndSign(const char* p, const char* end, bool* negative) {
    while (p < end && isCBlank(*p))
        ++p;
    *negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        *negative = *p++ == '-';
    return p;
}

} // namespace

double parseDouble(std::string_view text) {
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* p = skipBlanksAndSign(text.data(), end, &negative);
    // from_chars would take a second sign; atof does not.
    if (p == end || *p == '+' || *p == '-')
        return 0.0;
    const bool hexPrefix = end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hexPrefix && (isDigitOf(p[2], true) || (p[2] == '.' && end - p >= 4 && isDigitOf(p[3], true)))) {
        bool matched = false;
        const double value = convert(p + 2, end, true, matched);
        return negative ? -value : value;
    }
    bool matched = false;
    const double value = convert(p, end, false, matched);
    if (!matched)
        return 0.0;
    return negative ? -value : value;
}

unsigned long parseUnsigned(std::string_view text, int base) {
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* p = skipBlanksAndSign(text.data(), end, &negative);
    if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isDigitOf(p[2], true))
        p += 2;
    unsigned long value = 0;
    bool overflow = false;
    for (; p < end && digitValue(*p) < base; ++p) {
        const auto digit = static_cast<unsigned long>(digitValue(*p));
        if (value > (ULONG_MAX - digit) / static_cast<unsigned long>(base))
            overflow = true;
        else
            value = value * static_cast<unsigned long>(base) + digit;
    }
    if (overflow)
        return ULONG_MAX;
    return negative ? 0ul - value : value;
}

} // namespace fx
