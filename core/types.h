// Number types of the game: its `int` is 16 bits, its `long` 32 bits, and its
// floating point is extended precision (core::ext, core/ext.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/ext.h"

namespace core {

using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// A 32-bit result formed in 64 bits and wrapped to 32 as the 32-bit machine did.
constexpr i32 wrap32(i64 v) {
    return static_cast<i32>(static_cast<std::uint32_t>(v));
}
constexpr i16 wrap16(i64 v) {
    return static_cast<i16>(static_cast<std::uint16_t>(v));
}
// A 16-bit counter or score moved by d, wrapping.
constexpr void add16(i16& v, int d) {
    v = wrap16(static_cast<i64>(v) + d);
}
// The three 32-bit operations of the physics, wrapping.
constexpr i32 add32(i32 a, i32 b) {
    return wrap32(static_cast<i64>(a) + b);
}
constexpr i32 sub32(i32 a, i32 b) {
    return wrap32(static_cast<i64>(a) - b);
}
constexpr i32 mul32(i32 a, i32 b) {
    return wrap32(static_cast<i64>(a) * b);
}

// Floating point to a 16-bit int, truncating toward zero (through 32 bits).
inline i16 trunc16(ext v) {
    return wrap16(trunc32(v));
}

// The game's square root of a whole number v, truncated to 32 bits: trunc32(root(v)),
// worked out in integers. Below 2^52 that is the integer square root: v is exact as a
// double, and the root of a v that is no square lies further below the next integer
// (more than 2^-27) than the extended root can err. Above, and for a negative v (whose
// root is no number: 0x80000000), the extended root itself.
inline i32 root32(i64 v) {
    constexpr i64 kExact = i64{1} << 52;
    if (v < 0 || v >= kExact) return trunc32(root(static_cast<ext>(v)));
    // The double root is within one of the integer root; the steps make it exact.
    i64 r = static_cast<i64>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<i32>(r);
}

}  // namespace core
