// The extended type on any bytes: the first 20 are two 80-bit values (significand,
// then sign and exponent, as the x87 unit stores them; the second's bytes also give the
// raw float, double or integer converted), and every operation on them must give the
// x87 unit's bits (where there is one) and MPFR's value.
#include <cstddef>
#include <cstdint>

#include "tests/ext/oracle.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [a, b] = extcheck::operands_from_bytes(data, size);
    for (extcheck::Op op : extcheck::kOps) {
        const extcheck::Result got = extcheck::soft(op, a, b);
        if (extcheck::have_x87()) {
            const extcheck::Result hw = extcheck::x87(op, a, b);
            FUZZ_CHECK(extcheck::agrees(op, got, hw, true), extcheck::describe(op, a, b, got, hw));
        }
        const extcheck::Result mp = extcheck::mpfr(op, a, b);
        FUZZ_CHECK(extcheck::agrees(op, got, mp, false), extcheck::describe(op, a, b, got, mp));
    }
    return 0;
}
