// Number conversions of the preset reader that behave as the C library does in the "C" locale, whatever
// locale the host process runs with.
#pragma once

#include <string_view>

namespace fx {

// atof in the "C" locale: leading blanks skipped, then the longest prefix that forms a decimal or hexadecimal
// floating-point number, an infinity or a NaN; 0 when there is none. Overflow gives an infinity, underflow 0.
// A comma never counts as a decimal separator.
double parseDouble(std::string_view text);

// strtoul in the "C" locale for base 10 or 16: leading blanks, an optional sign (a minus negates modulo the
// type), for base 16 an optional "0x" prefix, then digits as far as they go; no digits give 0 and a value
// beyond the type gives its largest value.
unsigned long parseUnsigned(std::string_view text, int base);

} // namespace fx
