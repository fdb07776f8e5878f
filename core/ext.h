// The game's extended precision, `core::ext`: the 80-bit format of the x87 unit (a sign,
// a 15-bit exponent, a 64-bit significand with its integer bit) with round to nearest
// even after every operation, exactly as that unit computes with 64-bit precision
// control. `Extended` computes it with 64- and 128-bit integers, so that every machine
// gives the same bits; on x86-64 the unit itself computes it (the choice at the end).
//
// Covered: + - * / and the comparisons; exact conversion from the integers, float and
// double; conversion to float and double rounded once; trunc32 (toward zero, 0x80000000
// out of range or for NaN); root (its argument rounded to double, the root in extended
// precision). Denormals, infinities and NaNs behave as on the x87 unit: a NaN operand
// comes back quiet (of two, the one with the larger significand, the positive one when
// they tie), an invalid operation gives the negative quiet NaN 0xC000000000000000.
#pragma once

#include <bit>  // std::countl_zero
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace core {

// std::bit_cast, which not every standard library has yet (emscripten's).
template <typename To, typename From>
constexpr To bit_cast(const From& from) {
    return __builtin_bit_cast(To, from);
}

class Extended {
  public:
    using u64 = std::uint64_t;
    using u128 = unsigned __int128;

    constexpr Extended() = default;
    template <std::integral T>
    constexpr Extended(T v) {  // exact: every integer up to 64 bits fits
        const bool neg = v < 0;
        const u64 mag = neg ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v);
        if (mag == 0) return;
        const int s = std::countl_zero(mag);
        *this = finite(neg, 63 - s, mag << s);
    }
    constexpr Extended(float f) { *this = widen<std::uint32_t, 23, 8>(bit_cast<std::uint32_t>(f)); }
    constexpr Extended(double d) { *this = widen<u64, 52, 11>(bit_cast<u64>(d)); }

    explicit constexpr operator float() const {
        return bit_cast<float>(narrow<std::uint32_t, 23, 8>());
    }
    explicit constexpr operator double() const { return bit_cast<double>(narrow<u64, 52, 11>()); }

    // The 80-bit encoding: sign and exponent, and the significand. from_bits takes any
    // pattern and stores the canonical one of its value class (the integer bit set
    // wherever the exponent is not zero; a pseudo-denormal as the normal number it is).
    static constexpr Extended from_bits(std::uint16_t sign_exponent, u64 significand) {
        Extended x;
        x.se_ = sign_exponent;
        x.sig_ = significand;
        if ((x.se_ & kExpMask) != 0)
            x.sig_ |= kTop;
        else if (x.sig_ & kTop)
            x.se_ |= 1;
        return x;
    }
    constexpr std::uint16_t sign_exponent() const { return se_; }
    constexpr u64 significand() const { return sig_; }

    friend constexpr Extended operator-(Extended a) {
        a.se_ ^= 0x8000;
        return a;
    }
    [[gnu::always_inline]] friend constexpr Extended operator+(Extended a, Extended b) {
        if (a.ordinary() && b.ordinary()) [[likely]]
            return add(a.parts(), b.parts());
        if (a.ordinary() && b.zero()) return a;
        if (b.ordinary() && a.zero()) return b;
        return add_rare(a, b);
    }
    // A NaN subtracted keeps its sign, as the unit's subtraction does.
    [[gnu::always_inline]] friend constexpr Extended operator-(Extended a, Extended b) {
        return a + (b.nan() ? b : -b);
    }
    [[gnu::always_inline]] friend constexpr Extended operator*(Extended a, Extended b) {
        if (a.ordinary() && b.ordinary()) [[likely]]
            return mul(a.parts(), b.parts());
        if (a.ordinary_or_zero() && b.ordinary_or_zero()) return make(a.neg() != b.neg(), 0, 0);
        return mul_rare(a, b);
    }
    [[gnu::always_inline]] friend constexpr Extended operator/(Extended a, Extended b) {
        if (a.ordinary() && b.ordinary()) [[likely]]
            return div(a.parts(), b.parts());
        return div_rare(a, b);
    }
    constexpr Extended& operator+=(Extended b) { return *this = *this + b; }
    constexpr Extended& operator-=(Extended b) { return *this = *this - b; }
    constexpr Extended& operator*=(Extended b) { return *this = *this * b; }
    constexpr Extended& operator/=(Extended b) { return *this = *this / b; }

    // Unordered (a NaN) compares false; +0 equals -0. `!=` is the negation of `==`.
    friend constexpr bool operator==(Extended a, Extended b) {
        if (a.nan() || b.nan()) return false;
        return (a.zero() && b.zero()) || (a.se_ == b.se_ && a.sig_ == b.sig_);
    }
    friend constexpr bool operator<(Extended a, Extended b) {
        if (a.nan() || b.nan() || (a.zero() && b.zero())) return false;
        if (a.neg() != b.neg()) return a.neg();
        return a.neg() ? b.magnitude() < a.magnitude() : a.magnitude() < b.magnitude();
    }
    friend constexpr bool operator>(Extended a, Extended b) { return b < a; }
    friend constexpr bool operator<=(Extended a, Extended b) { return a < b || a == b; }
    friend constexpr bool operator>=(Extended a, Extended b) { return b < a || a == b; }

    friend constexpr std::int32_t trunc32(Extended v);
    friend Extended root(Extended v);

  private:
    static constexpr u64 kTop = u64{1} << 63;    // the integer bit
    static constexpr u64 kQuiet = u64{1} << 62;  // a NaN's quiet bit
    static constexpr std::uint16_t kExpMask = 0x7FFF;
    static constexpr int kBias = 16383;

    constexpr bool neg() const { return se_ & 0x8000; }
    constexpr int field() const { return se_ & kExpMask; }
    constexpr bool zero() const { return field() == 0 && sig_ == 0; }
    constexpr bool special() const { return field() == kExpMask; }
    constexpr bool nan() const { return special() && (sig_ << 1) != 0; }
    constexpr bool inf() const { return special() && (sig_ << 1) == 0; }
    // Neither zero, denormal, infinite nor NaN: the common case, taken first.
    constexpr bool ordinary() const { return static_cast<unsigned>(field() - 1) < kExpMask - 1; }
    constexpr bool ordinary_or_zero() const { return ordinary() || zero(); }
    constexpr u128 magnitude() const { return (u128{static_cast<u64>(field())} << 64) | sig_; }

    static constexpr Extended make(bool neg, int field, u64 sig) {
        Extended x;
        x.se_ = static_cast<std::uint16_t>((neg ? 0x8000 : 0) | field);
        x.sig_ = sig;
        return x;
    }
    static constexpr Extended finite(bool neg, int e, u64 sig) { return make(neg, e + kBias, sig); }
    static constexpr Extended infinity(bool neg) { return make(neg, kExpMask, kTop); }
    static constexpr Extended indefinite() { return make(true, kExpMask, kTop | kQuiet); }
    constexpr Extended quieted() const { return make(neg(), kExpMask, sig_ | kQuiet); }
    // The NaN an operation with a NaN operand gives: a quiet one before a signalling
    // one, then the larger significand, then the positive one.
    static constexpr Extended pick_nan(Extended a, Extended b) {
        if (!a.nan()) return b.quieted();
        if (!b.nan()) return a.quieted();
        const bool aq = a.sig_ & kQuiet, bq = b.sig_ & kQuiet;
        if (aq != bq) return aq ? a : b;
        const Extended qa = a.quieted(), qb = b.quieted();
        if (qa.sig_ != qb.sig_) return qa.sig_ > qb.sig_ ? qa : qb;
        return qa.neg() ? qb : qa;
    }

    // w * 2^(e - 127) with w's top bit set, rounded to nearest even at p bits within
    // exponents emin..emax (below emin as a denormal): the significand q (at most p bits,
    // below 2^(p-1) for a denormal, whose e is then emin) and e; `over` past emax.
    struct Rounded {
        u64 q;
        int e;
        bool over;
    };
    static constexpr Rounded round(int e, u128 w, int p, int emin, int emax) {
        int drop = 128 - p;
        if (e < emin) {
            drop += emin - e < 128 ? emin - e : 128;
            e = emin;
        }
        u128 q = 0;
        bool up = false;
        if (drop >= 128) {
            up = drop == 128 && w > (u128{1} << 127);
        } else {
            q = w >> drop;
            const u128 rest = w & ((u128{1} << drop) - 1), half = u128{1} << (drop - 1);
            up = rest > half || (rest == half && (q & 1));
        }
        q += up;
        if (q >> p) q >>= 1, ++e;
        return {static_cast<u64>(q), e, e > emax};
    }
    [[gnu::always_inline]] static constexpr Extended pack(bool neg, int e, u128 w) {
        if (e >= 1 - kBias) [[likely]] {  // not a denormal: round at bit 64
            // Rounding up is a coin toss: taken without a branch.
            const u64 hi = static_cast<u64>(w >> 64), rest = static_cast<u64>(w);
            u64 q = hi + up(rest, kTop, hi);
            if (q == 0) [[unlikely]]
                q = kTop, ++e;
            return e > kBias ? infinity(neg) : make(neg, e + kBias, q);
        }
        return pack_denormal(neg, e, w);
    }
    [[gnu::noinline]] static constexpr Extended pack_denormal(bool neg, int e, u128 w) {
        const Rounded r = round(e, w, 64, 1 - kBias, kBias);
        return make(neg, (r.q & kTop) ? r.e + kBias : 0, r.q);
    }

    // Whether the part cut off (`rest`, with one half being `half`) rounds q up to
    // nearest even, as 0 or 1.
    template <typename U>
    [[gnu::always_inline]] static constexpr u64 up(U rest, U half, u64 q) {
        return static_cast<u64>(rest > half) | (static_cast<u64>(rest == half) & q & 1);
    }
    static constexpr int clz(u128 w) {
        const u64 hi = static_cast<u64>(w >> 64);
        return hi ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<u64>(w));
    }

    // A finite non-zero value as sign, exponent and significand with its top bit set:
    // (-1)^neg * m * 2^(e - 63).
    struct Parts {
        bool neg;
        int e;
        u64 m;
    };
    [[gnu::always_inline]] constexpr Parts parts() const {
        if (ordinary()) [[likely]]
            return {neg(), field() - kBias, sig_};
        const int s = std::countl_zero(sig_);
        return {neg(), 1 - kBias - s, sig_ << s};
    }

    [[gnu::always_inline]] static constexpr Extended add(Parts a, Parts b) {
        if (a.e < b.e || (a.e == b.e && a.m < b.m)) std::swap(a, b);
        const int d = a.e - b.e;
        const u128 wa = u128{a.m} << 63;
        u128 wb = u128{b.m} << 63;
        if (d >= 127) {
            wb = 1;
        } else if (d > 0) {
            const bool sticky = (wb & ((u128{1} << d) - 1)) != 0;
            wb = (wb >> d) | sticky;
        }
        const u128 w = a.neg == b.neg ? wa + wb : wa - wb;
        if (w == 0) return Extended{};
        const int s = clz(w);
        return pack(a.neg, a.e + 1 - s, w << s);
    }
    [[gnu::noinline]] static constexpr Extended add_rare(Extended a, Extended b) {
        if (a.nan() || b.nan()) return pick_nan(a, b);
        if (a.inf() || b.inf()) {
            if (a.inf() && b.inf() && a.neg() != b.neg()) return indefinite();
            return a.inf() ? a : b;
        }
        if (b.zero()) return a.zero() ? make(a.neg() && b.neg(), 0, 0) : a;
        if (a.zero()) return b;
        return add(a.parts(), b.parts());
    }

    [[gnu::always_inline]] static constexpr Extended mul(Parts a, Parts b) {
        u128 w = u128{a.m} * b.m;
        int e = a.e + b.e + 1;
        if (!(w >> 127)) w <<= 1, --e;
        return pack(a.neg != b.neg, e, w);
    }
    [[gnu::noinline]] static constexpr Extended mul_rare(Extended a, Extended b) {
        const bool neg = a.neg() != b.neg();
        if (a.nan() || b.nan()) return pick_nan(a, b);
        if (a.inf() || b.inf()) return a.zero() || b.zero() ? indefinite() : infinity(neg);
        if (a.zero() || b.zero()) return make(neg, 0, 0);
        return mul(a.parts(), b.parts());
    }

    static constexpr Extended div(Parts a, Parts b) {
        int e = a.e - b.e;
        u128 n = u128{a.m} << 63;
        if (a.m < b.m) n <<= 1, --e;
        const u64 q = static_cast<u64>(n / b.m), r = static_cast<u64>(n % b.m);
        // The bits past q as round and sticky: above, at or below one half.
        const u64 low =
            static_cast<u64>(r >= b.m - r) << 63 | static_cast<u64>(r != 0 && r != b.m - r);
        return pack(a.neg != b.neg, e, (u128{q} << 64) | low);
    }
    [[gnu::noinline]] static constexpr Extended div_rare(Extended a, Extended b) {
        const bool neg = a.neg() != b.neg();
        if (a.nan() || b.nan()) return pick_nan(a, b);
        if (a.inf()) return b.inf() ? indefinite() : infinity(neg);
        if (b.inf()) return make(neg, 0, 0);
        if (b.zero()) return a.zero() ? indefinite() : infinity(neg);
        if (a.zero()) return make(neg, 0, 0);
        return div(a.parts(), b.parts());
    }

    // A float or double (F bits of fraction, X of exponent) taken exactly.
    template <typename Bits, int F, int X>
    [[gnu::always_inline]] static constexpr Extended widen(Bits bits) {
        const bool neg = bits >> (F + X);
        const int field = static_cast<int>((bits >> F) & ((Bits{1} << X) - 1));
        const u64 frac = bits & ((Bits{1} << F) - 1);
        const int bias = (1 << (X - 1)) - 1;
        if (field == (1 << X) - 1)
            return frac == 0 ? infinity(neg)
                             : make(neg, kExpMask, kTop | kQuiet | frac << (63 - F));
        if (field == 0) {
            if (frac == 0) return make(neg, 0, 0);
            const int s = std::countl_zero(frac);
            return finite(neg, 1 - bias - F + 63 - s, frac << s);
        }
        return finite(neg, field - bias, kTop | frac << (63 - F));
    }
    // To a float or double, rounded once.
    template <typename Bits, int F, int X>
    [[gnu::always_inline]] constexpr Bits narrow() const {
        const Bits sign = static_cast<Bits>(neg()) << (F + X);
        const Bits top = (Bits{1} << X) - 1;
        if (nan())
            return sign | top << F | static_cast<Bits>(((sig_ | kQuiet) & ~kTop) >> (63 - F));
        if (inf()) return sign | top << F;
        if (zero()) return sign;
        const int bias = (1 << (X - 1)) - 1;
        const Parts x = parts();
        Rounded r{};
        if (x.e >= 1 - bias) [[likely]] {  // not a denormal there: round at bit 63 - F
            const u64 rest = x.m << (F + 1), q = x.m >> (63 - F);
            r = {q + up(rest, kTop, q), x.e, false};
            if (r.q >> (F + 1)) r.q >>= 1, ++r.e;
            r.over = r.e > bias;
        } else {
            r = round(x.e, u128{x.m} << 64, F + 1, 1 - bias, bias);
        }
        if (r.over) return sign | top << F;
        const Bits field = (r.q >> F) ? static_cast<Bits>(r.e + bias) : 0;
        return sign | field << F | (static_cast<Bits>(r.q) & ((Bits{1} << F) - 1));
    }

    u64 sig_ = 0;
    std::uint16_t se_ = 0;
};

// Toward zero; outside the 32-bit range, or for a NaN, the integer-indefinite 0x80000000.
constexpr std::int32_t trunc32(Extended v) {
    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    if (v.special()) return kIndefinite;
    if (v.zero()) return 0;
    const int e = v.parts().e;
    if (e < 0) return 0;
    if (e >= 31) return kIndefinite;  // also right for -2^31 <= v < -2^31 + 1
    const std::int64_t m = static_cast<std::int64_t>(v.sig_ >> (63 - e));
    return static_cast<std::int32_t>(v.neg() ? -m : m);
}

// The square root of v rounded to double, in extended precision. That double is
// m * 2^(e - 63) (m of 64 bits, the low 11 zero); its root is q * 2^(h - 63) with
// h = floor(e / 2) and q the root of R = m * 2^(63 + (e & 1)), a number of 127 or 128
// bits. q is the integer root, and the remainder decides the rounding (never a tie).
[[gnu::always_inline]] inline Extended root(Extended v) {
    using u64 = Extended::u64;
    using u128 = Extended::u128;
    const double d = static_cast<double>(v);
    const Extended x = d;
    if (!x.ordinary()) return x.nan() || x.zero() || !x.neg() ? x : Extended::indefinite();
    if (x.neg()) return Extended::indefinite();
    const int e = x.parts().e, h = e >> 1;
    const u128 R = u128{x.sig_} << (63 + (e & 1));
    // A first guess from the double root, within 2^10 + 1 of the integer root ...
    const double sd = std::sqrt(d),
                 inv = 1 / static_cast<double>(static_cast<std::int64_t>(x.sig_ >> 11));
    const u64 s = bit_cast<u64>(sd);
    u64 q = static_cast<int>(s >> 52) - 1023 == h
                ? ((s & ((u64{1} << 52) - 1)) | u64{1} << 52) << 11
                : ~u64{0};
    // ... one Newton step, q += (R - q^2) / (2 q) = (R - q^2) sqrt(d) / (m 2^(e - h + 1)) (the
    // error, below 2^76, taken to 63 bits; the reciprocal found beside the root), and the
    // last units from the remainder.
    const auto err = static_cast<std::int64_t>(static_cast<__int128>(R - u128{q} * q) >> 13);
    const double scale = bit_cast<double>(static_cast<u64>(1 - e + h + 1023) << 52);
    // The step taken to the integer below (it is above -2^11), which is mostly the root.
    const double step = static_cast<double>(err) * scale * (sd * inv);
    q += static_cast<std::int64_t>(step + 4096.0) - 4096;
    __int128 rem = static_cast<__int128>(R - u128{q} * q);
    while (rem < 0) rem += 2 * static_cast<__int128>(q) - 1, --q;
    while (rem > 2 * static_cast<__int128>(q)) ++q, rem -= 2 * static_cast<__int128>(q) - 1;
    const u64 low = static_cast<u64>(rem > q) << 63 | static_cast<u64>(rem != 0);
    return Extended::pack(false, h, (u128{q} << 64) | low);
}

// The choice: the x87 unit's own type on x86-64, where it is the faster (see
// HACKING.md) and gives these same bits; the software type elsewhere, or wherever
// BILLIARD_EXT_SOFT asks for it.
#if defined(BILLIARD_EXT_X87) && !defined(__x86_64__)
#error "BILLIARD_EXT_X87 needs the x87 unit of x86-64"
#endif
#if defined(BILLIARD_EXT_X87) || (defined(__x86_64__) && !defined(BILLIARD_EXT_SOFT))
using ext = long double;
inline std::int32_t trunc32(ext v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
inline ext root(ext v) {
    return sqrtl(static_cast<double>(v));
}
#else
using ext = Extended;
#endif

}  // namespace core
