// The launch: velocity, side spin and rolling spin of the cue ball from the aim,
// the force, the spin selector or the massé markers, weakened by the handicap.
//
// On the 640 x 480 screen: table x of a pixel = (sx - 24) * 937600 / 576 - 468800,
// table y = (sy - 141) * 416000 / 279 - 208000. So (312, 280) is (0, -746),
// (340, 250) is (45577, -45477), (314, 280) is (3255, -746), (354, 300) is
// (68366, 29075).
#include <gtest/gtest.h>

#include "tests/support/physics_table.h"

using physics_test::Table;

namespace {

struct Shot {
    core::i32 dx, dy, spn, rlx, rly;
    bool operator==(const Shot&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Shot& s) {
    return o << "{" << s.dx << ", " << s.dy << ", " << s.spn << ", " << s.rlx << ", " << s.rly
             << "}";
}

Shot launched(Table& t, int o) {
    physics::launch(t.g, t.prog);
    const core::Balls& b = t.g.b;
    return {b.dx[o], b.dy[o], b.spn[o], b.rlx[o], b.rly[o]};
}

struct NormalCase {
    const char* what;
    bool practice;
    int order;
    core::i16 num, cx, cy;
    core::i32 fx, sp, ro;
    Shot want;
};

// The cue ball at the opening spot (-247200, 17600), aimed at (340, 250):
// a difference of (292777, -63077), squa = 299494.72 as a float.
//   dx = 120 * 292777 / squa * 100 = 11730.8, dy = 120 * -63077 / squa * 100 = -2527.3
//   full side spin, sp 2: 32000 / 4.2 = 7619.05
//   handicap 250: (0.5 + 0.4) * 2 * 16000 / 4.2 = 6857.14
//   roll factor at 12000: 12000 * 0.3 / 24000 + 0.55 = 0.7;
//     handicap 500 or practice: (0.7 + 0.35) * -3 * 16000 / 4 = -12600;
//     handicap 250: (0.5 * 0.7 + 0.35) * -12000 = -8400;
//   rlx = k * (17600 + 45477) / squa, rly = k * 292777 / squa:
//     -12600: -2653.7, -12317.4;  -8400: -1769.1, -8211.6.
// Aimed at the ball's own centre, (312, 280) for a ball at (0, -746): squa 1,
// nothing but the side spin: 3 * 16000 / 4.2 = 11428.6. A force of 99 is 0 * 100.
const NormalCase kNormal[] = {
    {"handicap 500", false, 0, 500, 340, 250, 12000, 2, -3, {11730, -2527, 7619, -2653, -12317}},
    {"handicap 250", false, 0, 250, 340, 250, 12000, 2, -3, {11730, -2527, 6857, -1769, -8211}},
    {"player 2", false, 1, 500, 340, 250, 12000, 2, -3, {11730, -2527, 7619, -2653, -12317}},
    {"practice", true, 1, 30, 340, 250, 12000, 2, -3, {11730, -2527, 7619, -2653, -12317}},
    {"force 99", false, 0, 500, 340, 250, 99, 2, 0, {0, 0, 7619, 0, 0}},
    {"at the centre", false, 0, 500, 312, 280, 12000, 3, 5, {0, 0, 11428, 0, 0}},
};

TEST(LaunchNormal, VelocityAndSpinsFromAimForceAndHitPoint) {
    for (const NormalCase& c : kNormal) {
        SCOPED_TRACE(c.what);
        Table t(4, c.practice);
        const int o = c.practice ? 0 : c.order;
        t.g.m.order = static_cast<core::i16>(c.order);
        if (std::string(c.what) == "at the centre")
            t.place(o, 0, -746);
        else
            t.place(o, -247200, 17600);
        t.g.m.num = {c.num, c.num};
        t.g.s.cx = c.cx;
        t.g.s.cy = c.cy;
        t.g.s.fx = c.fx;
        t.g.s.sp = c.sp;
        t.g.s.ro = c.ro;
        EXPECT_EQ(launched(t, o), c.want);
    }
}

TEST(LaunchNormal, SideSpinFactorByHandicap) {
    // sp 3: from 300 on 48000 / 4.2 = 11428.6; 299: (0.598 + 0.4) * 48000 / 4.2 =
    // 11405.7; 30: 0.46 * 48000 / 4.2 = 5257.1; -3 at 300: -11428.6.
    const struct {
        core::i16 num;
        core::i32 sp, spn;
    } cases[] = {{300, 3, 11428}, {299, 3, 11405}, {30, 3, 5257}, {300, -3, -11428}};
    for (const auto& c : cases) {
        Table t;
        t.place(0, 0, -746);
        t.g.m.num = {c.num, c.num};
        t.g.s.cx = 312;
        t.g.s.cy = 280;
        t.g.s.fx = 12000;
        t.g.s.sp = c.sp;
        EXPECT_EQ(launched(t, 0).spn, c.spn) << c.num << " " << c.sp;
    }
}

struct MasseCase {
    const char* what;
    bool practice;
    core::i16 num, scx, scy, lcx, lcy;
    Shot want;
};

// The ball at (0, -746), force 12800 (f = 0.1, m = 8):
//   hit point (3255, -746), cue point (68366, 29075):
//   dx = (-3255 * 0.8 + (3255 - 68366)) * 0.1 = -6771.5, dy = (0 - 29821) * 0.1 =
//   -2982.1; rlx = 0; rly = -3255 * 8 * h:
//     practice h = 1: -26040;
//     handicap 500: h = 500 * 0.7 / 500 + 0.3 = 1 - 2^-54 in extended precision
//       (0.7 and 0.3 are the doubles just below), so -26039.999999999998: -26039;
//     handicap 200: h = 0.58: -15103.2.
// Both markers on the ball's centre: nothing at all.
const MasseCase kMasse[] = {
    {"practice", true, 30, 314, 280, 354, 300, {-6771, -2982, 0, 0, -26040}},
    {"handicap 500", false, 500, 314, 280, 354, 300, {-6771, -2982, 0, 0, -26039}},
    {"handicap 200", false, 200, 314, 280, 354, 300, {-6771, -2982, 0, 0, -15103}},
    {"at the centre", false, 500, 312, 280, 312, 280, {0, 0, 0, 0, 0}},
};

TEST(LaunchMasse, CueLineAndCurveWithoutSideSpin) {
    for (const MasseCase& c : kMasse) {
        SCOPED_TRACE(c.what);
        Table t(4, c.practice);
        t.place(0, 0, -746);
        t.g.m.num = {c.num, c.num};
        t.g.s.macci = 1;
        t.g.s.fx = 12800;
        t.g.s.sp = 3;  // the spin selector is not used
        t.g.s.ro = 4;
        t.g.s.scx = c.scx;
        t.g.s.scy = c.scy;
        t.g.s.lcx = c.lcx;
        t.g.s.lcy = c.lcy;
        EXPECT_EQ(launched(t, 0), c.want);
    }
}

}  // namespace
