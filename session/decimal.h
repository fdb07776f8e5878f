// Floating-point numbers as decimal text, exactly as std::to_chars writes them and
// std::from_chars reads them. Where the C++ library has no floating-point to_chars
// (emscripten's) the same text is found through the C library's printf and strtod,
// which round exactly.
#pragma once

#include <string>
#include <string_view>

namespace session {

// The shortest decimal that reads back as `v` (finite), as std::to_chars(first,
// last, v) writes it: fixed or scientific, whichever is shorter, fixed on a tie.
std::string shortest_decimal(double v);
std::string shortest_decimal(float v);
// `digits` significant digits, as std::to_chars(..., chars_format::general, digits).
std::string general_decimal(float v, int digits);
// The decimal number at the front of `text`, read as std::from_chars reads it
// (no blanks or '+' before it); false when there is none or it is out of range.
bool read_decimal(std::string_view text, double* out);
bool read_decimal(std::string_view text, float* out);

namespace detail {
// The printf-and-strtod way, built everywhere so that it can be checked against the
// C++ library where that has it.
std::string shortest_by_printf(double v);
std::string shortest_by_printf(float v);
}  // namespace detail

}  // namespace session
