// "D : DIRECTION", the aiming cursor: its dotted guide, the picture while it waits,
// its limits and the aim point it stores.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "tests/support/controls_rig.h"

namespace {

using namespace controls_rig;
using namespace plat::key;

struct GuideCase {
    const char* name;
    int lxi, lyi, lxf, lyf;
    int dots;            // pixels inverted
    int last_x, last_y;  // the last dot
};

void PrintTo(const GuideCase& c, std::ostream* os) {
    *os << c.name << " (" << c.lxi << ", " << c.lyi << ") to (" << c.lxf << ", " << c.lyf << ")";
}

class AimingGuide : public ::testing::TestWithParam<GuideCase> {};

TEST_P(AimingGuide, DotsFourPixelsApartUpToTheEndRowOrColumn) {
    const GuideCase c = GetParam();
    Rig rig;
    plat::Framebuffer& fb = rig.io.gfx();
    // A blank screen: every dot turns colour 0 into 15.
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) fb.put_pixel(x, y, 0);
    controls::guide(fb, c.lxi, c.lyi, c.lxf, c.lyf);
    // The last dot is the one farthest from the left end.
    int dots = 0, last_x = -1, last_y = -1;
    long far = -1;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.at(x, y) == 0) continue;
            EXPECT_EQ(fb.at(x, y), 15);
            ++dots;
            const long d = (x - c.lxi) * (x - c.lxi) + (y - c.lyi) * (y - c.lyi);
            if (d > far) far = d, last_x = x, last_y = y;
        }
    EXPECT_EQ(dots, c.dots);
    if (c.dots > 0) {
        EXPECT_EQ(fb.at(c.lxi, c.lyi), 15);  // the first dot on the left end
        EXPECT_EQ(last_x, c.last_x);
        EXPECT_EQ(last_y, c.last_y);
    }
    controls::guide(fb, c.lxi, c.lyi, c.lxf, c.lyf);
    for (const std::uint8_t p : fb.pixels()) ASSERT_EQ(p, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AimingLines, AimingGuide,
    ::testing::Values(
        // 200 right, 5 below: length 200, steps (400, 10); stops when 1 pixel from the row.
        GuideCase{"FiveBelow", 100, 200, 300, 205, 40, 256, 203},
        // 200 right, 2 below: steps (400, 4).
        GuideCase{"TwoBelow", 100, 200, 300, 202, 25, 196, 200},
        // 200 right, 5 above: the same dots mirrored.
        GuideCase{"FiveAbove", 100, 200, 300, 195, 40, 256, 196},
        // On the end row or one off it: no dot.
        GuideCase{"OnTheEndRow", 100, 200, 300, 200, 0, 0, 0},
        GuideCase{"OneBelowTheEndRow", 100, 200, 300, 201, 0, 0, 0},
        GuideCase{"OneAboveTheEndRow", 100, 200, 300, 199, 0, 0, 0},
        // In the end column: no dot.
        GuideCase{"InTheEndColumn", 100, 100, 100, 300, 0, 0, 0},
        // One point: length 0 taken as 1, no dot.
        GuideCase{"OnePoint", 150, 150, 150, 150, 0, 0, 0},
        // Steep, 3 right and 200 below: length 200, steps (6, 400); 50 dots, the last at
        // x 100 + 294 / 100, y 100 + 49 * 4.
        GuideCase{"Steep", 100, 100, 103, 300, 50, 102, 296},
        // A 3-4-5 line: length 50, steps (240, 320); stops at the end column.
        // lx = 10000 + 240k < 13000 -> k <= 12; ly = 10000 + 320k is 160 from 14000 at
        // k = 12: so k = 0..12, the last at (128.80, 138.40).
        GuideCase{"ThreeFourFive", 100, 100, 130, 140, 13, 128, 138}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the aiming cursor

// The picture while the cursor waits at (x, y) with the cue ball at (cbx, cby).
Pixels aiming_picture(Rig& rig, int cbx, int cby, int x, int y) {
    plat::Framebuffer f = rig.io.gfx();
    if (x > cbx)
        controls::guide(f, cbx, cby, x, y);
    else
        controls::guide(f, x, y, cbx, cby);
    f.put_image(x - rig.g.geo.rr, y - 10, rig.cursor, plat::PutMode::exclusive_or);
    return f.pixels();
}

TEST(AimingSession, DrawsGuideAndCursorWhileWaitingAndRestoresTheScreen) {
    Rig rig;
    centre_cue(rig.g, 0);
    rig.g.s.macci = 1;
    rig.type({{Left}, S(Down), {Esc}});
    const Pixels want1 = aiming_picture(rig, 312, 280, 340, 250);
    const Pixels want2 = aiming_picture(rig, 312, 280, 328, 250);
    const Pixels want3 = aiming_picture(rig, 312, 280, 328, 251);

    EXPECT_EQ(controls::aim(rig.g, rig.cursor), 1);
    EXPECT_EQ(rig.g.s.macci, 0);
    EXPECT_EQ(rig.g.s.cx, 328);
    EXPECT_EQ(rig.g.s.cy, 251);
    EXPECT_EQ(rig.g.s.x, 328);
    EXPECT_EQ(rig.g.s.y, 251);
    ASSERT_EQ(rig.be->seen.size(), 3u);
    EXPECT_EQ(differing(rig.be->seen[0], want1), 0);
    EXPECT_EQ(differing(rig.be->seen[1], want2), 0);
    EXPECT_EQ(differing(rig.be->seen[2], want3), 0);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

TEST(AimingSession, CursorOnTheBallCentreDrawsNoDotAndAimsAtTheCentre) {
    Rig rig;
    centre_cue(rig.g, 0);
    rig.g.s.x = 312;
    rig.g.s.y = 280;
    rig.type({{Tab}});
    plat::Framebuffer f = rig.io.gfx();
    f.put_image(302, 270, rig.cursor, plat::PutMode::exclusive_or);
    EXPECT_EQ(controls::aim(rig.g, rig.cursor), 4);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    EXPECT_EQ(rig.g.s.cx, 312);
    EXPECT_EQ(rig.g.s.cy, 280);
}

TEST(AimingSession, GuideStartsAtTheShootersBallOrBallZeroInPractice) {
    for (const bool practice : {false, true}) {
        Rig rig;
        rig.prog.practice = practice;
        rig.prog.masse_gate = !practice;
        rig.g.m.order = 1;
        rig.g.b.obx[0] = -200000;  // screen x 24 + 268800 * 576 / 937600 = 189
        rig.g.b.oby[0] = 0;
        centre_cue(rig.g, 1);  // (312, 280)
        rig.type({{Esc}});
        const Pixels want = practice ? aiming_picture(rig, 189, 280, 340, 250)
                                     : aiming_picture(rig, 312, 280, 340, 250);
        controls::aim(rig.g, rig.cursor);
        EXPECT_EQ(differing(rig.be->seen[0], want), 0) << practice;
    }
}

struct LimitCase {
    int x, y;
    std::vector<K> keys;
    int want_x, want_y;
};

TEST(AimingLimits, AStepOffTheSurfaceIsUndone) {
    // VGA surface: x 24..600, y 141..420.
    const LimitCase cases[] = {
        {29, 250, {{Left}}, 29, 250},  // recx + 5
        {29, 250, {{Left}, S(Left), S(Left), S(Left), S(Left), S(Left)}, 24, 250},
        {29, 250, {S(Left), S(Left), S(Left), S(Left), S(Left), S(Left)}, 24, 250},
        {36, 250, {{Left}}, 24, 250},  // lands on recx
        {595, 250, {{Right}}, 595, 250},
        {595, 250, {{Right}, S(Right), S(Right), S(Right), S(Right), S(Right), S(Right)}, 600, 250},
        {340, 146, {{Up}}, 340, 146},
        {340, 146, {{Up}, S(Up), S(Up), S(Up), S(Up), S(Up), S(Up)}, 340, 141},
        {340, 415, {{Down}}, 340, 415},
        {340, 415, {{Down}, S(Down), S(Down), S(Down), S(Down), S(Down), S(Down)}, 340, 420},
        // Shift gives 1-pixel steps, its release 12-pixel steps from the next key on.
        {340, 250, {S(Right), {Right}, S(Up), {Up}}, 353, 237},
        // Ignored keys move nothing.
        {340, 250, {{Space}, {0x4737}, {0x0234}}, 340, 250},
    };
    for (const LimitCase& c : cases) {
        Rig rig;
        centre_cue(rig.g, 0);
        rig.g.s.x = static_cast<core::i16>(c.x);
        rig.g.s.y = static_cast<core::i16>(c.y);
        for (const K& k : c.keys) rig.type({k});
        rig.type({{Enter}});
        EXPECT_EQ(controls::aim(rig.g, rig.cursor), 4);
        EXPECT_EQ(rig.g.s.cx, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(rig.g.s.cy, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    }
}

TEST(AimingSession, EveryCommandKeyStoresTheAimPoint) {
    for (const std::uint16_t ch : {Esc, PgDn, PgUp, Enter, Home, Del, Ins}) {
        Rig rig;
        centre_cue(rig.g, 0);
        rig.type({{Right}, {ch}});
        EXPECT_NE(controls::aim(rig.g, rig.cursor), 0);
        EXPECT_EQ(rig.g.s.cx, 352);
        EXPECT_EQ(rig.g.s.cy, 250);
    }
}

TEST(AimingSession, DReentersWithoutMovingAndTheScreenComesBackAfterManyMoves) {
    Rig rig;
    centre_cue(rig.g, 0);
    // Sweep the cursor across the cue ball so that dots fall under both sprites.
    rig.type({{Left}, {Left}, {Down}, {Down}, S(Left), {Down}, {Left}, {0x2044}});
    EXPECT_EQ(controls::aim(rig.g, rig.cursor), 2);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    const int x = rig.g.s.x, y = rig.g.s.y;
    EXPECT_EQ(x, 340 - 36 - 1);
    EXPECT_EQ(y, 250 + 36);
    const Pixels want = aiming_picture(rig, 312, 280, x, y);
    rig.be->seen.clear();
    rig.type({{Esc}});
    EXPECT_EQ(controls::aim(rig.g, rig.cursor), 1);
    EXPECT_EQ(differing(rig.be->seen[0], want), 0);
    EXPECT_EQ(rig.g.s.cx, x);
    EXPECT_EQ(rig.g.s.cy, y);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

}  // namespace
