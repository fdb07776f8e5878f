// Decimal text of floats and doubles: the printf-and-strtod way, which the page's
// build uses, writes exactly what std::to_chars writes.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "session/decimal.h"

namespace {

// The reference text: std::to_chars with no format or precision gives the shortest digits that
// read back to the same value, in fixed or scientific form, whichever is shorter, and fixed on a
// tie. So 0.001 stays "0.001" against the equally long "1e-03", while 0.0001 becomes "1e-04".
template <class T>
std::string by_to_chars(T v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, end);
}

TEST(Decimal, EdgeValuesAsToChars) {
    // Values around the switch between the two forms, subnormals, the largest double, and
    // 9007199254740993 (2^53 + 1), which no double holds and which rounds to ...992.
    const std::vector<double> doubles = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.1,
        0.0001,
        0.001,
        1e-5,
        123456.0,
        1e15,
        1e16,
        1e17,
        1e21,
        1e22,
        1e23,
        5e-324,
        2.2250738585072014e-308,
        1.7976931348623157e308,
        20.025366,
        0.3,
        2.0 / 3,
        9007199254740993.0,
        8.0,
        1024.0,
        0.5,
        4.35,
        100.0,
        1e100,
        123.456e-200,
        std::ldexp(1.0, 54),
        std::ldexp(1.0, -1074),
        std::ldexp(1.0, 1023),
        std::ldexp(1.0, 90),
    };
    for (const double d : doubles) {
        EXPECT_EQ(session::detail::shortest_by_printf(d), by_to_chars(d)) << d;
        EXPECT_EQ(session::detail::shortest_by_printf(-d), by_to_chars(-d)) << d;
    }
    const std::vector<float> floats = {
        0.0f,   1.0f,      0.1f,    7.038531e-26f, 16777216.0f, 1e10f, 3.4e38f, 1.17549435e-38f,
        1e-45f, 0.333333f, 1024.0f, 8e-5f,         123456.7f};
    for (const float f : floats) {
        EXPECT_EQ(session::detail::shortest_by_printf(f), by_to_chars(f)) << f;
        EXPECT_EQ(session::detail::shortest_by_printf(-f), by_to_chars(-f)) << f;
    }
}

// Random bit patterns over the whole range, and random powers of two (where the gap
// below a number is half the gap above it).
// The sanitizers find nothing more in a number's printing, at twice the cost.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomValues = 40000;
#else
constexpr int kRandomValues = 200000;
#endif

TEST(Decimal, RandomValuesAsToChars) {
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 rng(20261224);
    int checked = 0;
    for (int i = 0; i < kRandomValues; ++i) {
        const double d = std::bit_cast<double>(rng());
        // Random bits can also form infinities and NaNs, which have no decimal digits to compare.
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(session::detail::shortest_by_printf(d), by_to_chars(d)) << d;
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        ASSERT_EQ(session::detail::shortest_by_printf(f), by_to_chars(f)) << f;
        ++checked;
    }
    // From the smallest subnormal to the largest power of two a double holds; 2^1024 would be
    // infinite.
    for (int e = -1074; e <= 1023; ++e) {
        const double d = std::ldexp(1.0, e);
        ASSERT_EQ(session::detail::shortest_by_printf(d), by_to_chars(d)) << e;
    }
    for (int e = -149; e <= 127; ++e) {
        const float f = std::ldexp(1.0f, e);
        ASSERT_EQ(session::detail::shortest_by_printf(f), by_to_chars(f)) << e;
    }
    // Guards against a loop that skips nearly everything and passes without comparing.
    EXPECT_GT(checked, kRandomValues / 2);
}

TEST(Decimal, ReadsTheNumberAtTheFront) {
    double d = 7;
    EXPECT_TRUE(session::read_decimal("2.5e1xyz", &d));
    EXPECT_EQ(d, 25.0);
    EXPECT_TRUE(session::read_decimal("-0.125", &d));
    EXPECT_EQ(d, -0.125);
    // Set again so that the last check shows the refused texts left the target alone.
    d = 7;
    // Plain strtod would accept a leading plus sign or blank; here both are refused, as
    // std::from_chars does.
    EXPECT_FALSE(session::read_decimal("+1", &d));
    EXPECT_FALSE(session::read_decimal(" 1", &d));
    EXPECT_FALSE(session::read_decimal("x", &d));
    EXPECT_FALSE(session::read_decimal("1e999", &d));
    EXPECT_EQ(d, 7.0);
    float f = 0;
    // Rounding this text to a double and then to a float can land on the neighbouring float, so it
    // must be read as a float directly.
    EXPECT_TRUE(session::read_decimal("7.038531e-26", &f));
    EXPECT_EQ(f, 7.038531e-26f);
}

}  // namespace
