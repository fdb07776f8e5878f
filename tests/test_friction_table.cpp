// The cloth's friction at several speeds against the reference model: a lone ball on
// the open cloth rolls step after step until the friction stops it, sliding, rolling,
// drawn back and with roll across its motion, from the slowest speed that still moves
// to beyond the hardest shot. The rows are the reference model's (the physics
// written apart from the game, tests/reference/), printed by
//   /usr/bin/python3 tests/reference/friction_table.py
// and tests/scripts/friction_table_test.sh checks that they still are.
#include <gtest/gtest.h>

#include <array>

#include "tests/support/physics_table.h"

namespace {

using Motion = std::array<core::i32, 4>;  // dx, dy, rlx, rly

struct FrictionRun {
    const char* what;
    Motion start;
    Motion after1, after10, after100;  // after that many steps
    int stop;                          // the first step that leaves the ball no velocity
    core::i64 dist_x, dist_y;          // how far it rolled until then
};

// clang-format off
const FrictionRun kRuns[] = {
    {"just moving", {28, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 28, 0},
    {"slow, sliding", {300, 0, 0, 0}, {272, 0, 0, 0}, {20, 0, 0, 0}, {0, 0, 0, 0}, 11, 1760, 0},
    {"slow, diagonal", {-250, 180, 0, 0}, {-227, 164, 0, 0}, {-20, 15, 0, 0}, {0, 0, 0, 0}, 11, -1485, 1072},
    {"medium, sliding", {3000, 0, 0, 0}, {2968, 0, 0, -6}, {2684, 0, 0, -56}, {53, 0, 0, -218}, 102, 150690, 0},
    {"medium, rolling", {0, -3000, -3000, 0}, {0, -2972, -2727, 0}, {0, -2708, -543, 0}, {0, -93, -404, 0}, 104, 0, -153983},
    {"medium, drawn back", {-3000, 0, 0, -3000}, {-2964, 0, 0, -2712}, {-2660, 0, 0, -431}, {0, 0, 0, -197}, 100, -145855, 0},
    {"firm, sliding", {12000, -5000, 0, 0}, {11956, -4982, -11, -28}, {11574, -4826, -104, -264}, {8051, -3376, -134, -371}, 366, 2004484, -842441},
    {"firm, rolling", {12000, 0, 0, -12000}, {11972, 0, 0, -11724}, {11703, 0, 0, -9233}, {8188, 0, 0, -333}, 353, 1994636, 0},
    {"firm, roll across the motion", {-9000, -8000, 6000, 0}, {-8967, -7961, 5692, 19}, {-8666, -7635, 2953, 134}, {-5895, -5144, -248, 316}, 345, -1425776, -1243963},
    {"hard, sliding", {24000, 0, 0, 0}, {23937, 0, 0, -56}, {23380, 0, 0, -548}, {18219, 0, 0, -390}, 571, 5915753, 0},
    {"hard, drawn back", {0, 24000, -24000, 0}, {0, 23903, -23600, 0}, {0, 23064, -20072, 0}, {0, 17173, 475, 0}, 552, 0, 5484112},
    {"hard, rolling, diagonal", {-17000, -17000, -17000, 17000}, {-16979, -16979, -16796, 16796}, {-16782, -16782, -14995, 14995}, {-13876, -13876, -342, 342}, 597, -4600635, -4600635},
    {"beyond the hardest shot", {40000, 3000, 0, -20000}, {39944, 2993, 5, -19765}, {39428, 2930, 50, -17652}, {33154, 2391, 31, -540}, 805, 13394937, 964772},
};
// clang-format on

Motion motion(const core::Balls& b) {
    return {b.dx[0], b.dy[0], b.rlx[0], b.rly[0]};
}

TEST(FrictionTable, RollsAsTheReferenceModelHasItAtSeveralSpeeds) {
    for (const FrictionRun& r : kRuns) {
        SCOPED_TRACE(r.what);
        physics_test::Table t(1);
        t.set(0, 0, 0, r.start[0], r.start[1], 0, r.start[2], r.start[3]);
        core::Balls& b = t.g.b;
        int stop = 0;
        core::i64 dist_x = 0, dist_y = 0;
        for (int step = 1; step <= 100 || stop == 0; ++step) {
            ASSERT_LT(step, 20000) << "the ball does not stop";
            physics::move_physics(t.roll, 0);
            // The free advance is all the step moved it: back to the centre, away from
            // every cushion.
            if (stop == 0) {
                dist_x += b.bx[0];
                dist_y += b.by[0];
            }
            b.bx[0] = b.by[0] = b.obx[0] = b.oby[0] = 0;
            const Motion* want = step == 1     ? &r.after1
                                 : step == 10  ? &r.after10
                                 : step == 100 ? &r.after100
                                               : nullptr;
            if (want) {
                EXPECT_EQ(motion(b), *want) << "after step " << step;
            }
            if (stop == 0 && b.dx[0] == 0 && b.dy[0] == 0) stop = step;
        }
        EXPECT_EQ(stop, r.stop);
        EXPECT_EQ(dist_x, r.dist_x);
        EXPECT_EQ(dist_y, r.dist_y);
    }
}

}  // namespace
