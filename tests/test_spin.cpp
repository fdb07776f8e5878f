// "S : SPIN", the spin marker over the cue ball's face: its ellipse and the offsets it
// sets.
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

// One run of the spin screen: the adapter, the keys in the order they are typed, and the offsets
// expected afterwards, with sp positive to the right and ro positive downwards.
struct SpinCase {
    const char* adapter;
    std::vector<K> keys;
    int sp, ro;
};

// VGA: centre (505, 59), r = 56, the marker's centre within a circle of radius 46.
// EGA: centre (505, 42), r = 40 / 0.775 = 51.61; semi-axes 41.61 and 43.86 * 0.775
// = 33.99, so |dx| <= 41 and |dy| <= 33 on the axes.
TEST(SpinLimit, AMoveAcrossTheEllipseIsUndone) {
    // A plain arrow moves the marker 4 pixels and a shifted one 1. On VGA, twelve Rights stop at
    // 44, because the twelfth would reach 48 and is undone whole rather than cut to 46; shifted
    // steps then close the gap.
    const std::vector<K> right12(12, K{Right}), up12(12, K{Up});
    // Takes the list by value, so right12 and up12 stay unchanged for the later cases.
    auto cat = [](std::vector<K> a, std::initializer_list<K> b) {
        a.insert(a.end(), b);
        return a;
    };
    const SpinCase cases[] = {
        {"vga", cat(right12, {}), 44, 0},
        {"vga", cat(right12, {S(Right), S(Right), S(Right)}), 46, 0},
        {"vga", cat(right12, {S(Right), S(Right), S(Up)}), 46, 0},  // 46² + 1 > 46²
        {"vga", cat(up12, {S(Up), S(Up), S(Up)}), 0, -46},
        {"vga", cat(up12, {{Right}, {Right}, {Right}, {Right}}), 12, -44},  // 16² + 44² > 46²
        {"vga", {{Left}, {Left}, {Down}, {Down}, {Down}}, -8, 12},
        {"ega", cat(right12, {S(Right), S(Right)}), 41, 0},
        {"ega", cat(up12, {S(Up), S(Up)}), 0, -33},
        {"ega", cat(std::vector<K>(12, K{Down}), {S(Down), S(Down)}), 0, 33},
        {"ega", cat(std::vector<K>(12, K{Left}), {S(Left), S(Left)}), -41, 0},
    };
    for (const SpinCase& c : cases) {
        Rig rig(c.adapter);
        const core::Geometry& geo = rig.g.geo;
        // Starting at the centre makes the final offsets equal to the net distance moved.
        rig.g.s.sx = (geo.spx + geo.spxf) / 2;
        rig.g.s.sy = (geo.spy + geo.spyf) / 2;
        for (const K& k : c.keys) rig.type({k});
        // Queued before the call because spin() takes keys until one ends the session; Esc gives
        // the return value 1.
        rig.type({{Esc}});
        EXPECT_EQ(controls::spin(rig.g, rig.cursor), 1);
        EXPECT_EQ(rig.g.s.sp, c.sp) << c.adapter;
        EXPECT_EQ(rig.g.s.ro, c.ro) << c.adapter;
        EXPECT_EQ(rig.g.s.sx, 505 + c.sp);
        EXPECT_EQ(rig.g.s.sy, (geo.spy + geo.spyf) / 2 + c.ro);
        // The marker must be gone on return, leaving the picture as it was.
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << c.adapter;
    }
}

TEST(SpinSession, LeavingAtOnceKeepsTheMarkerAndSetsTheOffsets) {
    Rig rig;
    rig.g.s.macci = 1;
    rig.g.s.sx = 505;
    rig.g.s.sy = 59;
    // Stale offsets that disagree with the centred marker, so the zeros below show that spin()
    // works them out anew even when no arrow is pressed.
    rig.g.s.sp = 7;
    rig.g.s.ro = -7;
    rig.type({{Tab}});
    plat::Framebuffer f = rig.io.gfx();
    f.put_image(495, 49, rig.cursor, plat::PutMode::exclusive_or);
    EXPECT_EQ(controls::spin(rig.g, rig.cursor), 4);
    EXPECT_EQ(rig.g.s.macci, 0);
    EXPECT_EQ(rig.g.s.sp, 0);
    EXPECT_EQ(rig.g.s.ro, 0);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);

    // Off the centre: the offsets from the stored place, right and down positive.
    Rig off;
    // Against the centre (505, 59) this gives 510 - 505 = 5 and 50 - 59 = -9.
    off.g.s.sx = 510;
    off.g.s.sy = 50;
    off.type({{0x2166}});
    EXPECT_EQ(controls::spin(off.g, off.cursor), 5);
    EXPECT_EQ(off.g.s.sp, 5);
    EXPECT_EQ(off.g.s.ro, -9);
}

TEST(SpinSession, MarkerDrawnWhereItWaitsOnEga) {
    Rig rig("ega");
    rig.g.s.sx = 505;
    rig.g.s.sy = 42;
    rig.type({S(Down), {Esc}});
    // Top-left corner at (x - 10, y - 7.75 truncated).
    plat::Framebuffer f = rig.io.gfx();
    // 42 - 7.75 = 34.25, truncated to 34; after the one-pixel step down, 43 - 7.75 = 35.25 gives
    // 35.
    f.put_image(495, 34, rig.cursor, plat::PutMode::exclusive_or);
    controls::spin(rig.g, rig.cursor);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    // Copied after spin() has returned, so this expected picture relies on the marker having been
    // erased.
    plat::Framebuffer f2 = rig.io.gfx();
    f2.put_image(495, 35, rig.cursor, plat::PutMode::exclusive_or);
    EXPECT_EQ(differing(rig.be->seen[1], f2.pixels()), 0);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

}  // namespace
