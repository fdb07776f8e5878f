// Decimal text of floats and doubles: std::to_chars and std::from_chars where the C++
// library has them for floating point, and the same results through printf and strtod
// where it does not.
#include "session/decimal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define BILLIARD_FLOAT_CHARCONV 1
#endif

namespace session {

namespace {

double read_back(const char* s, double) {
    return std::strtod(s, nullptr);
}
float read_back(const char* s, float) {
    return std::strtof(s, nullptr);
}

// `digits` (no leading zero) times ten to `exp` (the exponent of the first digit), in
// the shorter of the fixed and the scientific form, fixed on a tie. A fixed form that
// needs zeros after the digits shows the digits of `a`, the number itself, in their
// place: of the forms of that length it is the nearest.
std::string layout(bool negative, const std::string& digits, int exp, double a) {
    std::string sci = digits.substr(0, 1);
    if (digits.size() > 1) sci += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    sci += e;
    std::string fixed;
    const int n = static_cast<int>(digits.size());
    if (exp < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else if (exp + 1 >= n) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", a);
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exp + 1));
    }
    const std::string sign = negative ? "-" : "";
    return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

// The shortest digits that read back as `v`; among those of one length, the nearest
// to `v` (the correctly rounded one, or where that does not read back, a neighbour).
template <class T>
std::string shortest(T v, int max_digits) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const bool negative = v < 0;
    const T a = negative ? -v : v;
    char buf[64];
    for (int p = 1; p <= max_digits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(a));
        // d.ddde[+-]xx: the digits as a whole number, and the exponent.
        std::string digits;
        const char* q = buf;
        for (; *q != 'e'; ++q)
            if (*q != '.') digits += *q;
        const int exp = std::atoi(q + 1);
        const long long m = std::atoll(digits.c_str());
        long long low = 1;
        for (int i = 1; i < p; ++i) low *= 10;
        const long long high = low * 10;
        // The rounded digits first, then the neighbour on the side where `a` lies: the
        // digits cut off rather than rounded show whether the rounding went up.
        std::snprintf(buf, sizeof buf, "%.*e", p + 24, static_cast<double>(a));
        std::string cut;
        for (const char* r = buf; *r != 'e' && static_cast<int>(cut.size()) < p; ++r)
            if (*r != '.') cut += *r;
        const bool rounded_up = std::atoll(cut.c_str()) != m;
        const long long candidates[2] = {m, rounded_up ? m - 1 : m + 1};
        for (const long long c : candidates) {
            if (c < low || c >= high) continue;
            const std::string d = std::to_string(c);
            char text[64];
            std::snprintf(text, sizeof text, "%se%d", d.c_str(), exp - p + 1);
            if (read_back(text, T{}) != a) continue;
            // Drop trailing zeros: they are no digits of the shortest form.
            std::size_t keep = d.size();
            while (keep > 1 && d[keep - 1] == '0') --keep;
            return layout(negative, d.substr(0, keep), exp, static_cast<double>(a));
        }
    }
    // Not reached for a finite `v`: its digits rounded to max_digits (17 at most, the
    // digits of a double) always read back.
    std::snprintf(buf, sizeof buf, "%.*g", max_digits < 17 ? max_digits : 17,
                  static_cast<double>(v));
    return buf;
}

template <class T>
bool read_text(std::string_view text, T* out) {
    if (text.empty() || text.front() == '+' || text.front() == ' ') return false;
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const T v = std::is_same_v<T, float> ? static_cast<T>(std::strtof(s.c_str(), &end))
                                         : static_cast<T>(std::strtod(s.c_str(), &end));
    if (end == s.c_str() || errno == ERANGE) return false;
    *out = v;
    return true;
}

}  // namespace

namespace detail {
std::string shortest_by_printf(double v) {
    return shortest(v, 17);
}
std::string shortest_by_printf(float v) {
    return shortest(v, 9);
}
}  // namespace detail

#ifdef BILLIARD_FLOAT_CHARCONV

namespace {
template <class T>
std::string by_to_chars(T v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}
template <class T>
bool by_from_chars(std::string_view text, T* out) {
    T v{};
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return false;
    *out = v;
    return true;
}
}  // namespace

std::string shortest_decimal(double v) {
    return by_to_chars(v);
}
std::string shortest_decimal(float v) {
    return by_to_chars(v);
}
std::string general_decimal(float v, int digits) {
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return std::string(buf, end);
}
bool read_decimal(std::string_view text, double* out) {
    return by_from_chars(text, out);
}
bool read_decimal(std::string_view text, float* out) {
    return by_from_chars(text, out);
}

#else

std::string shortest_decimal(double v) {
    return detail::shortest_by_printf(v);
}
std::string shortest_decimal(float v) {
    return detail::shortest_by_printf(v);
}
std::string general_decimal(float v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    return buf;
}
bool read_decimal(std::string_view text, double* out) {
    return read_text(text, out);
}
bool read_decimal(std::string_view text, float* out) {
    return read_text(text, out);
}

#endif

}  // namespace session
