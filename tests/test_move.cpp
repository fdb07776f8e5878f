// A ball's step: the contact search and its ties, the cushion put-back, corner and
// rebound, the cloth's friction and the stop test.
#include <gtest/gtest.h>

#include "tests/support/physics_table.h"

using physics_test::Table;

namespace {

// --- friction and the stop test (free balls, far from everything) ---

struct FrictionCase {
    const char* what;
    core::i32 dx, dy, rlx, rly;
    bool moving;
    core::i32 bx, by, dx2, dy2, rlx2, rly2;  // after the step
};

// From (0, 0):
//  sliding 1000: tmps = 1000, 1000/700 = 1: dx 999, rly -= 1*5/3 = 1; squa2 = 999,
//    272727/999 = 273, keep 9726: 999*9726/10000 = 971; |rl/10| = 0: no decay.
//  rolling 10000 (rly = -dx): tmps = tmpr = 0; keep 9999 - 27 = 9972: 9972;
//    square = 1000 > 54: 999 - 27272/1000 = 972, -10000*972/1000 = -9720.
//  27: tmps/700 = 0, squa2 = 27: stops where the free advance took it.
//  28: squa2 = 28, 272727/28 = 9740, keep 259: 28*259/10000 = 0, still moving.
//  (20, 20): squa2 = trunc(sqrt(800)) = 28: moving, both components to 0.
//  (19, 19): sqrt(722) = 26.87: stops.
//  at rest with rlx 10000: tmpr = 10000, /700 = 14: rlx -= 14*5/3 = 23, dy = 14;
//    squa2 = 14: stops, dy back to 0; the spin is left as it is.
const FrictionCase kFriction[] = {
    {"sliding", 1000, 0, 0, 0, true, 1000, 0, 971, 0, 0, -1},
    {"rolling", 10000, 0, 0, -10000, true, 10000, 0, 9972, 0, 0, -9720},
    {"stop at 27", 27, 0, 0, 0, false, 27, 0, 0, 0, 0, 0},
    {"28 still moves", 28, 0, 0, 0, true, 28, 0, 0, 0, 0, 0},
    {"diagonal 28", 20, 20, 0, 0, true, 20, 20, 0, 0, 0, 0},
    {"diagonal 26", 19, 19, 0, 0, false, 19, 19, 0, 0, 0, 0},
    {"spin at rest", 0, 0, 10000, 0, false, 0, 0, 0, 0, 9977, 0},
};

TEST(MoveFriction, SlidingDecelerationAndStop) {
    for (const FrictionCase& c : kFriction) {
        SCOPED_TRACE(c.what);
        Table t;
        t.set(0, 0, 0, c.dx, c.dy, 0, c.rlx, c.rly);
        t.place(1, -300000, 150000);
        t.place(2, 300000, 150000);
        t.place(3, 300000, -150000);
        EXPECT_EQ(physics::move_physics(t.roll, 0), c.moving);
        EXPECT_EQ(t.state(0),
                  (std::vector<core::i32>{c.bx, c.by, c.dx2, c.dy2, 0, c.rlx2, c.rly2}));
    }
}

TEST(MoveFriction, SideSpinDecay) {
    // spn * 991 / 1000, truncated toward zero.
    const core::i32 cases[][2] = {{1000, 991}, {-1000, -991}, {100, 99}, {-5, -4}, {1, 0}};
    for (const auto& c : cases) {
        core::Balls b;
        b.spn[2] = c[0];
        physics::spin_decay(b, 2);
        EXPECT_EQ(b.spn[2], c[1]) << c[0];
    }
}

TEST(MoveFriction, CountsAMovingBallAndNotAStoppedOne) {
    Table t;
    t.set(0, 0, 0, 28, 0);
    t.set(1, -300000, 150000, 27, 0);
    t.g.b.her = 1;  // no drawing
    t.g.b.flagmove = 0;
    physics::move(t.roll, 0);
    physics::move(t.roll, 1);
    EXPECT_EQ(t.g.b.flagmove, 1);
}

// --- cushion contact ---

constexpr core::Cushion L = core::Cushion::left, R = core::Cushion::right, T = core::Cushion::top,
                        B = core::Cushion::bottom;

struct CushionCase {
    const char* what;
    core::Cushion c;
    core::i32 bx, by, dx, dy, spn, rlx, rly;
    core::i32 bx2, by2, dx2, dy2, spn2, rlx2, rly2;
};

const CushionCase kCushion[] = {
    // 80 across: no put-back, the full step: 452780 + 80, 0 + 100; dx = 80*-85/100 = -68.
    {"80 advances", R, 452780, 0, 80, 100, 0, 0, 0, 452860, 100, -68, 100, 0, 0, 0},
    // 81: nn = 20*10000/81 = 2469; 81*2469/10000 = 19, 100*2469/10000 = 24;
    // dx = -6885/100 = -68.
    {"81 put back", R, 452780, 0, 81, 100, 0, 0, 0, 452799, 24, -68, 100, 0, 0, 0},
    // Left, spin against the motion ((-100) * -501 * 200 > 0: no loss), 501 across:
    // dy -= -1000/20 -> 250; q = 1500 / -501 = -2 < -1: rly += dx -> 999;
    // dx = -501*-85/100 = 425; spn = -1000*9/10 = -900.
    {"501 acts", L, -452800, 0, -501, 200, -1000, 0, 1500, -452800, 0, 425, 250, -900, 0, 999},
    // 500: spin and roll do not act; 500*85/100 = 425.
    {"500 does not", L, -452800, 0, -500, 200, -1000, 0, 1500, -452800, 0, 425, 200, -900, 0, 1500},
    // The four directions of side spin 2000 (1/20 = 100), moving straight in:
    // no loss (a zero product); spn 2000*9/10 = 1800; 1000 across -> -850.
    {"left", L, -452800, 0, -1000, 0, 2000, 0, 0, -452800, 0, 850, -100, 1800, 0, 0},
    {"right", R, 452800, 0, 1000, 0, 2000, 0, 0, 452800, 0, -850, 100, 1800, 0, 0},
    {"top", T, 0, -192000, 0, -1000, 2000, 0, 0, 0, -192000, 100, 850, 1800, 0, 0},
    {"bottom", B, 0, 192000, 0, 1000, 2000, 0, 0, 0, 192000, -100, -850, 1800, 0, 0},
    // Side spin 5 still has a sign: (0.5) * -1000 * 100 < 0 at the left cushion:
    // dx -750, dy 75, spn 5*8/10 = 4; dy -= 4/20 = 0; dx = -750*-85/100 = 637;
    // spn 4*9/10 = 3.
    {"small spin loses", L, -452800, 0, -1000, 100, 5, 0, 0, -452800, 0, 637, 75, 3, 0, 0},
    // At the top the test is reversed: (0.5) * -100 * -1000 > 0: dx -75, dy -750,
    // spn 4; dy = -750*-85/100 = 637; spn 3.
    {"small spin top", T, 0, -192000, -100, -1000, 5, 0, 0, 0, -192000, -75, 637, 3, 0, 0},
    // The cut of the roll across the cushion, q = rly / dx (right, dx 1000):
    {"q 2", R, 452800, 0, 1000, 0, 0, 0, 2000, 452800, 0, -850, 0, 0, 0, 1000},
    {"q 1", R, 452800, 0, 1000, 0, 0, 0, 1999, 452800, 0, -850, 0, 0, 0, 0},
    {"q 0", R, 452800, 0, 1000, 0, 0, 0, 999, 452800, 0, -850, 0, 0, 0, 0},
    {"q -1", R, 452800, 0, 1000, 0, 0, 0, -1000, 452800, 0, -850, 0, 0, 0, 0},
    {"q -2", R, 452800, 0, 1000, 0, 0, 0, -2000, 452800, 0, -850, 0, 0, 0, -1000},
    // At the top, q = rlx / dy = 2500 / -1000 = -2: rlx += dy -> 1500; dy -> 850.
    {"q top", T, 0, -192000, 0, -1000, 0, 2500, 0, 0, -192000, 0, 850, 0, 1500, 0},
    // Corner: nn = 300*10000/1000 = 3000, both +300 -> (452800, 192000); both
    // components * -7/10; spins halved (1001/2 = 500, -301/2 = -150, 7/2 = 3); no 9/10.
    {"corner", R, 452500, 191700, 1000, 1000, 1001, -301, 7, 452800, 192000, -700, -700, 500, -150,
     3},
};

TEST(MoveCushion, PutBackCornerAndRebound) {
    for (const CushionCase& c : kCushion) {
        SCOPED_TRACE(c.what);
        Table t;
        t.set(1, c.bx, c.by, c.dx, c.dy, c.spn, c.rlx, c.rly);
        physics::cushion_contact(t.roll, 1, c.c);
        EXPECT_EQ(t.state(1),
                  (std::vector<core::i32>{c.bx2, c.by2, c.dx2, c.dy2, c.spn2, c.rlx2, c.rly2}));
        ASSERT_EQ(t.rec.cushions.size(), 1u);
        EXPECT_EQ(std::get<1>(t.rec.cushions[0]), 1);
        EXPECT_EQ(std::get<2>(t.rec.cushions[0]), std::string(c.what) == "corner");
    }
}

// The whole step into the left cushion: look-ahead -453000, 15800 from the edge,
// measure 4*15800^2 < 32000^2; nn = -800*10000/-1000 = 8000: -452800; rebound
// 850; friction: 850/700 = 1: 849, rly -1; squa2 849, 272727/849 = 321,
// 849*9678/10000 = 821.
TEST(MoveCushion, AStepIntoTheCushion) {
    Table t;
    t.set(0, -452000, 0, -1000, 0);
    EXPECT_TRUE(physics::move_physics(t.roll, 0));
    EXPECT_EQ(t.state(0), (std::vector<core::i32>{-452800, 0, 821, 0, 0, 0, -1}));
}

TEST(MoveCushion, ABallAtRestOnTheCushionIsInContactEveryStep) {
    Table t;
    t.set(0, -460000, 0, 0, 0, 1000);  // 8800 from the left edge
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(physics::move_physics(t.roll, 0));
        physics::spin_decay(t.g.b, 0);
    }
    EXPECT_EQ(t.rec.cushions.size(), 3u);
    // Per step spn * 9/10 then * 991/1000: 1000 -> 900 -> 891 -> 801 -> 793 -> 713 -> 706.
    EXPECT_EQ(t.g.b.spn[0], 706);
    EXPECT_EQ(t.g.b.bx[0], -460000);
}

// --- the contact search ---

TEST(MoveSearch, TiesGoToTheLowerIndexThenBallsThenLeftRightTopBottom) {
    {  // Balls 1 and 2 both 30000 away: ball 1.
        Table t;
        t.place(0, 0, 0);
        t.place(1, 30000, 0);
        t.place(2, -30000, 0);
        physics::move_physics(t.roll, 0);
        ASSERT_EQ(t.rec.contacts.size(), 1u);
        EXPECT_EQ(std::get<2>(t.rec.contacts[0]), 1);
    }
    // Ball 0 12000 from the right edge (measure 4*12000^2 = 24000^2) and ball 1
    // at 24000 (equal: the ball), 23000 (nearer: the ball), 25000 (the cushion).
    for (core::i32 d : {24000, 23000, 25000}) {
        SCOPED_TRACE(d);
        Table t;
        t.place(0, 456800, 0);
        t.place(1, 456800 - d, 0);
        physics::move_physics(t.roll, 0);
        EXPECT_EQ(t.rec.contacts.size(), d == 25000 ? 0u : 1u);
        EXPECT_EQ(t.rec.cushions.size(), d == 25000 ? 1u : 0u);
    }
    {  // Left and top both 15800 away: the left one puts the ball back along x:
        // nn = -800*10000/-1000 = 8000: (-452800, -190200 - 1600); the top one
        // would give nn = -1800*10000/-2000 = 9000: (-452900, -192000).
        Table t;
        t.set(0, -452000, -190200, -1000, -2000);
        physics::move_physics(t.roll, 0);
        EXPECT_EQ(t.g.b.bx[0], -452800);
        EXPECT_EQ(t.g.b.by[0], -191800);
    }
}

TEST(MoveSearch, AResolvedPairIsSkippedOnceAndUnmarked) {
    Table t;
    t.place(0, 0, 0);
    t.place(1, 30000, 0);
    t.g.b.flag[0] = t.g.b.flag[1] = 1;
    physics::move_physics(t.roll, 1);
    EXPECT_TRUE(t.rec.contacts.empty());
    EXPECT_EQ(t.g.b.flag[0], 0);
    EXPECT_EQ(t.g.b.flag[1], 0);
    // One mark alone does not skip.
    t.g.b.flag[1] = 1;
    physics::move_physics(t.roll, 1);
    EXPECT_EQ(t.rec.contacts.size(), 1u);
}

TEST(MoveSearch, ABallWithinReachOutsideTouchingAdvancesFreely) {
    // 31000 in x and 31000 in y: inside the box, 31000^2 * 2 > 32000^2: no contact.
    Table t;
    t.place(0, 0, 0);
    t.set(1, 31000, 30000, 0, 1000);
    physics::move_physics(t.roll, 1);
    EXPECT_TRUE(t.rec.contacts.empty());
    EXPECT_EQ(t.g.b.by[1], 31000);
}

// A fast ball that ends a step just short of the right cushion's reach: from
// 416000 at 36000 the look-ahead 452000 is 16800 from the edge: free advance;
// friction: 36000/700 = 51: 35949; 272727/35949 = 7: 35949*9992/10000 = 35920.
// Next look-ahead 487920 is 19120 past the edge; its 32-bit measure 4*19120^2 =
// 1462297600 is beyond touching and would let the ball through the cushion. It is
// a cushion contact: nn = 800*10000/35920 = 222, 35920*222/10000 = 797: 452797.
TEST(MoveSearch, AFastBallDoesNotPassTheCushion) {
    Table t;
    t.set(0, 416000, 0, 36000, 0);
    physics::move_physics(t.roll, 0);
    EXPECT_EQ(t.g.b.bx[0], 452000);
    EXPECT_EQ(t.g.b.dx[0], 35920);
    physics::move_physics(t.roll, 0);
    EXPECT_EQ(t.g.b.bx[0], 452797);
    EXPECT_LT(t.g.b.dx[0], 0);
    ASSERT_EQ(t.rec.cushions.size(), 1u);
}

}  // namespace

namespace {

// A slow ball crept 12936 past the right contact line, moving mostly along the
// cushion: nn = -12936*10000/97 = -1333608; x += 97*-1333608/10000 = -12935:
// 452801; y += 1371*-1333608/10000 = -182837 would be -225623, off the table: it
// stops on the edge, -208000. There it is in the corner: (97, 1371) * -7/10.
TEST(MoveCushion, APutBackNeverLeavesThePlayingArea) {
    Table t;
    t.set(0, 465736, -42786, 97, 1371);
    physics::cushion_contact(t.roll, 0, core::Cushion::right);
    EXPECT_EQ(t.state(0), (std::vector<core::i32>{452801, -208000, -67, -959, 0, 0, 0}));
    ASSERT_EQ(t.rec.cushions.size(), 1u);
    EXPECT_TRUE(std::get<2>(t.rec.cushions[0]));
}

}  // namespace

namespace {

// The practice table's ball setting puts a ball on the far edge lines one unit
// beyond them: the right-most pixel is (576 * 937600 / 576) - 468800 + 1 = 468801,
// the lowest (279 * 416000 / 279) - 208000 + 1 = 208001. A step there must leave
// it where it was placed, and never carry it further out.
//  - At rest in the corner: the right cushion (w = -1, measure 4; the bottom one,
//    also 4, is not smaller); 0 across: the full step, which is no step; a corner:
//    nothing to reverse; it stays at rest.
//  - Moving out at 50: measure 4 * 51^2; 50 across: the full step to 468851, not
//    further out than 468801; rebound 50 * -85 / 100 = -42; friction: 42 / 700 = 0,
//    squa2 42, 272727 / 42 = 6493, -42 * 3506 / 10000 = -14.
TEST(MoveCushion, ABallPlacedOnTheFarEdgeLineIsLeftThere) {
    const struct {
        const char* what;
        core::i32 bx, by, dx;
        bool moving, corner;
        std::vector<core::i32> want;
    } cases[] = {
        {"at rest in the corner", 468801, 208001, 0, false, true, {468801, 208001, 0, 0, 0, 0, 0}},
        {"moving out", 468801, 0, 50, true, false, {468801, 0, -14, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.set(0, c.bx, c.by, c.dx, 0);
        EXPECT_EQ(physics::move_physics(t.roll, 0), c.moving);
        EXPECT_EQ(t.state(0), c.want);
        ASSERT_EQ(t.rec.cushions.size(), 1u);
        EXPECT_EQ(std::get<2>(t.rec.cushions[0]), c.corner);
    }
}

}  // namespace
