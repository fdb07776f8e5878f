// The differential check of core::Extended: every operation the game uses, computed
// by the software type and by an oracle, on operands over the game's ranges, random
// bit patterns and edge cases. The oracles are the x87 unit's long double (x86 only)
// and MPFR at 64 bits with the 80-bit format's exponent range and denormals.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ext.h"

namespace extcheck {

enum class Op {
    Add,
    Sub,
    Mul,
    Div,
    Less,
    Equal,
    LessEqual,
    Negate,
    ToFloat,
    ToDouble,
    FromFloat,
    FromDouble,
    FromI64,
    FromU64,
    Trunc32,
    Root,
};
inline constexpr Op kOps[] = {Op::Add,     Op::Sub,      Op::Mul,       Op::Div,
                              Op::Less,    Op::Equal,    Op::LessEqual, Op::Negate,
                              Op::ToFloat, Op::ToDouble, Op::FromFloat, Op::FromDouble,
                              Op::FromI64, Op::FromU64,  Op::Trunc32,   Op::Root};
const char* name(Op op);

// An operand: an 80-bit value, or for the From* operations the raw bits of the float,
// double or integer converted.
struct Operand {
    core::Extended x;
    std::uint64_t raw = 0;
};

// A result as bits: an 80-bit value (se, sig), a float or double in sig, a truth or a
// 32-bit integer in sig. `nan` marks a NaN, whose payload and sign MPFR does not keep.
struct Result {
    std::uint16_t se = 0;
    std::uint64_t sig = 0;
    bool nan = false;
    bool operator==(const Result&) const = default;
};

Result soft(Op op, const Operand& a, const Operand& b);
bool have_x87();
Result x87(Op op, const Operand& a, const Operand& b);  // have_x87() only
Result mpfr(Op op, const Operand& a, const Operand& b);

// Whether `got` (the software type) agrees with `want` (an oracle): the same bits; for
// an MPFR NaN, any NaN.
bool agrees(Op op, const Result& got, const Result& want, bool payloads);

// Operands: a mix of the game's ranges (integers, sums of squares, the stored floats,
// the formulas' constants and their quotients), random bit patterns and edge cases
// (ties at the 64th bit, exact integers up to 2^64, signed zeros, extremes, the 32-bit
// truncation limits). Pairs are made so that ties and cancellations occur.
std::pair<Operand, Operand> operands(Op op, std::mt19937_64& r);
// The fixed edge cases, each used with every other.
const std::vector<Operand>& edge_cases();

// The operand pair for any bytes (up to 36 are used), as the fuzz target reads them.
std::pair<Operand, Operand> operands_from_bytes(const std::uint8_t* data, std::size_t size);

std::string describe(Op op, const Operand& a, const Operand& b, const Result& got,
                     const Result& want);

}  // namespace extcheck
