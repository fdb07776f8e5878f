/*
 * Computes one operation in three ways, with the software Extended type, on the x87 unit and in
 * MPFR, and brings each answer to the same Result form so that agrees can compare them bit by bit.
 * The second half makes the operands: fixed edge cases, random pairs chosen to meet rounding ties
 * and cancellation, and pairs read from raw bytes. An operand has two faces, an 80-bit value and
 * raw bits, and the operation decides which one is read.
 */
#include "tests/ext/oracle.h"

#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace extcheck {

using core::Extended;
using u64 = std::uint64_t;

const char* name(Op op) {
    switch (op) {
        case Op::Add:
            return "add";
        case Op::Sub:
            return "sub";
        case Op::Mul:
            return "mul";
        case Op::Div:
            return "div";
        case Op::Less:
            return "less";
        case Op::Equal:
            return "equal";
        case Op::LessEqual:
            return "less_equal";
        case Op::Negate:
            return "negate";
        case Op::ToFloat:
            return "to_float";
        case Op::ToDouble:
            return "to_double";
        case Op::FromFloat:
            return "from_float";
        case Op::FromDouble:
            return "from_double";
        case Op::FromI64:
            return "from_i64";
        case Op::FromU64:
            return "from_u64";
        case Op::Trunc32:
            return "trunc32";
        case Op::Root:
            return "root";
    }
    return "?";
}

namespace {

Result of(Extended x) {
    // The shift drops the explicit integer bit: under an all-ones exponent the significand 2^63 is
    // infinity, and a bit set in the lower 63 makes it a NaN.
    const bool nan = (x.sign_exponent() & 0x7FFF) == 0x7FFF && (x.significand() << 1) != 0;
    return {x.sign_exponent(), x.significand(), nan};
}
Result of_bits(u64 bits, bool nan = false) {
    return {0, bits, nan};
}
Result of_float(float f) {
    return of_bits(std::bit_cast<std::uint32_t>(f), std::isnan(f));
}
Result of_double(double d) {
    return of_bits(std::bit_cast<u64>(d), std::isnan(d));
}
float raw_float(const Operand& a) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(a.raw));
}
double raw_double(const Operand& a) {
    return std::bit_cast<double>(a.raw);
}

}  // namespace

// Runs the operation under test. The conversions from float, double and integers read a.raw; the
// others read the 80-bit value, and only those with two operands use b.
Result soft(Op op, const Operand& a, const Operand& b) {
    const Extended x = a.x, y = b.x;
    switch (op) {
        case Op::Add:
            return of(x + y);
        case Op::Sub:
            return of(x - y);
        case Op::Mul:
            return of(x * y);
        case Op::Div:
            return of(x / y);
        case Op::Less:
            return of_bits(x < y);
        case Op::Equal:
            return of_bits(x == y);
        case Op::LessEqual:
            return of_bits(x <= y);
        case Op::Negate:
            return of(-x);
        case Op::ToFloat:
            return of_float(static_cast<float>(x));
        case Op::ToDouble:
            return of_double(static_cast<double>(x));
        case Op::FromFloat:
            return of(Extended(raw_float(a)));
        case Op::FromDouble:
            return of(Extended(raw_double(a)));
        case Op::FromI64:
            return of(Extended(static_cast<std::int64_t>(a.raw)));
        case Op::FromU64:
            return of(Extended(a.raw));
        case Op::Trunc32:
            // Going through uint32_t keeps the upper half of sig zero: -1 becomes 0xFFFFFFFF, here
            // and in both references.
            return of_bits(static_cast<std::uint32_t>(core::trunc32(x)));
        case Op::Root:
            return of(core::root(x));
    }
    return {};
}

// ---- the x87 unit ----
#if defined(__x86_64__) || defined(__i386__)
namespace {
// Builds the x87 value from its parts: the significand in bytes 0 to 7, sign and exponent in bytes
// 8 and 9, as the little-endian format has them.
long double hw(Extended x) {
    long double v = 0;
    const u64 sig = x.significand();
    const std::uint16_t se = x.sign_exponent();
    std::memcpy(&v, &sig, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &se, 2);
    return v;
}
Result of_hw(long double v) {
    u64 sig;
    std::uint16_t se;
    std::memcpy(&sig, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
    return of(Extended::from_bits(se, sig));
}
// The conversion as the game wrote it for the x87 unit.
std::int32_t hw_trunc32(long double v) {
    // The bounds are open and lie just outside the range, so -2147483648.5 still truncates to
    // -2147483648 and 2147483647.5 to 2147483647. A NaN fails the comparisons and, through the
    // negation, gives the minimum as well.
    if (!(v > -2147483649.0L && v < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
}  // namespace

bool have_x87() {
    return true;
}
Result x87(Op op, const Operand& a, const Operand& b) {
    // volatile: each operation is done at run time, on the unit.
    volatile long double x = hw(a.x), y = hw(b.x);
    switch (op) {
        case Op::Add:
            return of_hw(x + y);
        case Op::Sub:
            return of_hw(x - y);
        case Op::Mul:
            return of_hw(x * y);
        case Op::Div:
            return of_hw(x / y);
        case Op::Less:
            return of_bits(x < y);
        case Op::Equal:
            return of_bits(x == y);
        case Op::LessEqual:
            return of_bits(x <= y);
        case Op::Negate:
            return of_hw(-x);
        case Op::ToFloat:
            return of_float(static_cast<float>(x));
        case Op::ToDouble:
            return of_double(static_cast<double>(x));
        case Op::FromFloat: {
            volatile float f = raw_float(a);
            return of_hw(static_cast<long double>(f));
        }
        case Op::FromDouble: {
            volatile double d = raw_double(a);
            return of_hw(static_cast<long double>(d));
        }
        case Op::FromI64: {
            volatile std::int64_t i = static_cast<std::int64_t>(a.raw);
            return of_hw(static_cast<long double>(i));
        }
        case Op::FromU64: {
            volatile u64 u = a.raw;
            return of_hw(static_cast<long double>(u));
        }
        case Op::Trunc32:
            return of_bits(static_cast<std::uint32_t>(hw_trunc32(x)));
        case Op::Root:
            // The operand is rounded to double first and the root then taken at 64 bits. The MPFR
            // branch makes the same two steps; leaving one out would change last bits.
            return of_hw(sqrtl(static_cast<double>(x)));
    }
    return {};
}
#else
bool have_x87() {
    return false;
}
Result x87(Op, const Operand&, const Operand&) {
    return {};
}
#endif

// ---- MPFR ----
namespace {

// The 80-bit format in MPFR's terms (x = m 2^e, 1/2 <= m < 1): normal numbers from
// 2^-16382 (e = -16381), denormals down to 2^-16445 (e = -16444), the largest below
// 2^16384.
constexpr mpfr_exp_t kEmin = -16444, kEmax = 16384;

// Owns one MPFR number of 64 bits, the width of the 80-bit format's significand, so an operation
// rounds at the same place as the unit. Copying is off because two owners would clear the same
// storage twice.
struct Mp {
    mpfr_t v;
    Mp() { mpfr_init2(v, 64); }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
};

void set(Mp& m, Extended x) {
    const std::uint16_t se = x.sign_exponent();
    const bool neg = se & 0x8000;
    const int field = se & 0x7FFF;
    const u64 sig = x.significand();
    if (field == 0x7FFF) {
        if ((sig << 1) != 0)
            mpfr_set_nan(m.v);
        else
            mpfr_set_inf(m.v, neg ? -1 : 1);
        return;
    }
    // Zero is set separately to keep its sign, which decides whether 1 / x is plus or minus
    // infinity.
    if (field == 0 && sig == 0) {
        mpfr_set_zero(m.v, neg ? -1 : 1);
        return;
    }
    // The significand is taken as an integer, so the exponent drops by 63: 1.0 has field 16383 and
    // sig 2^63, giving 2^63 * 2^-63. Denormals use the exponent of field 1, so sig 1 gives
    // 2^-16445.
    const long e = (field == 0 ? 1 : field) - 16383 - 63;
    mpfr_set_uj_2exp(m.v, sig, e, MPFR_RNDN);  // exact: 64 bits
    if (neg) mpfr_neg(m.v, m.v, MPFR_RNDN);
}

// Packs an MPFR number back into 80 bits. It must have been through fit, or the scaling below
// could round a denormal a second time.
Extended get(const Mp& m) {
    // One fixed quiet NaN stands for all of them; agrees looks only at the nan flag here.
    if (mpfr_nan_p(m.v)) return Extended::from_bits(0xFFFF, u64{3} << 62);
    const bool neg = mpfr_signbit(m.v);
    const std::uint16_t sign = neg ? 0x8000 : 0;
    if (mpfr_inf_p(m.v)) return Extended::from_bits(sign | 0x7FFF, u64{1} << 63);
    if (mpfr_zero_p(m.v)) return Extended::from_bits(sign, 0);
    const long E = mpfr_get_exp(m.v) - 1;  // the value is in [2^E, 2^(E+1))
    // Normal numbers are scaled to put the leading bit at 63: 1.0 has E = 0 and shift 63. Below
    // 2^-16382 the shift stays at 16445, so leading zeros appear: 2^-16445 becomes sig 1 with
    // field 0.
    const long shift = E >= -16382 ? 63 - E : 16382 + 63;
    Mp t;
    mpfr_abs(t.v, m.v, MPFR_RNDN);
    mpfr_mul_2si(t.v, t.v, shift, MPFR_RNDN);  // an integer below 2^64
    const u64 sig = mpfr_get_uj(t.v, MPFR_RNDN);
    const int field = E >= -16382 ? static_cast<int>(E + 16383) : 0;
    return Extended::from_bits(static_cast<std::uint16_t>(sign | field), sig);
}

// One rounding in the 80-bit format: into range, denormals at their precision.
void fit(Mp& m, int ternary) {
    // The ternary value tells which way the operation rounded. mpfr_subnormalize needs it to round
    // a denormal as if once from the exact result; at 2^-16400, for example, only 46 bits remain.
    mpfr_subnormalize(m.v, mpfr_check_range(m.v, ternary, MPFR_RNDN), MPFR_RNDN);
}

// Sets MPFR's exponent range for one scope. The member initialisers read the old limits before the
// constructor body changes them, and the destructor puts them back.
struct Range {
    mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    Range() {
        mpfr_set_emin(kEmin);
        mpfr_set_emax(kEmax);
    }
    ~Range() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

}  // namespace

Result mpfr(Op op, const Operand& a, const Operand& b) {
    // Declared first, so the 80-bit limits hold before x and y are loaded and until all three
    // numbers are cleared.
    const Range range;
    Mp x, y, r;
    set(x, a.x);
    set(y, b.x);
    auto value = [&](int ternary) {
        fit(r, ternary);
        return of(get(r));
    };
    switch (op) {
        case Op::Add:
            return value(mpfr_add(r.v, x.v, y.v, MPFR_RNDN));
        case Op::Sub:
            return value(mpfr_sub(r.v, x.v, y.v, MPFR_RNDN));
        case Op::Mul:
            return value(mpfr_mul(r.v, x.v, y.v, MPFR_RNDN));
        case Op::Div:
            return value(mpfr_div(r.v, x.v, y.v, MPFR_RNDN));
        case Op::Less:
            return of_bits(mpfr_less_p(x.v, y.v) != 0);
        case Op::Equal:
            return of_bits(mpfr_equal_p(x.v, y.v) != 0);
        case Op::LessEqual:
            return of_bits(mpfr_lessequal_p(x.v, y.v) != 0);
        case Op::Negate:
            return value(mpfr_neg(r.v, x.v, MPFR_RNDN));
        case Op::ToFloat:
            // One rounding straight from 64 bits to 24; going by way of double would round twice.
            return of_float(mpfr_get_flt(x.v, MPFR_RNDN));
        case Op::ToDouble:
            return of_double(mpfr_get_d(x.v, MPFR_RNDN));
        case Op::FromFloat:
            return value(mpfr_set_flt(r.v, raw_float(a), MPFR_RNDN));
        case Op::FromDouble:
            return value(mpfr_set_d(r.v, raw_double(a), MPFR_RNDN));
        case Op::FromI64:
            return value(mpfr_set_sj(r.v, static_cast<std::int64_t>(a.raw), MPFR_RNDN));
        case Op::FromU64:
            return value(mpfr_set_uj(r.v, a.raw, MPFR_RNDN));
        case Op::Trunc32: {
            // The minimum is the answer for NaN, infinities and values out of range, with the same
            // open bounds as hw_trunc32; MPFR_RNDZ drops the fraction as the cast does there.
            std::int32_t t = std::numeric_limits<std::int32_t>::min();
            if (!mpfr_nan_p(x.v) && mpfr_cmp_d(x.v, -2147483649.0) > 0 &&
                mpfr_cmp_d(x.v, 2147483648.0) < 0)
                t = static_cast<std::int32_t>(mpfr_get_si(x.v, MPFR_RNDZ));
            return of_bits(static_cast<std::uint32_t>(t));
        }
        case Op::Root: {
            mpfr_set_d(y.v, mpfr_get_d(x.v, MPFR_RNDN), MPFR_RNDN);
            return value(mpfr_sqrt(r.v, y.v, MPFR_RNDN));
        }
    }
    return {};
}

// Without payloads a wanted NaN is met by any NaN. Otherwise both words must match bit for bit, so
// +0 and -0 differ, and a NaN in place of a number is a disagreement.
bool agrees(Op op, const Result& got, const Result& want, bool payloads) {
    if (!payloads && want.nan) return got.nan;
    (void)op;
    return got.se == want.se && got.sig == want.sig;
}

// ---- operands ----
namespace {

Operand ext(Extended x) {
    return {x, 0};
}
Operand raw(u64 bits) {
    return {Extended{}, bits};
}
Extended bits(std::uint16_t se, u64 sig) {
    return Extended::from_bits(se, sig);
}
// Holds for -16382 <= e <= 16383, where the biased field is neither 0 nor all ones: 2^0 has field
// 16383.
Extended pow2(int e) {
    return bits(static_cast<std::uint16_t>(e + 16383), u64{1} << 63);
}

std::vector<Operand> make_edge_cases() {
    std::vector<Extended> v;
    const u64 top = u64{1} << 63;
    for (int s : {0, 0x8000}) {
        const auto sg = static_cast<std::uint16_t>(s);
        v.push_back(bits(sg, 0));                        // zero
        v.push_back(bits(sg | 0x7FFF, top));             // infinity
        v.push_back(bits(sg | 0x7FFF, top | top >> 1));  // quiet NaN
        v.push_back(bits(sg | 0x7FFF, top | 5));         // signalling NaN
        v.push_back(bits(sg | 0x7FFE, ~u64{0}));         // the largest
        v.push_back(bits(sg | 1, top));                  // the smallest normal
        v.push_back(bits(sg, 1));                        // the smallest denormal
        v.push_back(bits(sg, top - 1));                  // the largest denormal
    }
    // Exact integers up to 2^64 and around the 32-bit limits.
    const Extended one = 1;
    const Extended ulp31 = pow2(31 - 63);  // the spacing just below 2^32
    for (Extended e : {Extended(2147483647), Extended(2147483648u), Extended(-2147483647 - 1),
                       Extended(std::int64_t{-2147483649LL}), Extended(4294967295u)}) {
        // Steps each limit to either side: 2147483647 + 0.5 still truncates to 2147483647, + 1 is
        // out of range. The sums come from the arithmetic under test, but the references get the
        // same resulting bits, so a wrong sum only changes which value is tried.
        for (Extended d : {Extended{}, ulp31, -ulp31, Extended(0.5), Extended(-0.5), one, -one}) {
            v.push_back(e + d);
            v.push_back(-(e + d));
        }
    }
    for (u64 u : {~u64{0}, ~u64{0} - 1, top, top - 1, top + 1, u64{1} << 53, (u64{1} << 53) + 1})
        v.push_back(Extended(u)), v.push_back(-Extended(u));
    // The game's values: its constants, ball radius, table extents, the largest sum of
    // squares of 32-bit velocities (2^63), small quotients.
    for (double d : {0.4, 2.2, 0.3, 0.55, 0.35, 0.8, 0.7, 4.2, 10.0, 1.6, 3.2, 16000.0, 468800.0,
                     208000.0, 1.0 / 16000, 1e-9})
        v.push_back(Extended(d)), v.push_back(-Extended(d));
    v.push_back(Extended(-2147483647 - 1) * Extended(-2147483647 - 1) * Extended(2));
    v.push_back(Extended(1) / Extended(3));
    std::vector<Operand> out;
    for (Extended e : v) out.push_back(ext(e));
    return out;
}

// A random 80-bit value of the kinds the game computes, or any pattern.
Extended value(std::mt19937_64& r) {
    auto uni = [&](u64 n) { return std::uniform_int_distribution<u64>(0, n - 1)(r); };
    auto i32 = [&] { return static_cast<std::int32_t>(static_cast<std::uint32_t>(r())); };
    auto small = [&] { return static_cast<std::int32_t>(uni(1000001)) - 500000; };
    switch (uni(12)) {
        case 0:
            return Extended(i32());
        case 1:
            return Extended(small());
        case 2:
            return Extended(static_cast<std::int64_t>(r()));
        case 3:
            return Extended(r() >> uni(64));
        case 4: {  // a sum of squares, as the roots take
            const Extended a = i32(), b = i32();
            return a * a + b * b;
        }
        case 5:
            // The | 1 makes the divisor odd and so never 0.
            return Extended(small()) / Extended(small() | 1);  // a quotient, 64 bits
        case 6: {  // a float of the game's sizes (ratio, rry, squa)
            // Exponent fields 100 to 159 against the bias of 127 give sizes from 2^-27 to just
            // below 2^33.
            const auto bits = static_cast<std::uint32_t>((uni(60) + 100) << 23 | uni(1 << 23));
            return Extended(std::bit_cast<float>(bits)) * (uni(2) ? 1 : -1);
        }
        case 7: {  // a double of the game's sizes
            const u64 bits = (uni(120) + 960) << 52 | (r() >> 12);
            return Extended(std::bit_cast<double>(bits)) * (uni(2) ? 1 : -1);
        }
        case 8: {  // within the game's exponents, any significand
            const auto se = static_cast<std::uint16_t>((uni(2) << 15) | (16383 - 60 + uni(160)));
            return bits(se, r() | u64{1} << 63);
        }
        case 9:
            return bits(static_cast<std::uint16_t>(r()), r());  // any pattern
        case 10: {                                              // a denormal or near one
            const auto se = static_cast<std::uint16_t>((uni(2) << 15) | uni(3));
            return bits(se, r() >> uni(64));
        }
        default: {  // a tie on the way to double or float
            u64 sig = r() | u64{1} << 63;
            // A double keeps the top 53 of the 64 bits and drops 11, where 0x400 alone is exactly
            // half a unit; a float drops 40, with the half at bit 39.
            sig =
                uni(2) ? (sig & ~u64{0x7FF}) | 0x400 : (sig & ~((u64{1} << 40) - 1)) | u64{1} << 39;
            const auto se = static_cast<std::uint16_t>((uni(2) << 15) | (16383 - 60 + uni(160)));
            return bits(se, sig);
        }
    }
}

// A second operand that meets the first: equal, opposite, half its last unit (a tie)
// or a few, or near it.
Extended partner(Extended a, std::mt19937_64& r) {
    auto uni = [&](u64 n) { return std::uniform_int_distribution<u64>(0, n - 1)(r); };
    const int field = a.sign_exponent() & 0x7FFF;
    switch (uni(4)) {
        case 0:
            return uni(2) ? a : -a;
        case 1: {  // half a unit of the last place, or a few units (cancellation, ties)
            if (field == 0 || field == 0x7FFF) return value(r);
            // The last place of a is 2^(field - 16383 - 63), so the lowest e is half of it: for a
            // = 1, h is 2^-64 to 2^-61, then taken 1 to 7 times. Below -16382 no normal h exists.
            const int e = field - 16383 - 64 + static_cast<int>(uni(4));
            if (e < -16382) return value(r);
            const Extended h = bits(static_cast<std::uint16_t>(e + 16383), u64{1} << 63);
            return (uni(2) ? h : -h) * Extended(static_cast<int>(uni(7)) + 1);
        }
        case 2: {  // the same magnitude with the last bits changed
            // The larger the shift, the fewer low bits can change; at 63 it is the last one at
            // most. With the sign flipped a sum then nearly cancels.
            return bits(a.sign_exponent() ^ static_cast<std::uint16_t>(uni(2) << 15),
                        a.significand() ^ (r() >> uni(64)));
        }
        default:
            return value(r);
    }
}

}  // namespace

const std::vector<Operand>& edge_cases() {
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // the returned reference stays valid.
    static const std::vector<Operand> cases = make_edge_cases();
    return cases;
}

std::pair<Operand, Operand> operands(Op op, std::mt19937_64& r) {
    auto uni = [&](u64 n) { return std::uniform_int_distribution<u64>(0, n - 1)(r); };
    switch (op) {
        case Op::FromFloat: {
            const u64 bits = uni(2) ? r() & 0xFFFFFFFF : ((uni(60) + 100) << 23 | uni(1 << 23));
            return {raw(bits), raw(0)};
        }
        case Op::FromDouble:
            return {raw(r()), raw(0)};
        case Op::FromI64:
        case Op::FromU64:
            return {raw(uni(2) ? r() : r() >> uni(64)), raw(0)};
        default:
            break;
    }
    if (op == Op::Mul && uni(6) == 0) {  // odd integers whose product has 65 bits: a tie
        // x gets ka bits and y 65 - ka, so the product has 64 or 65. Odd times odd is odd: at 65
        // bits the one bit dropped is 1, exactly half a unit. ka stays in 2 to 63, which keeps the
        // shift counts below 64.
        const int ka = 2 + static_cast<int>(uni(62));
        const u64 x = (u64{1} << (ka - 1)) | (r() >> (65 - ka)) | 1;
        const u64 y = (u64{1} << (64 - ka)) | (r() >> ka) | 1;
        return {ext(Extended(x)), ext(Extended(y))};
    }
    const Extended a = value(r);
    // Half the second operands are made from the first, since independent values rarely cancel or
    // tie.
    return {ext(a), ext(uni(2) ? partner(a, r) : value(r))};
}

// Reads two 10-byte values, each with the significand first, then sign and exponent. Short input
// is filled up with zeros and bytes past 20 are ignored. The significand doubles as raw, so the
// conversions get input bits too.
std::pair<Operand, Operand> operands_from_bytes(const std::uint8_t* data, std::size_t size) {
    std::uint8_t buf[20] = {};
    std::memcpy(buf, data, size < sizeof buf ? size : sizeof buf);
    u64 sa, sb;
    std::uint16_t ea, eb;
    std::memcpy(&sa, buf, 8);
    std::memcpy(&ea, buf + 8, 2);
    std::memcpy(&sb, buf + 10, 8);
    std::memcpy(&eb, buf + 18, 2);
    return {{Extended::from_bits(ea, sa), sa}, {Extended::from_bits(eb, sb), sb}};
}

namespace {
std::string hex(const Result& x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04x:%016llx%s", x.se, static_cast<unsigned long long>(x.sig),
                  x.nan ? " (NaN)" : "");
    return buf;
}
}  // namespace

std::string describe(Op op, const Operand& a, const Operand& b, const Result& got,
                     const Result& want) {
    // Only a's raw bits are shown, because no operation reads those of b.
    return std::string(name(op)) + "(" + hex(of(a.x)) + " raw " + std::to_string(a.raw) + ", " +
           hex(of(b.x)) + "): got " + hex(got) + ", want " + hex(want);
}

}  // namespace extcheck
