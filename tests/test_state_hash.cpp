// The state hash of a shot at rest. The expected values were computed apart, by this
// Python over the same fields:
//   def fnv(fields):
//       h = 0xcbf29ce484222325
//       for v in fields:
//           for k in range(4):
//               h ^= ((v & 0xffffffff) >> (8 * k)) & 0xff
//               h = (h * 0x100000001b3) & 0xffffffffffffffff
//       return h
#include <gtest/gtest.h>

#include "core/state_hash.h"

namespace {

core::Balls balls(std::initializer_list<std::array<core::i32, 4>> rows) {
    core::Balls b;
    b.n = static_cast<int>(rows.size());
    int i = 0;
    for (const auto& r : rows) {
        b.bx[i] = r[0];
        b.by[i] = r[1];
        b.obx[i] = r[2];
        b.oby[i] = r[3];
        // Neither motion nor spin is part of the state at rest.
        b.dx[i] = 1234 + i;
        b.spn[i] = -99;
        ++i;
    }
    return b;
}

}  // namespace

TEST(StateHash, Fnv1aOfNothingIsTheOffsetBasis) {
    EXPECT_EQ(core::fnv1a64({}), 0xcbf29ce484222325ULL);
    EXPECT_EQ(core::hash_text(0xcbf29ce484222325ULL), "cbf29ce484222325");
    EXPECT_EQ(core::hash_text(0x1), "0000000000000001");
}

TEST(StateHash, ValuesComputedApart) {
    struct Case {
        const char* what;
        core::Balls b;
        core::Match m;
        std::array<core::i16, 2> finish;
        int shots;
        std::uint64_t want;
    };
    core::Match opening;
    opening.score = {120, 200};
    core::Match late;
    late.score = {-10, 30};
    late.order = 1;
    const Case cases[] = {
        {"four-ball opening, handicaps 120 and 200",
         balls({{-247200, 17600, -247200, 17600},
                {370800, 0, 370800, 0},
                {-247200, -17600, -247200, -17600},
                {247200, 0, 247200, 0}}),
         opening,
         {0, 0},
         0,
         0x42ec72675d03fe75ULL},
        {"three balls, negative values, a ball beyond the edge line, the finish phase",
         balls({{-452800, 191999, -452700, 191990},
                {0, -1, 1, 0},
                {468801, -208000, 468800, -208000}}),
         late,
         {1, 0},
         7,
         0x2259bea1b406d630ULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::state_hash(c.b, c.m, c.finish, c.shots), c.want) << c.what;
}

TEST(StateHash, EveryFieldCounts) {
    core::Match m;
    const core::Balls base = balls({{1, 2, 3, 4}, {5, 6, 7, 8}});
    const std::uint64_t h0 = core::state_hash(base, m, {0, 0}, 1);
    for (int f = 0; f < 8; ++f) {
        core::Balls b = base;
        core::i32* field[] = {&b.bx[0], &b.by[0], &b.obx[0], &b.oby[0],
                              &b.bx[1], &b.by[1], &b.obx[1], &b.oby[1]};
        *field[f] += 1;
        EXPECT_NE(core::state_hash(b, m, {0, 0}, 1), h0) << "ball field " << f;
    }
    core::Match s0 = m, s1 = m, o = m;
    s0.score[0] = 1;
    s1.score[1] = 1;
    o.order = 1;
    EXPECT_NE(core::state_hash(base, s0, {0, 0}, 1), h0);
    EXPECT_NE(core::state_hash(base, s1, {0, 0}, 1), h0);
    EXPECT_NE(core::state_hash(base, o, {0, 0}, 1), h0);
    EXPECT_NE(core::state_hash(base, m, {1, 0}, 1), h0);
    EXPECT_NE(core::state_hash(base, m, {0, 1}, 1), h0);
    EXPECT_NE(core::state_hash(base, m, {0, 0}, 2), h0);
    // A swapped pair of fields is another state.
    EXPECT_NE(core::state_hash(balls({{2, 1, 3, 4}, {5, 6, 7, 8}}), m, {0, 0}, 1), h0);
}
