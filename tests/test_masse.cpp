// "G : MASCEI", the massé control: its gate, its two markers and their limits, and
// what it keeps between entries.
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

// The cue ball at the table centre: (312, 280) on VGA, (312, 204) on EGA.
struct MasseRig : Rig {
    explicit MasseRig(const char* adapter = "vga") : Rig(adapter) {
        centre_cue(g, 0);
        centre_cue(g, 1);
        g.m.num = {300, 300};
        masor = {&inner, &outer};
    }
    int run() { return controls::masse(g, masor); }
    // The picture with the inner marker at (ix, iy) and the outer one at (ox, oy).
    Pixels picture(int ix, int iy, int ox, int oy) {
        plat::Framebuffer f = io.gfx();
        const int h = g.geo.rr / 2;
        const core::ext hy = static_cast<core::ext>(g.geo.rry) / 2;
        f.put_image(ix - h, core::trunc32(iy - hy), inner, plat::PutMode::exclusive_or);
        f.put_image(ox - h, core::trunc32(oy - hy), outer, plat::PutMode::exclusive_or);
        return f.pixels();
    }
    std::array<const plat::Image*, 2> masor{};
};

TEST(MasseGate, BelowTwoHundredGoesToAimingAtOnce) {
    struct Gate {
        bool practice;
        int num, order;
        int code;
    };
    const Gate cases[] = {
        {false, 199, 0, 2}, {false, 200, 0, 1}, {false, 30, 1, 2},
        {false, 500, 1, 1}, {true, 0, 0, 1},  // no gate in the practice program
    };
    for (const Gate& c : cases) {
        for (const core::i16 macci : {0, 1}) {
            MasseRig rig;
            rig.prog.practice = c.practice;
            rig.prog.masse_gate = !c.practice;
            rig.g.m.num = {300, 300};
            rig.g.m.num[c.order] = static_cast<core::i16>(c.num);
            rig.g.m.num[1 - c.order] = static_cast<core::i16>(c.num < 200 ? 500 : 100);
            rig.g.m.order = static_cast<core::i16>(c.order);
            rig.g.s.macci = macci;
            rig.g.s.scx = 313;
            rig.g.s.scy = 281;
            rig.g.s.lcx = 330;
            rig.g.s.lcy = 300;
            rig.type({{Esc}});
            EXPECT_EQ(rig.run(), c.code) << c.num;
            if (c.code == 2) {
                EXPECT_TRUE(rig.be->seen.empty());  // no key read
                EXPECT_EQ(rig.g.s.macci, macci);
                EXPECT_EQ(rig.g.s.scx, 313);
                EXPECT_EQ(rig.g.s.lcy, 300);
            } else {
                EXPECT_EQ(rig.g.s.macci, 1);
            }
            EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
        }
    }
}

TEST(MasseSession, StartsOnTheBallAndStoresBothMarkers) {
    for (const char* adapter : {"vga", "ega"}) {
        MasseRig rig(adapter);
        const int mby = std::string(adapter) == "vga" ? 280 : 204;
        const int oy = std::string(adapter) == "vga" ? mby + 10 : mby + 7;  // t(rry)
        rig.type({{Enter}});
        const Pixels want = rig.picture(312, mby, 322, oy);
        EXPECT_EQ(rig.run(), 4);
        EXPECT_EQ(differing(rig.be->seen[0], want), 0) << adapter;
        EXPECT_EQ(rig.g.s.macci, 1);
        EXPECT_EQ(rig.g.s.scx, 312);
        EXPECT_EQ(rig.g.s.scy, mby);
        EXPECT_EQ(rig.g.s.lcx, 322);
        EXPECT_EQ(rig.g.s.lcy, oy);
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << adapter;
    }
}

TEST(MasseSession, ShiftPicksTheMarkerOnlyWhenAKeyArrives) {
    MasseRig rig;
    // Shift with an ignored key: the inner marker becomes active, nothing moves; then
    // 1-pixel steps of the inner marker, then 2-pixel steps of the outer one.
    rig.type({S(Space), S(Left), S(Up), {Right}, {Down}, S(Right), {Esc}});
    const Pixels start = rig.picture(312, 280, 322, 290);
    const std::vector<Pixels> want = {
        start,
        start,
        rig.picture(311, 280, 322, 290),
        rig.picture(311, 279, 322, 290),
        rig.picture(311, 279, 324, 290),
        rig.picture(311, 279, 324, 292),
        rig.picture(312, 279, 324, 292),
    };
    EXPECT_EQ(rig.run(), 1);
    ASSERT_EQ(rig.be->seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(differing(rig.be->seen[i], want[i]), 0) << "read " << i;
    EXPECT_EQ(rig.g.s.scx, 312);
    EXPECT_EQ(rig.g.s.scy, 279);
    EXPECT_EQ(rig.g.s.lcx, 324);
    EXPECT_EQ(rig.g.s.lcy, 292);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

TEST(MasseLimits, InnerMarkerStaysOnTheBallsOutline) {
    MasseRig rig;
    // Ten 1-pixel steps reach dx = 10 = rr (exactly on the outline, allowed); the
    // eleventh, and a step up from there (100/100 + 1/100 > 1), are undone.
    rig.type_n(11, S(Right));
    rig.type({S(Up), S(Left), S(Up), {Esc}});
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(rig.g.s.scx, 321);
    EXPECT_EQ(rig.g.s.scy, 279);
    EXPECT_EQ(rig.g.s.lcx, 322);
    EXPECT_EQ(rig.g.s.lcy, 290);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

TEST(MasseLimits, OuterMarkerStaysInABoxOfTenRadiiPerAxis) {
    struct Box {
        const char* adapter;
        std::uint16_t dir;
        int presses;
        int lcx, lcy;
    };
    // Outer start (322, 290) on VGA: x up to 312 + 100, y up to 280 + 100, down to
    // 180 with the start y of 290; EGA (322, 211), y within 204 +- 77.5.
    const Box cases[] = {
        {"vga", Right, 50, 412, 290}, {"vga", Left, 120, 212, 290}, {"vga", Down, 50, 322, 380},
        {"vga", Up, 60, 322, 180},    {"ega", Down, 40, 322, 281},  {"ega", Up, 80, 322, 127},
    };
    for (const Box& c : cases) {
        MasseRig rig(c.adapter);
        rig.type_n(c.presses, {c.dir});
        // From the edge the other axis still moves.
        const std::uint16_t other = (c.dir == Right || c.dir == Left) ? Down : Left;
        rig.type({{other}, {Esc}});
        rig.run();
        const int ox = (other == Left) ? -2 : 0, oy = (other == Down) ? 2 : 0;
        EXPECT_EQ(rig.g.s.lcx, (c.dir == Right || c.dir == Left) ? c.lcx : c.lcx + ox)
            << c.adapter << c.dir;
        EXPECT_EQ(rig.g.s.lcy, (c.dir == Right || c.dir == Left) ? c.lcy + oy : c.lcy)
            << c.adapter << c.dir;
        EXPECT_EQ(rig.g.s.scx, 312);
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    }
}

TEST(MasseReentry, AfterForceTheMarkersStayAfterAimingOrSpinTheyStartAfresh) {
    MasseRig rig;
    rig.type({S(Right), S(Right), {Up}, {0x2146}});
    EXPECT_EQ(rig.run(), 5);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    rig.g.s.px = 150;
    rig.type({{Right}, {Home}});  // the force gauge, which keeps the massé
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(rig.g.s.macci, 1);
    rig.restore_base();

    rig.be->seen.clear();
    rig.type({{Esc}});
    const Pixels kept = rig.picture(314, 280, 322, 288);
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(differing(rig.be->seen[0], kept), 0);
    EXPECT_EQ(rig.g.s.scx, 314);
    EXPECT_EQ(rig.g.s.lcy, 288);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);

    // The spin selector and the aiming cursor clear it: the next entry starts afresh.
    rig.g.s.sx = 505;
    rig.g.s.sy = 59;
    for (int which = 0; which < 2; ++which) {
        rig.type({{Esc}});
        if (which == 0)
            controls::spin(rig.g, rig.cursor);
        else
            controls::aim(rig.g, rig.cursor);
        EXPECT_EQ(rig.g.s.macci, 0);
        rig.restore_base();
        rig.be->seen.clear();
        rig.type({{Esc}});
        const Pixels fresh = rig.picture(312, 280, 322, 290);
        rig.run();
        EXPECT_EQ(differing(rig.be->seen[0], fresh), 0) << which;
        EXPECT_EQ(rig.g.s.scx, 312);
        EXPECT_EQ(rig.g.s.lcy, 290);
        // Stored markers that differ from the fresh places, for the next round.
        rig.g.s.scx = 314;
    }
}

TEST(MasseReentry, StoredMarkersOffTheMovedBallFallBackToTheFreshPlaces) {
    struct Fallback {
        int scx, scy, lcx, lcy;  // stored, relative to the ball centre (312, 280)
        int want_scx, want_scy, want_lcx, want_lcy;
    };
    const Fallback cases[] = {
        // Inner off the outline: back as a whole, though its y alone would pass.
        {30, 3, 5, 5, 0, 0, 5, 5},
        // Outer past ten radii in x only: x back to rr, y kept.
        {2, -3, 200, 5, 2, -3, 10, 5},
        // Outer past in y only (a large 16-bit distance too).
        {0, 0, -40, -300, 0, 0, -40, 10},
        // Both markers passing keep their stored places.
        {3, -2, -50, 60, 3, -2, -50, 60},
        // 256 pixels off: a square that wraps to 0 in 16 bits must still fail.
        {256, 0, 256, 0, 0, 0, 10, 0},
    };
    for (const Fallback& c : cases) {
        MasseRig rig;
        rig.prog.practice = true;
        rig.prog.masse_gate = false;
        rig.g.s.macci = 1;
        rig.g.s.scx = static_cast<core::i16>(312 + c.scx);
        rig.g.s.scy = static_cast<core::i16>(280 + c.scy);
        rig.g.s.lcx = static_cast<core::i16>(312 + c.lcx);
        rig.g.s.lcy = static_cast<core::i16>(280 + c.lcy);
        rig.type({{Tab}});
        const Pixels want =
            rig.picture(312 + c.want_scx, 280 + c.want_scy, 312 + c.want_lcx, 280 + c.want_lcy);
        EXPECT_EQ(rig.run(), 4);
        EXPECT_EQ(differing(rig.be->seen[0], want), 0) << c.scx << "," << c.lcx;
        EXPECT_EQ(rig.g.s.scx, 312 + c.want_scx);
        EXPECT_EQ(rig.g.s.scy, 280 + c.want_scy);
        EXPECT_EQ(rig.g.s.lcx, 312 + c.want_lcx);
        EXPECT_EQ(rig.g.s.lcy, 280 + c.want_lcy);
        // Nothing left behind where a stored marker would have been.
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << c.scx << "," << c.lcx;
    }
}

}  // namespace
