/*
 * Flattens the resting state into a list of 32-bit fields, folds that list byte by byte into one
 * number, and formats such a number as text.
 */
#include "core/state_hash.h"

#include <cstdio>

namespace core {

std::uint64_t fnv1a64(std::span<const std::uint32_t> fields) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint32_t v : fields)
        for (int k = 0; k < 4; ++k) {
            // Shifting picks each byte by value, not by memory layout, so the host's byte order
            // cannot change the result.
            h ^= (v >> (8 * k)) & 0xFFu;
            h *= 0x100000001b3ULL;
        }
    return h;
}

std::vector<std::uint32_t> rest_fields(const Balls& b, const Match& m,
                                       const std::array<i16, 2>& finish, int shots) {
    // The conversion is modulo 2^32, so a score of -10 becomes 0xFFFFFFF6.
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    std::vector<std::uint32_t> f;
    for (int i = 0; i < b.n; ++i) {
        f.push_back(u(b.bx[i]));
        f.push_back(u(b.by[i]));
        f.push_back(u(b.obx[i]));
        f.push_back(u(b.oby[i]));
    }
    // The braced list needs one element type, hence the widening.
    for (const std::int64_t v :
         {std::int64_t{m.score[0]}, std::int64_t{m.score[1]}, std::int64_t{m.order},
          std::int64_t{finish[0]}, std::int64_t{finish[1]}, std::int64_t{shots}})
        f.push_back(u(v));
    return f;
}

std::uint64_t state_hash(const Balls& b, const Match& m, const std::array<i16, 2>& finish,
                         int shots) {
    return fnv1a64(rest_fields(b, m, finish, shots));
}

std::string hash_text(std::uint64_t h) {
    // Sixteen digits plus the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace core
