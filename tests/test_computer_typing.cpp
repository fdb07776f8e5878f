// The computer's key plans typed through the real controls: every plan must leave
// exactly the setting it was made for, on every screen, from wherever the controls
// stand.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "computer/setting.h"
#include "computer/typing.h"
#include "controls/controls.h"
#include "controls/keymap.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "session/console.h"
#include "session/keyscript.h"
#include "tests/support/controls_rig.h"
#include "tests/support/rig.h"

namespace {

using computer::ControlSnapshot;
using computer::Setting;
using core::i16;

// A game on `adapter` with blank sprites; the balls where a case puts them.
struct Rig {
    // Takes the adapter by name and the whole key script at once, since the scripted machine is
    // built from the keys. Every key must be known before the rig exists, so a plan is worked out
    // on one rig and typed on another.
    explicit Rig(const char* adapter, std::vector<session::ScriptKey> keys)
        : io(make(std::move(keys)), *plat::find_adapter(adapter)), g(io, prog, rules) {
        controls_rig::enter_blank_screen(g, ball, marker, cell);
        // Both players stand well above the 200 at which TypingGate finds the massé reachable, so
        // the gate does not decide the other tests.
        g.m.num = {500, 500};
    }
    // Static because it runs in the initialiser list, to build `io` before the rest of the rig
    // exists.
    static session::ScriptedMachine make(std::vector<session::ScriptKey> keys) {
        return rig::headless(std::move(keys));
    }
    // The turn loop's dispatch from the aiming cursor, until a code no control handles.
    int run() { return controls_rig::run_controls(g, controls::AIM, ball, marker, cell); }
    // The order of the members matters: they are built as declared, and `g` is constructed from
    // `io`, `prog` and `rules`, so it has to come after them.
    core::Program prog;
    core::Rules rules;
    session::Console io;
    session::Run g;
    plat::Image ball, marker, cell;
};

// Turns a plan into scripted keys, keeping each key's code and shift, and adds `last` without
// shift. The plan itself holds nothing that ends the controls' loop, so `last` must be a code that
// makes it return, such as Esc.
std::vector<session::ScriptKey> script(const std::vector<plat::KeyRead>& keys, std::uint16_t last) {
    std::vector<session::ScriptKey> out;
    for (const plat::KeyRead& k : keys) out.push_back({k.code, k.shift, false, 0});
    out.push_back({last, 0, false, 0});
    return out;
}

// Types the plan for `set` from the controls `start` leaves, ends with Esc, and
// checks what the controls stored against what the setting says.
void type_and_check(const char* adapter, const core::ShotSettings& start, core::i32 cue_x,
                    core::i32 cue_y, const Setting& set, const std::string& what) {
    // This rig is never typed into. It lends its geometry, program and ball places for the
    // snapshot the plan starts from; the cue ball is placed first because the snapshot is taken
    // from the balls too.
    Rig probe(adapter, {});
    probe.g.s = start;
    probe.g.b.obx[0] = cue_x;
    probe.g.b.oby[0] = cue_y;
    const ControlSnapshot from =
        computer::controls_of(probe.g.geo, start, probe.g.b, probe.prog, probe.g.m, 0);
    // A plan is asked for only where the setting can be reached, so a bad case stops here and not
    // as a puzzling mismatch further down. The assertion leaves this function alone; the caller
    // goes on to its next case.
    ASSERT_TRUE(computer::reachable(from, set)) << what;
    const std::vector<plat::KeyRead> keys = computer::keys_for(from, set, false);

    // A second game gets the same controls and balls as the snapshot was taken from. If either
    // differed, the plan's steps would be counted from the wrong place.
    Rig rig(adapter, script(keys, plat::key::Esc));
    rig.g.s = start;
    rig.g.b = probe.g.b;
    // QUIT shows that the run came as far as the closing Esc. A plan key that no control handles
    // would have ended it sooner, with another code.
    ASSERT_EQ(rig.run(), controls::QUIT) << what;
    const core::ShotSettings& s = rig.g.s;
    SCOPED_TRACE(what + ": " + computer::script_text(keys));
    EXPECT_EQ(s.px, set.px);
    // The force follows from the gauge: px 0 gives 800, and the full 310 gives 25600.
    EXPECT_EQ(s.fx, (set.px + 10) * 80);
    EXPECT_EQ(s.macci, set.masse ? 1 : 0);
    if (set.masse) {
        EXPECT_EQ(s.scx, set.scx);
        EXPECT_EQ(s.scy, set.scy);
        EXPECT_EQ(s.lcx, set.lcx);
        EXPECT_EQ(s.lcy, set.lcy);
    } else {
        EXPECT_EQ(s.cx, set.ax);
        EXPECT_EQ(s.cy, set.ay);
        EXPECT_EQ(s.sx, set.sx);
        EXPECT_EQ(s.sy, set.sy);
        // sp and ro are the spin marker's offsets from the panel's middle, halved in whole pixels
        // as elsewhere in these tests, so a centred marker gives 0 for both.
        const int mx = (rig.g.geo.spx + rig.g.geo.spxf) / 2,
                  my = (rig.g.geo.spy + rig.g.geo.spyf) / 2;
        EXPECT_EQ(s.sp, set.sx - mx);
        EXPECT_EQ(s.ro, set.sy - my);
    }
    // What the launch will read is what the setting promises.
    const core::ShotSettings want = computer::settled(from, set);
    // settled() works out the same values without any typing. Comparing the two keeps its forecast
    // in step with what the real controls store.
    EXPECT_EQ(want.cx, s.cx);
    EXPECT_EQ(want.cy, s.cy);
    EXPECT_EQ(want.fx, s.fx);
    EXPECT_EQ(want.sp, s.sp);
    EXPECT_EQ(want.ro, s.ro);
    EXPECT_EQ(want.macci, s.macci);
    if (set.masse) {
        EXPECT_EQ(want.scx, s.scx);
        EXPECT_EQ(want.lcy, s.lcy);
    }
}

// Gives a centred spin marker and a gauge of 150. The cursor's x and y are left at their defaults,
// so a test that cares where the cursor stands sets them itself.
core::ShotSettings fresh_controls(const core::Geometry& geo) {
    core::ShotSettings s;
    s.px = 150;
    s.fx = 12000;
    s.sx = (geo.spx + geo.spxf) / 2;
    s.sy = (geo.spy + geo.spyf) / 2;
    return s;
}

// The parameter is the adapter's name. Screen places are taken from that adapter's geometry, so
// one set of cases serves every screen.
class Typing : public ::testing::TestWithParam<const char*> {};

// The corners and edges of every control, from the controls' far sides.
TEST_P(Typing, EdgesOfEveryControlAreReachedExactly) {
    Rig rig(GetParam(), {});
    const core::Geometry& geo = rig.g.geo;
    const int mx = (geo.spx + geo.spxf) / 2, my = (geo.spy + geo.spyf) / 2;
    // The spin marker's extreme places on each axis, found by walking out from the
    // centre until the next pixel is outside.
    auto extreme = [&](int dx, int dy) {
        // The next pixel is tested before the step is taken, so the walk ends on the last place
        // inside. With dx and dy both 1 it goes out along the diagonal.
        int x = mx, y = my;
        while (controls::spin_inside(geo, static_cast<i16>(x + dx), static_cast<i16>(y + dy))) {
            x += dx;
            y += dy;
        }
        return std::pair<int, int>{x, y};
    };
    const auto [rx, ry] = extreme(1, 0);
    const auto [lx, ly] = extreme(-1, 0);
    const auto [ux, uy] = extreme(0, -1);
    const auto [dgx, dgy] = extreme(1, 1);
    // The cur_ fields say where the controls stand before typing; `set` is where the plan must
    // bring them.
    struct Case {
        int cur_x, cur_y, cur_px, cur_sx, cur_sy;
        Setting set;
        const char* what;
    };
    auto normal = [](int ax, int ay, int px, int sx, int sy) {
        Setting s;
        s.ax = static_cast<i16>(ax);
        s.ay = static_cast<i16>(ay);
        s.px = static_cast<i16>(px);
        s.sx = static_cast<i16>(sx);
        s.sy = static_cast<i16>(sy);
        return s;
    };
    // The diagonal case mirrors a point through the centre: if dgx is mx + 30, the target is mx -
    // 30. type_and_check confirms that each target is reachable before it is typed.
    const std::vector<Case> cases = {
        {340, 250, 150, mx, my, normal(geo.recx, geo.recy, 0, rx, ry), "top left, weakest, right"},
        {340, 250, 150, mx, my, normal(geo.recxf, geo.recyf, 310, lx, ly), "bottom right, full"},
        {geo.recx + 5, geo.recyf - 3, 0, mx, my, normal(geo.recxf, geo.recy, 310, ux, uy),
         "from next to a corner to the opposite one"},
        {geo.recxf, geo.recy, 310, rx, ry, normal(geo.recx + 1, geo.recyf - 1, 0, lx, ly),
         "spin from the right edge across to the left"},
        {geo.recx + 6, geo.recy + 6, 10, dgx, dgy,
         normal(geo.recx, geo.recy, 0, mx - (dgx - mx), my - (dgy - my)),
         "coarse steps that would overshoot the edge; spin diagonal across"},
        {300, 200, 150, dgx, dgy, normal(300, 200, 150, dgx, dgy), "nothing to move"},
        {300, 200, 150, dgx, dgy, normal(306, 194, 150, mx + 2, dgy),
         "half a coarse step, spin shrinks on x"},
    };
    for (const Case& c : cases) {
        core::ShotSettings st = fresh_controls(geo);
        st.x = static_cast<i16>(c.cur_x);
        st.y = static_cast<i16>(c.cur_y);
        st.px = static_cast<i16>(c.cur_px);
        // px and fx must agree by the formula type_and_check uses, also where the plan leaves the
        // gauge alone: 150 gives 12800, not the 12000 of fresh_controls.
        st.fx = (c.cur_px + 10) * 80;
        st.sx = c.cur_sx;
        st.sy = c.cur_sy;
        // The offsets are set along with the marker, so that the starting controls are consistent
        // in themselves.
        st.sp = c.cur_sx - mx;
        st.ro = c.cur_sy - my;
        type_and_check(GetParam(), st, 0, 0, c.set, c.what);
    }
}

// The massé markers at the far ends of their limits, with the cue ball in the middle
// and in a corner of the table.
TEST_P(Typing, MasseMarkersReachTheirLimits) {
    Rig rig(GetParam(), {});
    const core::Geometry& geo = rig.g.geo;
    for (const auto& [bx, by] : std::vector<std::pair<int, int>>{{0, 0}, {-452800, 192000}}) {
        Rig probe(GetParam(), {});
        probe.g.b.obx[0] = bx;
        probe.g.b.oby[0] = by;
        const ControlSnapshot from =
            computer::controls_of(geo, fresh_controls(geo), probe.g.b, probe.prog, probe.g.m, 0);
        // The markers' starting places depend on where the cue ball is on the screen, so the
        // limits are searched afresh for each ball place.
        const controls::MasseStart m = controls::masse_start(geo, from.mbx, from.mby);
        // Counts steps of two pixels, testing the next one before counting it. If 2, 4 and 6
        // pixels to the left are within the limit and 8 is not, reach is 3 and lcx becomes ox - 6.
        int reach = 0;
        while (controls::outer_x_within(geo, from.mbx, static_cast<i16>(m.ox - 2 * (reach + 1))))
            ++reach;
        int up = 0;
        while (controls::outer_y_within(geo, from.mby, static_cast<i16>(m.oy - 2 * (up + 1)))) ++up;
        int ix = 0;
        // The inner marker is tried pixel by pixel, with its y held at the start, so `ix` is its
        // furthest place to the right on that row.
        while (
            controls::inner_on_ball(geo, from.mbx, from.mby, static_cast<i16>(m.ix + ix + 1), m.iy))
            ++ix;
        Setting s;
        s.masse = true;
        s.px = 310;
        s.scx = static_cast<i16>(m.ix + ix);
        s.scy = m.iy;
        s.lcx = static_cast<i16>(m.ox - 2 * reach);
        s.lcy = static_cast<i16>(m.oy - 2 * up);
        type_and_check(GetParam(), fresh_controls(geo), bx, by, s,
                       "outer far left and up, inner right");
        // `s` is used again: all four marker coordinates and the gauge are set anew, so nothing of
        // the far places is carried over.
        s.scx = m.ix;
        s.scy = static_cast<i16>(m.iy - 1);
        s.lcx = m.ox;
        s.lcy = m.oy;
        s.px = 0;
        type_and_check(GetParam(), fresh_controls(geo), bx, by, s, "markers where they start");
    }
}

// Random settings from random controls: every plan lands exactly.
TEST_P(Typing, RandomSettingsFromRandomControls) {
    Rig rig(GetParam(), {});
    const core::Geometry& geo = rig.g.geo;
    // The fixed seed starts the same generator sequence for each screen, so a failing case can be
    // run again; "random n" in the message tells which one it was.
    std::mt19937 r(14);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
    // Draws from a square of 121 by 121 pixels around the centre and throws away points outside
    // the spin area, so that every point returned is allowed.
    auto spin_point = [&](i16* x, i16* y) {
        const int mx = (geo.spx + geo.spxf) / 2, my = (geo.spy + geo.spyf) / 2;
        do {
            *x = static_cast<i16>(in(mx - 60, mx + 60));
            *y = static_cast<i16>(in(my - 60, my + 60));
        } while (!controls::spin_inside(geo, *x, *y));
    };
    for (int n = 0; n < 60; ++n) {
        core::ShotSettings st = fresh_controls(geo);
        st.x = static_cast<i16>(in(geo.recx, geo.recxf));
        st.y = static_cast<i16>(in(geo.recy, geo.recyf));
        // The gauge is drawn in tens from 0 to 310, both ends included, and the force is set to
        // match it.
        st.px = static_cast<i16>(10 * in(0, 31));
        st.fx = (st.px + 10) * 80;
        i16 sx = 0, sy = 0;
        spin_point(&sx, &sy);
        st.sx = sx;
        st.sy = sy;
        st.sp = sx - (geo.spx + geo.spxf) / 2;
        st.ro = sy - (geo.spy + geo.spyf) / 2;
        const int bx = in(-452800, 452800), by = in(-192000, 192000);
        // Has the same ball place as is handed to type_and_check, so the massé limits tested here
        // are the ones that hold there.
        Rig probe(GetParam(), {});
        probe.g.b.obx[0] = bx;
        probe.g.b.oby[0] = by;
        const ControlSnapshot from =
            computer::controls_of(geo, st, probe.g.b, probe.prog, probe.g.m, 0);
        Setting s;
        s.px = static_cast<i16>(10 * in(0, 31));
        // Every third case is a massé: n = 2, 5 and so on to 59, 20 of the 60.
        if (n % 3 == 2) {
            s.masse = true;
            const controls::MasseStart m = controls::masse_start(geo, from.mbx, from.mby);
            // The inner marker is settled first. reachable() below judges the whole setting, and
            // with a bad inner marker no outer place could end that loop.
            do {
                s.scx = static_cast<i16>(in(m.ix - 12, m.ix + 12));
                s.scy = static_cast<i16>(in(m.iy - 12, m.iy + 12));
            } while (!controls::inner_on_ball(geo, from.mbx, from.mby, s.scx, s.scy));
            // The outer marker is drawn at even distances from its start, up to 120 pixels on each
            // axis, until the whole setting is reachable.
            do {
                s.lcx = static_cast<i16>(m.ox + 2 * in(-60, 60));
                s.lcy = static_cast<i16>(m.oy + 2 * in(-60, 60));
            } while (!computer::reachable(from, s));
        } else {
            s.ax = static_cast<i16>(in(geo.recx, geo.recxf));
            s.ay = static_cast<i16>(in(geo.recy, geo.recyf));
            spin_point(&s.sx, &s.sy);
        }
        type_and_check(GetParam(), st, bx, by, s, "random " + std::to_string(n));
    }
}

// The adapter's name becomes the test's suffix, so a failure names its screen. GoogleTest wants
// letters, digits and underscores there, which a new name must keep to.
INSTANTIATE_TEST_SUITE_P(Screens, Typing, ::testing::Values("vga", "ega", "herc"),
                         [](const auto& info) { return std::string(info.param); });

TEST(TypingText, RunsOfOneKeyAreCountedAndReadBackByTheScriptReader) {
    using namespace plat::key;
    // The runs are broken on purpose: Left with and without shift must not be joined, and a Right
    // after another key starts a new run. The twelve keys give nine words.
    const std::vector<plat::KeyRead> keys = {{Right, 0},
                                             {Right, 0},
                                             {Right, 0},
                                             {Up, 0},
                                             {Left, plat::kLeftShift},
                                             {Left, 0},
                                             {0x2166, 0},
                                             {Right, 0},
                                             {0x2267, 0},
                                             {Down, plat::kLeftShift},
                                             {Down, plat::kLeftShift},
                                             {Tab, 0}};
    const std::string text = computer::script_text(keys);
    EXPECT_EQ(text, "Right*3 Up S-Left Left f Right g S-Down*2 Tab");
    const auto back = session::parse_keyscript(text);
    ASSERT_TRUE(back) << back.refusal().what;
    // The sizes must match before the loop indexes `back` by the plan's length.
    ASSERT_EQ(back->size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The whole code must come back, not just the character: "f" has to be read as 0x2166
        // again.
        EXPECT_EQ((*back)[i].code, keys[i].code) << i;
        EXPECT_EQ((*back)[i].shift, keys[i].shift) << i;
    }
}

TEST(TypingGate, MasseIsNotReachableBelowTheGate) {
    Rig rig("vga", {});
    rig.prog.masse_gate = true;
    // One player on each side of the gate: 199 is refused and 200 is let through, so the limit
    // itself counts as open.
    rig.g.m.num = {199, 200};
    const core::ShotSettings st = fresh_controls(rig.g.geo);
    const ControlSnapshot c0 = computer::controls_of(rig.g.geo, st, rig.g.b, rig.prog, rig.g.m, 0);
    const ControlSnapshot c1 = computer::controls_of(rig.g.geo, st, rig.g.b, rig.prog, rig.g.m, 1);
    Setting s;
    s.masse = true;
    const controls::MasseStart m0 = controls::masse_start(rig.g.geo, c0.mbx, c0.mby);
    // The markers stand at the starting places of this player's own snapshot, so that the gate,
    // and not a marker out of bounds, is what refuses the massé.
    s.scx = m0.ix, s.scy = m0.iy, s.lcx = m0.ox, s.lcy = m0.oy;
    EXPECT_FALSE(computer::reachable(c0, s));
    const controls::MasseStart m1 = controls::masse_start(rig.g.geo, c1.mbx, c1.mby);
    s.scx = m1.ix, s.scy = m1.iy, s.lcx = m1.ox, s.lcy = m1.oy;
    EXPECT_TRUE(computer::reachable(c1, s));
}

}  // namespace
