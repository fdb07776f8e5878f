// The number a typed handicap line starts with, on any text, against the C library's
// own reading of a decimal literal (strtod in the C locale), truncated toward zero
// and held to the 16-bit range. strtod also reads hexadecimal, infinities and NaN,
// which are no number here: such a line counts for what its decimal front reads, so
// "0x1A" is 0 and "inf" is 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "tests/fuzz/check.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int expected(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    if (i < line.size()) {
        const char c = line[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 0;  // inf, nan
        if (c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X'))
            return 0;  // the "0" before the x
    }
    const double v = std::strtod(line.c_str(), nullptr);  // stops at an embedded NUL too
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const int n = app::parse_number(line);
    FUZZ_CHECK(n >= -32768 && n <= 32767, std::to_string(n));
    const int want = expected(line);
    FUZZ_CHECK(n == want,
               "'" + line + "' gives " + std::to_string(n) + ", strtod " + std::to_string(want));
    return 0;
}
