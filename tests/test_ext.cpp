// The software extended type: hand-worked cases of its rounding, then the short run of
// the differential check against the x87 unit (where there is one) and MPFR. The long
// run is scripts/ext_diff.sh.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "core/ext.h"
#include "tests/ext/oracle.h"

namespace {

using core::Extended;
using u64 = std::uint64_t;
constexpr u64 kTop = u64{1} << 63;

Extended bits(std::uint16_t se, u64 sig) {
    return Extended::from_bits(se, sig);
}
::testing::AssertionResult same(Extended got, std::uint16_t se, u64 sig) {
    if (got.sign_exponent() == se && got.significand() == sig) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "got " << got.sign_exponent() << ":"
                                         << got.significand() << ", want " << se << ":" << sig;
}

// Values worked out by hand: x = sig * 2^(field - 16383 - 63).
TEST(Extended, RoundsToNearestEvenAtTheSixtyFourthBit) {
    const Extended p63 = Extended(kTop);  // 2^63: its last place is 1
    const struct {
        const char* what;
        Extended got;
        std::uint16_t se;
        u64 sig;
    } cases[] = {
        // 1/3 = 1.0101...b * 2^-2; the 65th bit and beyond (1010...) round up.
        {"1/3", Extended(1) / Extended(3), 0x3FFD, 0xAAAAAAAAAAAAAAABull},
        // 2^63 + 1 + 1/2: a tie, to the even 2^63 + 2; from 2^63 + 2 it stays.
        {"tie up to even", p63 + Extended(1) + Extended(0.5), 0x403E, kTop + 2},
        {"tie down to even", p63 + Extended(2) + Extended(0.5), 0x403E, kTop + 2},
        // 2^64 - 1 + 1/2: a tie, up to 2^64, the next binade.
        {"tie into the next binade", Extended(~u64{0}) + Extended(0.5), 0x403F, kTop},
        {"2^64 exactly", Extended(~u64{0}) + Extended(1), 0x403F, kTop},
        // (2^32 + 3)(2^32 + 1) = 2^64 + 2^34 + 3: 65 bits ending in 1, a tie; the 64
        // bits above it (2^63 + 2^33 + 1) are odd, so up: 2^64 + 2^34 + 4.
        {"product tie", Extended((u64{1} << 32) + 3) * Extended((u64{1} << 32) + 1), 0x403F,
         kTop + (u64{1} << 33) + 2},
        // (2^32 + 1)^2 = 2^64 + 2^33 + 1: a tie, the 64 bits above it even: down.
        {"product tie to even", Extended((u64{1} << 32) + 1) * Extended((u64{1} << 32) + 1), 0x403F,
         kTop + (u64{1} << 32)},
        // 2^63 - 1/4: below 2^63 the last place is 1/2, so a tie between 2^63 - 1/2
        // (odd) and 2^63 (even).
        {"difference tie", p63 - Extended(0.25), 0x403E, kTop},
        // 0.1 as a double, widened exactly: 0x1.999999999999Ap-4.
        {"double widened", Extended(0.1), 0x3FFB, 0xCCCCCCCCCCCCD000ull},
        {"largest integer", Extended(~u64{0}), 0x403E, ~u64{0}},
        {"most negative", Extended(std::numeric_limits<std::int64_t>::min()), 0xC03E, kTop},
    };
    for (const auto& c : cases) EXPECT_TRUE(same(c.got, c.se, c.sig)) << c.what;
}

TEST(Extended, ZerosInfinitiesDenormalsAndNans) {
    const Extended zero, nzero = -Extended{}, one = 1;
    const Extended largest = bits(0x7FFE, ~u64{0}), tiny = bits(0, 1);  // 2^-16445
    const Extended indefinite = bits(0xFFFF, kTop | kTop >> 1);
    const struct {
        const char* what;
        Extended got, want;
    } cases[] = {
        {"-0 + -0", nzero + nzero, nzero},
        {"-0 + 0", nzero + zero, zero},
        {"x - x", one - one, zero},
        {"-0 * 5", nzero * Extended(5), nzero},
        {"0 / -5", zero / Extended(-5), nzero},
        {"overflow", largest * Extended(2), bits(0x7FFF, kTop)},
        {"1 / -0", one / nzero, bits(0xFFFF, kTop)},
        // Half the smallest denormal is a tie, to the even zero; three quarters round up.
        {"half the smallest denormal", tiny / Extended(2), zero},
        {"three quarters of it", tiny * Extended(0.75), tiny},
        {"a denormal product", bits(1, kTop) * Extended(0.5), bits(0, kTop >> 1)},
        {"back to normal", bits(0, kTop >> 1) * Extended(2), bits(1, kTop)},
        {"inf - inf", bits(0x7FFF, kTop) - bits(0x7FFF, kTop), indefinite},
        {"0 / 0", zero / zero, indefinite},
        {"0 * inf", zero * bits(0x7FFF, kTop), indefinite},
        {"root(-1)", core::root(Extended(-1)), indefinite},
        {"root(-0)", core::root(nzero), nzero},
        // A NaN operand comes back quiet; of two, the larger significand.
        {"NaN quieted", bits(0x7FFF, kTop | 5) + one, bits(0x7FFF, kTop | kTop >> 1 | 5)},
        {"larger NaN", bits(0x7FFF, kTop | kTop >> 1 | 1) * bits(0xFFFF, kTop | kTop >> 1 | 2),
         bits(0xFFFF, kTop | kTop >> 1 | 2)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(c.got, c.want.sign_exponent(), c.want.significand())) << c.what;
    EXPECT_TRUE(nzero == zero);
    EXPECT_FALSE(nzero < zero);
    EXPECT_FALSE(indefinite == indefinite);
    EXPECT_TRUE(indefinite != indefinite);
    EXPECT_FALSE(indefinite < one || one < indefinite || indefinite <= indefinite);
    EXPECT_TRUE(Extended(-3) < Extended(-2) && Extended(-2) <= Extended(-2) && tiny > zero);
}

// To float and double: one rounding from the 64 bits, never through double to float.
TEST(Extended, NarrowsOnce) {
    const u64 two53 = u64{1} << 53;
    EXPECT_EQ(static_cast<double>(Extended(two53 + 1)), 9007199254740992.0);  // tie, even
    EXPECT_EQ(static_cast<double>(Extended(two53 + 3)), 9007199254740996.0);  // tie, up
    EXPECT_EQ(static_cast<float>(Extended(16777217)), 16777216.0f);
    EXPECT_EQ(static_cast<float>(Extended(16777219)), 16777220.0f);
    // 1 + 2^-24 + 2^-60: through double the 2^-60 is lost and the tie goes to 1; once
    // rounded it is above the tie: 1 + 2^-23.
    const Extended x = bits(0x3FFF, kTop | kTop >> 24 | kTop >> 60);
    EXPECT_EQ(static_cast<float>(x), 1.0f + 0x1p-23f);
    EXPECT_EQ(static_cast<float>(static_cast<double>(x)), 1.0f);
    EXPECT_EQ(static_cast<float>(bits(0x7FFE, ~u64{0})), std::numeric_limits<float>::infinity());
    EXPECT_EQ(static_cast<double>(bits(0x3C01 - 52, kTop)), 0x1p-1074);  // the smallest denormal
    EXPECT_EQ(static_cast<double>(bits(0x3C01 - 53, kTop)), 0.0);        // half of it: even
    EXPECT_EQ(std::bit_cast<u64>(static_cast<double>(-Extended{})), kTop);
}

TEST(Extended, TruncatesToThirtyTwoBits) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Extended below32 = bits(0x401D, ~u64{0});  // 2^31 - 2^-33
    const struct {
        Extended v;
        std::int32_t want;
    } cases[] = {
        {Extended(2147483647) + Extended(0.75), 2147483647},
        {below32, 2147483647},
        {Extended(2147483648u), kMin},
        {Extended(-2147483647 - 1) - Extended(0.75), kMin},  // within (-2^31 - 1, -2^31]
        {Extended(std::int64_t{-2147483649LL}), kMin},
        {Extended(std::int64_t{-2147483649LL}) + Extended(0x1p-30), kMin},
        {Extended(-0.5), 0},
        {bits(0, 1), 0},
        {Extended(-1234.99), -1234},
        {bits(0x7FFF, kTop | kTop >> 1), kMin},
        {bits(0xFFFF, kTop), kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(core::trunc32(c.v), c.want);
}

// The root: its argument rounded to double, the root in 64 bits (integer roots worked
// out apart: isqrt(2 * 2^126) = 0xB504F333F9DE6484 with a remainder below it, so down;
// isqrt(3 * 2^126) = 0xDDB3D742C265539D with one above it, so up).
TEST(Extended, RootOfTheDoubleArgument) {
    EXPECT_TRUE(same(core::root(Extended(2)), 0x3FFF, 0xB504F333F9DE6484ull));
    EXPECT_TRUE(same(core::root(Extended(3)), 0x3FFF, 0xDDB3D742C265539Eull));
    EXPECT_TRUE(same(core::root(Extended(u64{1} << 62)), 0x401E, kTop));
    // 2^53 + 1 is 2^53 as a double: its root is 2^26 sqrt(2).
    EXPECT_TRUE(same(core::root(Extended((u64{1} << 53) + 1)), 0x4019, 0xB504F333F9DE6484ull));
    EXPECT_EQ(core::trunc32(core::root(Extended(800))), 28);
    EXPECT_EQ(core::trunc32(core::root(Extended(722))), 26);
}

// The short differential run: every operation on random operands and on each pair of
// edge cases, against the x87 unit (bits, NaN payloads too) and MPFR.
TEST(ExtendedDifferential, AgreesWithTheOraclesOnEveryOperation) {
    using extcheck::Op;
    const std::vector<extcheck::Operand>& edge = extcheck::edge_cases();
    for (Op op : extcheck::kOps) {
        std::mt19937_64 r(1234 + static_cast<int>(op));
        int mismatches = 0;
        auto check = [&](const extcheck::Operand& a, const extcheck::Operand& b) {
            const extcheck::Result got = extcheck::soft(op, a, b);
            if (extcheck::have_x87()) {
                const extcheck::Result hw = extcheck::x87(op, a, b);
                if (!extcheck::agrees(op, got, hw, true) && ++mismatches <= 5)
                    ADD_FAILURE() << "x87: " << extcheck::describe(op, a, b, got, hw);
            }
            const extcheck::Result mp = extcheck::mpfr(op, a, b);
            if (!extcheck::agrees(op, got, mp, false) && ++mismatches <= 5)
                ADD_FAILURE() << "MPFR: " << extcheck::describe(op, a, b, got, mp);
        };
        for (int n = 0; n < 20000; ++n) {
            const auto [a, b] = extcheck::operands(op, r);
            check(a, b);
        }
        for (const auto& a : edge)
            for (const auto& b : edge) check({a.x, a.x.significand()}, b);
        EXPECT_EQ(mismatches, 0) << extcheck::name(op);
    }
}

}  // namespace
