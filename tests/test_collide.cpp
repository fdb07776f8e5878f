// Ball contacts: the point of contact, the approach test, the click, the marks, the
// side-spin share, the exchange of velocities with its losses, the rolling spin.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/physics_table.h"

using physics_test::Table;
using V = std::vector<core::i32>;

namespace {

// Head-on: ball 0 at (0, 0) at 3000 towards ball 1 at rest at (34000, 0).
// rx = -34000, A = 3000, C = 0; sqrt(4 * 9e6) = 6000;
// nn = (102000000 - 96000000) / 9e6 * 10000 = 6666.7 -> 6666: 3000*6666/10000 = 1999.
// rx = -32001, rdx = 3000; innerp = 96003000. square = 32001^2 = 1024064001,
// q = 34135. dx0 = dy0 = 0; dx1 = ((-96003000 / 34135 = -2812) * -32001) / 30000 =
// 2999; losses: dx1 = 2999*80/100 = 2399. Then ball 0's friction finds it at rest.
TEST(CollideHeadOn, TheStrikerStopsAndTheStruckBallLeavesAtEightyPercent) {
    Table t;
    t.set(0, 0, 0, 3000, 0);
    t.place(1, 34000, 0);
    EXPECT_FALSE(physics::move_physics(t.roll, 0));
    EXPECT_EQ(t.state(0), (V{1999, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.state(1), (V{34000, 0, 2399, 0, 0, 0, 0}));
    EXPECT_EQ(t.g.b.flag[0], 1);
    EXPECT_EQ(t.g.b.flag[1], 1);
    ASSERT_EQ(t.rec.contacts.size(), 1u);
    EXPECT_EQ(std::get<1>(t.rec.contacts[0]), 0);
    EXPECT_EQ(std::get<2>(t.rec.contacts[0]), 1);
}

// A cut: ball 0 touching ball 1 (at the origin) from (-19200, -25600), a 3-4-5
// line of centres of length 32000, moving (10000, 0): C = 10000*-25600/16000 =
// -16000, sqrt(4e8 - 2.56e8) = 12000, nn = (1.92e8 - 1.92e8)/1e8 = 0.
// innerp = 192000000; square = 1024000000, q = 34133.
//   dx0 = ((10000*-25600) / 34133 = -7500) * -25600 / 30000 = 6400
//   dy0 = ((10000*25600) / 34133 = 7500) * -19200 / 30000 = -4800
//   dx1 = ((10000*-19200) / 34133 = -5625) * -19200 / 30000 = 3600
//   dy1 = (-5625 * -25600) / 30000 = 4800
// losses: (5440, -4080) and (2880, 3840).
// spin: (600 + 0) / 6 = 100: 500 and -100.
// roll: ball 0 rly -10000: tmps = (-1000 * -19200) = 19200000, u = 120, q' = 6400:
//   rlx += 120*-25600/6400 = -480 (both); rly -= 120*-19200/6400 = -360 (both).
TEST(CollideCut, ExchangeAlongTheLineOfCentresWithLossesSpinAndRoll) {
    Table t;
    t.set(0, -19200, -25600, 10000, 0, 600, 0, -10000);
    t.place(1, 0, 0);
    physics::collide(t.roll, 0, 1);
    EXPECT_EQ(t.state(0), (V{-19200, -25600, 5440, -4080, 500, -480, -9640}));
    EXPECT_EQ(t.state(1), (V{0, 0, 2880, 3840, -100, -480, 360}));
}

TEST(CollideApart, SeparatingBallsOnlyRunTheHook) {
    // Ball 0 at rest (nn = 0), ball 1 leaving it: rdx = -10000, innerp =
    // -(-19200 * -10000) < 0.
    Table t;
    t.set(0, -19200, -25600, 0, 0, 600, 100, -200);
    t.set(1, 0, 0, 10000, 0, 60, 7, 9);
    const V s0 = t.state(0), s1 = t.state(1);
    physics::collide(t.roll, 0, 1);
    EXPECT_EQ(t.state(0), s0);
    EXPECT_EQ(t.state(1), s1);
    EXPECT_EQ(t.g.b.flag[0], 0);
    EXPECT_EQ(t.g.b.flag[1], 0);
    EXPECT_EQ(t.rec.contacts.size(), 1u);
}

TEST(CollideGuarded, BallsOnTheSameCentreOrAlmost) {
    {  // Same centre: q = q' = 0: only the marks and the spin share.
        Table t;
        t.set(0, 0, 0, 0, 0, 600, 300, -5000);
        t.place(1, 0, 0);
        physics::collide(t.roll, 0, 1);
        EXPECT_EQ(t.state(0), (V{0, 0, 0, 0, 500, 300, -5000}));
        EXPECT_EQ(t.state(1), (V{0, 0, 0, 0, -100, 0, 0}));
        EXPECT_EQ(t.g.b.flag[0], 1);
    }
    {  // 300 apart, ball 1 coming at 1000: rdx = -1000, innerp = 300000;
        // square 90000: q = 3 (exchange), q' = 0 (no roll).
        // dx0 = 1000 + 0; dx1 = 1000 + ((-300000 / 3) * 300) / 30000 = 0; * 85 and 80 %.
        Table t;
        t.set(0, 300, 0, 0, 0, 0, 0, -5000);
        t.set(1, 0, 0, 1000, 0);
        physics::collide(t.roll, 0, 1);
        EXPECT_EQ(t.state(0), (V{300, 0, 850, 0, 0, 0, -5000}));
        EXPECT_EQ(t.state(1), (V{0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(CollideClick, AHardContactClicksASoftOneDoesNot) {
    // Head-on from 34000 apart: at 3000 innerp = 32001 * 3000 = 96003000 >= 85333333
    // clicks; at 2000 it is at most 32001 * 2000 = 64002000: silent.
    for (core::i32 speed : {3000, 2000}) {
        SCOPED_TRACE(speed);
        Table t;
        t.roll.step = 7;
        t.set(0, 0, 0, speed, 0);
        t.place(1, 34000, 0);
        physics::collide(t.roll, 0, 1);
        ASSERT_EQ(t.out.events.size(), 1u);
        EXPECT_EQ(t.out.events[0], core::contact_event(7, 0, 1, true));
        EXPECT_EQ(t.rec.contacts, (std::vector<std::tuple<int, int, int>>{{7, 0, 1}}));
        EXPECT_EQ(t.rec.clicks, speed == 3000 ? 1 : 0);
    }
}

}  // namespace

namespace {

// Ball 0 20000 from ball 1 (overlapping), ball 1 on the right contact line, ball 0
// leaving it at 100: A = -100, C = 0, sqrt(4 * 10000) = 200;
// nn = (-2000000 - 3200000) / 10000 * 10000 = -5200000: the earlier touching point
// is 100*5200000/10000 = 52000 back, beyond ball 1, at 484800, off the table. Ball 0
// stops on the edge of the playing area, 468800.
TEST(CollideApart, TheTouchingPointIsKeptOnThePlayingArea) {
    Table t;
    t.set(0, 432800, 0, -100, 0);
    t.place(1, 452800, 0);
    physics::collide(t.roll, 0, 1);
    EXPECT_EQ(t.g.b.bx[0], 468800);
    EXPECT_EQ(t.g.b.by[0], 0);
}

}  // namespace

namespace {

// A ball placed by hand on the right edge line stands at 468801 (the practice
// table's right-most pixel). Its touching point is never put further out:
//  - at rest, nn = 0: it stays;
//  - moving at -100 into ball 1 at 448801, 20000 away: A = -100, C = 0,
//    sqrt(4 * 10000) = 200, nn = (2000000 - 3200000) / 10000 * 10000 = -1200000:
//    the earlier touching point is 12000 further out, at 480801: it stays at 468801.
TEST(CollideApart, ABallBeyondTheEdgeIsNotPutFurtherOut) {
    for (core::i32 dx : {0, -100}) {
        SCOPED_TRACE(dx);
        Table t;
        t.set(0, 468801, 0, dx, 0);
        t.place(1, 448801, 0);
        physics::collide(t.roll, 0, 1);
        EXPECT_EQ(t.g.b.bx[0], 468801);
        EXPECT_EQ(t.g.b.by[0], 0);
    }
}

}  // namespace
