// Number types of the game: its `int` is 16 bits, its `long` 32 bits, and its
// floating point is extended precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using ext = long double;  // 64-bit significand, rounded after each operation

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

// Floating point to a 32-bit integer, truncating toward zero. A value outside the
// 32-bit range (or NaN) gives 0x80000000, the integer-indefinite value the
// floating-point unit stores.
inline i32 trunc32(ext v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L)) return std::numeric_limits<i32>::min();
    return static_cast<i32>(v);
}
// Floating point to a 16-bit int, truncating toward zero (through 32 bits).
inline i16 trunc16(ext v) {
    return wrap16(trunc32(v));
}

// The square root the game uses: its argument rounded to double, the root in
// extended precision.
inline ext root(ext v) {
    return sqrtl(static_cast<double>(v));
}

}  // namespace core
