// The integer square root of the friction against the game's own square root in
// extended precision, on the numbers where they could part: every small number, the
// squares and their neighbours, the edge of the integer path at 2^52, negatives, and
// random numbers of every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/types.h"

namespace {

core::i32 by_ext(core::i64 v) {
    return core::trunc32(core::root(static_cast<core::ext>(v)));
}

TEST(Root32, AgreesWithTheExtendedRoot) {
    for (core::i64 v = -5; v <= 70000; ++v) ASSERT_EQ(core::root32(v), by_ext(v)) << v;
    for (core::i64 n = 2; n < (core::i64{1} << 26); n = n * 5 / 4 + 1) {
        for (core::i64 v : {n * n - 1, n * n, n * n + 1, n * n + 2 * n, (n + 1) * (n + 1) - 1})
            ASSERT_EQ(core::root32(v), by_ext(v)) << v;
    }
    constexpr core::i64 kEdge = core::i64{1} << 52;
    for (core::i64 v = kEdge - 3; v <= kEdge + 3; ++v) ASSERT_EQ(core::root32(v), by_ext(v)) << v;
    for (core::i64 v : {core::i64{-1} << 40, core::i64{INT32_MIN}, core::i64{INT64_MAX},
                        core::i64{1} << 62, (core::i64{1} << 62) + 12345})
        ASSERT_EQ(core::root32(v), by_ext(v)) << v;
    std::mt19937_64 r(52);
    for (int k = 0; k < 200000; ++k) {
        const int bits = static_cast<int>(r() % 63);
        const core::i64 v = static_cast<core::i64>(r() >> (64 - bits - 1));
        ASSERT_EQ(core::root32(v), by_ext(v)) << v;
    }
}

}  // namespace
