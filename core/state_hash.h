// The state at rest as one number, so that two runs of the same keys can be shown to
// agree shot for shot: every ball's position and drawn position, both scores, the turn,
// the finish flags and the shot count, each as a little-endian 32-bit value, hashed
// with 64-bit FNV-1a. The value is the same on every build and every machine.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/state.h"

namespace core {

// 64-bit FNV-1a over the fields, each taken as four bytes, lowest first.
std::uint64_t fnv1a64(std::span<const std::uint32_t> fields);

// The fields in hashing order: for every ball in play bx, by, obx, oby; then score[0],
// score[1], order, finish[0], finish[1] and the shot count. A 16-bit value is widened
// with its sign.
std::vector<std::uint32_t> rest_fields(const Balls& b, const Match& m,
                                       const std::array<i16, 2>& finish, int shots);

std::uint64_t state_hash(const Balls& b, const Match& m, const std::array<i16, 2>& finish,
                         int shots);

// A hash as 16 lower-case hex digits.
std::string hash_text(std::uint64_t h);

}  // namespace core
