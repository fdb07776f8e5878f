// Pointer play through the real controls: pointer actions at the window's scales 1 to
// 4 on every adapter, turned into keys by where the run stands as each is read, and
// the controls' own outcome checked against the place nearest the pointer that they
// can reach, worked out here by brute force over the controls' limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "computer/pointer_keys.h"
#include "computer/typing.h"
#include "controls/controls.h"
#include "controls/keymap.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "platform/event.h"
#include "platform/keys.h"
#include "screen/display.h"
#include "screen/legend.h"
#include "tests/support/controls_rig.h"
#include "tests/support/rig.h"

namespace {

using core::i16;
using core::Place;
using plat::PointerAction;
namespace key = plat::key;

// A pointer action at a pixel of the picture.
struct Step {
    PointerAction action;
    // A move carries button 0, so only presses and releases say which button they belong to.
    int button;
    int x, y;
};
Step down(int x, int y, int button = computer::kLeft) {
    return {PointerAction::down, button, x, y};
}
Step move(int x, int y) {
    return {PointerAction::move, 0, x, y};
}
Step up(int x, int y, int button = computer::kLeft) {
    return {PointerAction::up, button, x, y};
}

// The window at a whole scale: the mode's width times the scale, 4:3.
struct View {
    // w and h are the window's points, pic_w and pic_h the mode's own pixels. The two differ in
    // shape wherever the mode's pixels are not square.
    int w, h, pic_w, pic_h;
};
View window_at(int pic_w, int pic_h, int scale) {
    // The height comes from the width alone, not from pic_h: ega's 640 x 350 at scale 1 gives a
    // window of 640 x 480, and herc's 720 x 348 at scale 2 gives 1440 x 1080. The whole window is
    // then the 4:3 picture, and the rows are stretched by a fraction in ega and herc.
    return {pic_w * scale, pic_w * 3 / 4 * scale, pic_w, pic_h};
}

// What the run looked like once an action's keys had all been read.
struct Snap {
    // Copies, not references: the run goes on changing its state after the snapshot, and the
    // checks read all of them only once the run is over.
    core::Where where;
    core::ShotSettings s;
    std::array<i16, core::kMaxBalls> scrx{}, scry{};
};

// The pointer of a window: each action at a point of the window over its picture pixel, taken back
// to the picture by plat::picture_point; its keys typed one by one, the next action read when they
// are all taken.
class PointerSource final : public session::KeySource {
  public:
    // The source keeps a reference to the run and reads its state live, so the run has to outlive
    // it. The steps are copied into a queue, which leaves the caller's vector whole for comparing
    // with the snapshots.
    PointerSource(session::Run& g, View v, std::vector<Step> steps)
        : g_(g), view_(v), steps_(steps.begin(), steps.end()) {}

    std::optional<plat::KeyRead> next_key(session::Console& io) override {
        // An empty queue here means that the run has read every key of the last action and come
        // back for more, so its state is that action's outcome. The loop, rather than a single
        // test, is needed because an action may give no keys: it still gets its snapshot on the
        // next pass, so that snaps[i] belongs to step i.
        while (keys_.empty()) {
            // On the very first call no action has been read yet, so started_ holds back a
            // snapshot that would shift all the others by one.
            if (started_) snaps.push_back({g_.where, g_.s, g_.b.scrx, g_.b.scry});
            started_ = true;
            if (steps_.empty())
                keys_.push_back({key::Esc, 0});  // the run ends
            else {
                // An action is turned into keys only when the run asks for them, because keys_for
                // looks at where the run stands now. Translating all the steps beforehand would
                // use the starting state for each of them.
                const plat::Event e = event_of(steps_.front());
                steps_.pop_front();
                for (const plat::KeyRead& k : play_.keys_for(e, g_)) keys_.push_back(k);
            }
        }
        const plat::KeyRead k = keys_.front();
        keys_.pop_front();
        io.type_own_key(k, 0);
        return k;
    }
    // To a run that merely looks for a key there is none; keys pass through next_key alone, which
    // keeps actions and snapshots in step.
    std::optional<bool> key_waiting(session::Console&) override { return false; }

    std::vector<Snap> snaps;  // one after each action

  private:
    // Goes from picture pixel to window point and back, so that the scaling of the window is part
    // of what each case tests.
    plat::Event event_of(const Step& s) const {
        const plat::Rect r = plat::fit_43(view_.w, view_.h);
        // The middle of the whole points of the view over the pixel (the mouse's points
        // are whole): from ceil(x * w / pic_w) to ceil((x + 1) * w / pic_w) - 1.
        auto middle = [](int v, int len, int pic) {
            // Both ends are rounded up by adding pic - 1 before the division. At scale 3 in vga, x
            // = 5 gives lo = 10239 / 640 = 15 and hi = 12159 / 640 - 1 = 17, so the point is 16.
            // In ega at scale 1, y = 1 gives lo = 829 / 350 = 2 and hi = 1309 / 350 - 1 = 2, a
            // block of a single row.
            const int lo = (v * len + pic - 1) / pic, hi = ((v + 1) * len + pic - 1) / pic - 1;
            return (lo + hi) / 2;
        };
        const int vx = r.x + middle(s.x, r.w, view_.pic_w);
        const int vy = r.y + middle(s.y, r.h, view_.pic_h);
        const plat::PicturePoint p =
            plat::picture_point(view_.w, view_.h, view_.pic_w, view_.pic_h, vx, vy);
        // These check the trip there and back. If it missed by a pixel, the places the cases work
        // out from their steps would no longer be the ones the run was given.
        EXPECT_TRUE(p.inside);
        EXPECT_EQ(p.x, s.x);
        EXPECT_EQ(p.y, s.y);
        plat::Event e;
        e.kind = plat::Event::Kind::pointer;
        e.pointer = {s.action, p.x, p.y, p.inside, s.button};
        return e;
    }

    session::Run& g_;
    View view_;
    std::deque<Step> steps_;
    std::deque<plat::KeyRead> keys_;
    // One object for the whole run, since it has to remember a held button from the press through
    // the moves to the release.
    computer::PointerPlay play_;
    bool started_ = false;
};

// A game on `adapter` with blank sprites, the cue ball on the table's centre, the
// controls fresh; the practice table's when `practice`.
struct Rig {
    Rig(const char* adapter, bool practice)
        : io(rig::headless(), *plat::find_adapter(adapter)), g(io, prog_of(practice), rules) {
        controls_rig::enter_blank_screen(g, ball, marker, cell);
        // The sprite pointers aim at this object's own members, so a Rig has to stay where it was
        // built; a copy would still point into the first one.
        g.spr.cursor = &ball;
        for (auto& b : g.spr.balls) b = &ball;
        g.m.num = {500, 500};
        const core::Geometry& geo = g.geo;
        g.s.x = static_cast<i16>((geo.recx + geo.recxf) / 2);
        g.s.y = static_cast<i16>((geo.recy + geo.recyf) / 2);
        // A level well inside the gauge, which runs from 0 to 310, so that a drag to either end
        // has to change it.
        g.s.px = 150;
        g.s.sx = controls::spin_centre_x(geo);
        g.s.sy = controls::spin_centre_y(geo);
        // Ball 0 lies at the table's origin, which is why cases_for finds the cue ball on the
        // screen at screen_x(geo, 0) and screen_y(geo, 0).
        g.b.obx[0] = g.b.oby[0] = 0;
        if (practice) {
            // Four balls in a row across the table's middle.
            for (int i = 0; i < 4; ++i) {
                // The balls stand at one to four fifths of the cloth's width. The ball-setting
                // case repeats this formula in bx, integer division included, so the two must
                // change together.
                g.b.scrx[i] = static_cast<i16>(geo.recx + (i + 1) * (geo.recxf - geo.recx) / 5);
                g.b.scry[i] = static_cast<i16>((geo.recy + geo.recyf) / 2);
            }
        }
    }
    static const core::Program& prog_of(bool practice) {
        // Both programs are function statics, so the reference handed to the run stays valid
        // however long a rig lives.
        static const core::Program two;
        static const core::Program one = [] {
            core::Program p;
            p.practice = true;
            p.masse_gate = false;
            p.reset = core::ResetKind::ball_setting;
            return p;
        }();
        return practice ? one : two;
    }
    // The turn loop's dispatch from `flag`, until a code none of its controls handles.
    int run(int flag) { return controls_rig::run_controls(g, flag, ball, marker, cell); }
    // Members are built in the order of declaration, whatever the order in the initialiser list: g
    // is given rules and io, so both have to stand before it.
    core::Rules rules;
    session::Console io;
    session::Run g;
    plat::Image ball, marker, cell;
};

long long d2(int ax, int ay, int bx, int by) {
    // Squares in whole numbers keep the comparisons exact, with no root and no rounding.
    const long long dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// The least square distance from (x, y) to a pixel of the box that `ok` passes.
template <typename Ok>
long long least(int l, int t, int r, int b, int x, int y, Ok ok) {
    // -1 stands for no pixel found yet. If `ok` passes nothing in the box it is also the result,
    // and as no squared distance is negative, a comparison with it fails instead of passing
    // unnoticed. Both edges of the box are included, and the box must cover all the reachable
    // places for the minimum to be right.
    long long best = -1;
    for (int py = t; py <= b; ++py)
        for (int px = l; px <= r; ++px)
            if (ok(px, py) && (best < 0 || d2(px, py, x, y) < best)) best = d2(px, py, x, y);
    return best;
}

// A quarter of the motion, to the nearest pixel, halves up.
int quarter(int d) {
    // Flooring after adding a half sends halves up for negative motion too: 10 gives 3, 9 gives 2,
    // -6 gives -1 (from -1.5) and -7 gives -2. Plain integer division would cut towards zero.
    return static_cast<int>(std::floor(d / 4.0 + 0.5));
}

int clampi(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The middle of the legend entry for `k`.
std::pair<int, int> entry(const core::Geometry& geo, bool practice, std::uint16_t k) {
    // The characters are 8 x 8 pixels, so half the width is 4 for each character and half the
    // height is 4. The first text with the key is taken.
    for (const screen::LegendText& t : screen::legend_texts(geo, practice))
        if (t.key == k) return {t.x + 4 * static_cast<int>(std::string(t.text).size()), t.y + 4};
    // The failure is recorded but does not stop the test, so a point still has to be returned.
    ADD_FAILURE() << "no legend entry for key " << k;
    return {0, 0};
}

// The gauge level whose cell is under x: the cells are [cell(L), cell(L + 10)).
int level_under(const core::Geometry& geo, int x) {
    // Left of the first cell counts as level 0, and anything from the left edge of cell 310
    // onwards as 310. A cell owns its left edge and not its right one: x at gauge_cell_x(geo, 130)
    // exactly is level 130.
    if (x < core::gauge_cell_x(geo, 0)) return 0;
    for (int l = 0; l <= 300; l += 10)
        if (x >= core::gauge_cell_x(geo, l) && x < core::gauge_cell_x(geo, l + 10)) return l;
    return 310;
}

struct Case {
    std::string what;
    // The table this case is for; the test skips it on a rig built for the other one.
    bool practice = false;
    int start = controls::AIM;  // the control the run is in
    // Pixels of the picture, worked out for one adapter's geometry. Step i's outcome is snapshot
    // i, so adding a step moves the indices its check uses.
    std::vector<Step> steps;
    // Checks the snapshots taken after each step and the code the run ended with.
    std::function<void(const Rig&, const std::vector<Snap>&, int code)> check;
};

// Builds the cases from a rig's geometry and starting state, so it has to be called on a fresh
// rig, before the run moves anything. The length and order of the list do not depend on the rig,
// and the test relies on that to pick a case by index. The checks copy the helper lambdas, which
// refer to the rig's geometry: the rig must outlive the list, and a helper that took a local of
// this function by reference would dangle.
std::vector<Case> cases_for(const Rig& rig) {
    const core::Geometry& geo = rig.g.geo;
    const int cx = rig.g.s.x, cy = rig.g.s.y;  // the cursor at the start
    // The vertical radius can be a fraction of a pixel; rounding it up keeps the search boxes from
    // being a row too small.
    const int ry = static_cast<int>(std::ceil(geo.rry));
    const int mbx = core::screen_x(geo, 0), mby = core::screen_y(geo, 0);  // the cue ball
    const int gy = core::gauge_top(geo) + 3;                               // on the cells
    auto cell_mid = [&](int level) {
        return (core::gauge_cell_x(geo, level) + core::gauge_cell_x(geo, level + 10)) / 2;
    };
    const int smx = controls::spin_centre_x(geo), smy = controls::spin_centre_y(geo);
    auto at_surface = [&](const Snap& s, int x, int y) {
        // The cloth is an upright rectangle, so limiting each axis by itself already gives its
        // nearest point, and no search is needed.
        EXPECT_EQ(s.s.x, clampi(x, geo.recx, geo.recxf));
        EXPECT_EQ(s.s.y, clampi(y, geo.recy, geo.recyf));
    };
    auto spin_nearest = [&](const Snap& s, int x, int y) {
        EXPECT_EQ(s.where.place, Place::spin);
        EXPECT_TRUE(controls::spin_inside(geo, s.where.spin_x, s.where.spin_y));
        // Distances are compared, not positions: where two pixels are equally near the pointer,
        // the control may settle on either.
        EXPECT_EQ(d2(s.where.spin_x, s.where.spin_y, x, y),
                  least(geo.spx, geo.spy, geo.spxf, geo.spyf, x, y, [&](int px, int py) {
                      return controls::spin_inside(geo, static_cast<i16>(px), static_cast<i16>(py));
                  }));
    };
    const auto [dx_, dy_] = entry(geo, false, plat::ascii_key('d'));
    const auto [gx_, gy_] = entry(geo, false, plat::ascii_key('g'));
    const auto [ex_, ey_] = entry(geo, false, key::Esc);
    const auto [rx_, ry_] = entry(geo, false, plat::ascii_key('r'));
    const auto [tx_, ty_] = entry(geo, false, key::Tab);
    // A press on the cursor begins a fine drag instead of moving the cursor there, so the cases
    // that expect a jump press at this distance from it.
    const int far_x = geo.recx + 17, far_y = geo.recy + 11;  // away from the cursor

    std::vector<Case> cs;
    // The QUIT is the answer to the Esc the source types when its steps run out, so it shows that
    // the tap itself ended nothing.
    cs.push_back({"aiming: a tap on the cloth",
                  false,
                  controls::AIM,
                  {down(far_x, far_y), up(far_x, far_y)},
                  [=](const Rig&, const std::vector<Snap>& s, int code) {
                      EXPECT_EQ(code, controls::QUIT);
                      at_surface(s.back(), far_x, far_y);
                  }});
    // The point is outside the cloth on both axes, so the cursor is expected in the corner (recx,
    // recyf).
    cs.push_back({"aiming: a tap on the rail, the nearest point of the cloth",
                  false,
                  controls::AIM,
                  {down(geo.recx - 6, geo.recyf + 5), up(geo.recx - 6, geo.recyf + 5)},
                  [=](const Rig&, const std::vector<Snap>& s, int) {
                      at_surface(s.back(), geo.recx - 6, geo.recyf + 5);
                  }});
    // The second move ends 9 pixels right of the cloth, so x stops at recxf while y still follows.
    cs.push_back({"aiming: a drag follows the pointer",
                  false,
                  controls::AIM,
                  {down(far_x, far_y), move(far_x + 50, far_y + 30), move(geo.recxf + 9, cy),
                   up(geo.recxf + 9, cy)},
                  [=](const Rig&, const std::vector<Snap>& s, int) {
                      ASSERT_EQ(s.size(), 4u);
                      at_surface(s[0], far_x, far_y);
                      at_surface(s[1], far_x + 50, far_y + 30);
                      at_surface(s[2], geo.recxf + 9, cy);
                      at_surface(s[3], geo.recxf + 9, cy);
                  }});
    // The motion counts from the press, not from the previous move. 9 and -6 give 2 and -1, then
    // 10 and -7 give 3 and -2. Adding up quarters of the single moves would leave the second at 2
    // and -1, because a step of one pixel rounds to nothing.
    cs.push_back({"aiming: a right-button drag moves the cursor a quarter of the motion",
                  false,
                  controls::AIM,
                  {down(far_x, far_y, computer::kRight), move(far_x + 9, far_y - 6),
                   move(far_x + 10, far_y - 7), up(far_x + 10, far_y - 7, computer::kRight)},
                  [=](const Rig&, const std::vector<Snap>& s, int) {
                      at_surface(s[0], cx, cy);  // the press itself moves nothing
                      at_surface(s[1], cx + quarter(9), cy + quarter(-6));
                      at_surface(s[2], cx + quarter(10), cy + quarter(-7));
                  }});
    // Pressed one pixel off the cursor, the left button drags at a quarter as the right one does.
    // From (cx + 1, cy - 1) the first move is -13 and 7, giving -3 and 2; the second is -14 and 7,
    // and as -3.5 rounds up to -3 the cursor stays.
    cs.push_back(
        {"aiming: a drag from the cursor itself is fine, a pixel at a time",
         false,
         controls::AIM,
         {down(cx + 1, cy - 1), move(cx - 12, cy + 6), move(cx - 13, cy + 6), up(cx - 13, cy + 6)},
         [=](const Rig&, const std::vector<Snap>& s, int) {
             at_surface(s[0], cx, cy);
             at_surface(s[1], cx + quarter(-13), cy + quarter(7));
             at_surface(s[2], cx + quarter(-14), cy + quarter(7));
         }});
    cs.push_back({"force: a tap on the gauge opens it at that cell",
                  false,
                  controls::AIM,
                  {down(cell_mid(70), gy), up(cell_mid(70), gy)},
                  [=](const Rig&, const std::vector<Snap>& s, int) {
                      EXPECT_EQ(s.back().where.place, Place::force);
                      // level_under shows that the brute-force reading agrees with the plain 70
                      // checked next, so the drag case may lean on it.
                      EXPECT_EQ(s.back().s.px, level_under(geo, cell_mid(70)));
                      EXPECT_EQ(s.back().s.px, 70);
                  }});
    // Cell 310 ends at gauge_cell_x(geo, 320), so 3 pixels beyond that is off the gauge and the
    // level holds at 310; 2 pixels left of cell 0 holds at 0. The move to the left edge of cell
    // 130 tries the boundary between two cells.
    cs.push_back({"force: a drag to either end and past it",
                  false,
                  controls::FORCE,
                  {down(cell_mid(200), gy), move(core::gauge_cell_x(geo, 320) + 3, gy),
                   move(core::gauge_cell_x(geo, 0) - 2, gy), move(cell_mid(0), gy),
                   move(core::gauge_cell_x(geo, 130), gy), up(0, gy)},
                  [=](const Rig& r, const std::vector<Snap>& s, int) {
                      EXPECT_EQ(s[0].s.px, 200);
                      EXPECT_EQ(s[1].s.px, 310);
                      EXPECT_EQ(s[2].s.px, 0);
                      EXPECT_EQ(s[3].s.px, 0);
                      EXPECT_EQ(s[4].s.px, level_under(geo, core::gauge_cell_x(geo, 130)));
                      // Read after the run, so it also covers the release at x = 0: the force
                      // still matches the level of the last move.
                      EXPECT_EQ(r.g.s.fx, controls::gauge_force(s[4].s.px));
                  }});
    // Each tap is a press and a release, so snapshots 1, 3 and 5 are the ones after the taps. The
    // first point can be reached exactly; for the other two, on the edge of the picture's box,
    // only the distance is checked.
    cs.push_back({"spin: a tap inside the picture, then on its corner",
                  false,
                  controls::AIM,
                  {down(smx + 5, smy - 7), up(smx + 5, smy - 7), down(geo.spx, geo.spy),
                   up(geo.spx, geo.spy), down(geo.spxf, smy + 2), up(geo.spxf, smy + 2)},
                  [=](const Rig& r, const std::vector<Snap>& s, int) {
                      EXPECT_EQ(s[1].where.spin_x, smx + 5);
                      EXPECT_EQ(s[1].where.spin_y, smy - 7);
                      spin_nearest(s[3], geo.spx, geo.spy);
                      spin_nearest(s[5], geo.spxf, smy + 2);
                      EXPECT_EQ(r.g.s.sx, s[5].where.spin_x);
                      // sp is the marker's horizontal offset from the centre, so it has to follow
                      // sx.
                      EXPECT_EQ(r.g.s.sp, s[5].where.spin_x - smx);
                  }});
    // The drag stays with the marker while the pointer is far outside the picture: it waits at the
    // nearest place inside and takes up the pointer again when that returns.
    cs.push_back(
        {"spin: a drag leaves the picture and comes back",
         false,
         controls::SPIN,
         {down(smx, smy), move(smx - 200, smy + 3), move(smx + 3, smy + 9), up(smx + 3, smy + 9)},
         [=](const Rig&, const std::vector<Snap>& s, int) {
             spin_nearest(s[1], smx - 200, smy + 3);
             EXPECT_EQ(s[2].where.spin_x, smx + 3);
             EXPECT_EQ(s[2].where.spin_y, smy + 9);
         }});
    // The massé markers: the inner one starts on the ball's centre, the outer one a
    // radius right of and below it.
    const int ox = mbx + geo.rr, oy = core::trunc16(static_cast<core::ext>(mby) + geo.rry);
    auto inner_ok = [=](int px, int py) {
        return controls::inner_on_ball(geo, static_cast<i16>(mbx), static_cast<i16>(mby),
                                       static_cast<i16>(px), static_cast<i16>(py));
    };
    // The outer marker goes in steps of two pixels on each axis, so only places an even distance
    // from its start count: from x = 100 it can reach 98 or 102 but not 99.
    auto outer_ok = [=](int px, int py) {
        return (px - ox) % 2 == 0 && (py - oy) % 2 == 0 &&
               controls::outer_x_within(geo, static_cast<i16>(mbx), static_cast<i16>(px)) &&
               controls::outer_y_within(geo, static_cast<i16>(mby), static_cast<i16>(py));
    };
    // Both targets are out of reach on purpose, three radii right of the centre for the inner
    // marker and fourteen for the outer one, which makes the nearest place a real choice.
    const int ix_t = mbx + 3 * geo.rr, iy_t = mby - 1;
    const int ox_t = mbx + 14 * geo.rr, oy_t = mby - 5 * ry + 1;
    // The steps are the tap on G, then a drag of the inner marker ending at snapshot 4, then one
    // of the outer marker ending at snapshot 7.
    cs.push_back({"massé: G, the inner marker dragged off the ball, the outer one past its reach",
                  false,
                  controls::AIM,
                  {down(gx_, gy_), up(gx_, gy_), down(mbx, mby), move(ix_t, iy_t), up(ix_t, iy_t),
                   down(ox, oy), move(ox_t, oy_t), up(ox_t, oy_t)},
                  [=](const Rig& r, const std::vector<Snap>& s, int code) {
                      EXPECT_EQ(code, controls::QUIT);
                      const core::Where& w = s[4].where;
                      EXPECT_EQ(w.place, Place::masse);
                      EXPECT_TRUE(inner_ok(w.masse_x[0], w.masse_y[0]));
                      EXPECT_EQ(d2(w.masse_x[0], w.masse_y[0], ix_t, iy_t),
                                least(mbx - 2 * geo.rr, mby - 2 * ry, mbx + 2 * geo.rr,
                                      mby + 2 * ry, ix_t, iy_t, inner_ok));
                      const core::Where& v = s[7].where;
                      EXPECT_TRUE(outer_ok(v.masse_x[1], v.masse_y[1]));
                      EXPECT_EQ(d2(v.masse_x[1], v.masse_y[1], ox_t, oy_t),
                                least(mbx - 12 * geo.rr, mby - 12 * ry, mbx + 12 * geo.rr,
                                      mby + 12 * ry, ox_t, oy_t, outer_ok));
                      EXPECT_EQ(v.masse_x[0], w.masse_x[0]);  // the inner one stayed
                      EXPECT_EQ(r.g.s.macci, 1);
                      // The shot's own settings have to agree with the markers shown: scx with the
                      // inner one's x, lcy with the outer one's y.
                      EXPECT_EQ(r.g.s.scx, v.masse_x[0]);
                      EXPECT_EQ(r.g.s.lcy, v.masse_y[1]);
                  }});
    // Left presses on R and Tab are tried too. R would have ended the run with RESET if it had
    // worked, so the QUIT at the end rules that out as well.
    cs.push_back({"legend: D from the gauge, a left press on Esc does nothing",
                  false,
                  controls::FORCE,
                  {down(dx_, dy_), up(dx_, dy_), down(ex_, ey_), up(ex_, ey_), down(rx_, ry_),
                   down(tx_, ty_)},
                  [=](const Rig&, const std::vector<Snap>& s, int code) {
                      EXPECT_EQ(s[1].where.place, Place::aiming);
                      EXPECT_EQ(s[3].where.place, Place::aiming);
                      EXPECT_EQ(s[5].where.place, Place::aiming);
                      EXPECT_EQ(code, controls::QUIT);  // the source's own Esc at the end
                  }});
    cs.push_back({"legend: the middle button on Esc quits",
                  false,
                  controls::SPIN,
                  {down(ex_, ey_, computer::kMiddle)},
                  [=](const Rig&, const std::vector<Snap>& s, int code) {
                      // The code alone would prove nothing, since the source's own Esc gives QUIT
                      // too. No snapshot means that the run ended on the press's keys, before it
                      // asked for another action.
                      EXPECT_TRUE(s.empty());
                      EXPECT_EQ(code, controls::QUIT);
                  }});
    cs.push_back({"legend: the middle button on R resets",
                  false,
                  controls::AIM,
                  {down(rx_, ry_, computer::kMiddle)},
                  [=](const Rig&, const std::vector<Snap>&, int code) {
                      EXPECT_EQ(code, controls::RESET);
                  }});
    cs.push_back({"the middle button on the table shoots",
                  false,
                  controls::MASSE,
                  {down(far_x, far_y, computer::kMiddle)},
                  [=](const Rig&, const std::vector<Snap>&, int code) {
                      EXPECT_EQ(code, controls::SHOOT);
                  }});
    // The practice table's balls stand in a row at fifths of the cloth.
    auto bx = [&](int i) { return geo.recx + (i + 1) * (geo.recxf - geo.recx) / 5; };
    const int by = (geo.recy + geo.recyf) / 2;
    // The press is 2 right of and 1 above ball 2's centre, and that offset is kept: a pointer at
    // (bx(2) + 32, by - 18) puts the ball at (bx(2) + 30, by - 17). The second press on ball 1
    // then drags it past the corner, where it stops at (recx, recyf). Ball 0 is never pressed and
    // must not move.
    cs.push_back({"ball setting: a ball dragged, another tapped and dragged off the cloth",
                  true,
                  controls::RESET,
                  {down(bx(2) + 2, by - 1), move(bx(2) + 32, by - 18), up(bx(2) + 32, by - 18),
                   down(bx(1), by + 1), up(bx(1), by + 1), down(bx(1), by),
                   move(geo.recx - 10, geo.recyf + 20), up(0, 0)},
                  [=](const Rig& r, const std::vector<Snap>& s, int code) {
                      EXPECT_EQ(code, controls::QUIT);
                      EXPECT_EQ(s[0].where.setting_ball, 2);
                      EXPECT_EQ(s[1].scrx[2], bx(2) + 30);  // the ball keeps its offset
                      EXPECT_EQ(s[1].scry[2], by - 17);
                      EXPECT_EQ(s[4].where.setting_ball, 1);
                      EXPECT_EQ(s[4].scrx[1], bx(1));  // a tap only selects
                      EXPECT_EQ(s[6].scrx[1], geo.recx);
                      EXPECT_EQ(s[6].scry[1], geo.recyf);
                      EXPECT_EQ(r.g.b.scrx[2], bx(2) + 30);
                      EXPECT_EQ(r.g.b.scrx[0], bx(0));
                  }});
    return cs;
}

struct Screen {
    const char* adapter;
    int w, h;
};

TEST(PointerKeys, EveryControlByPointerReachesTheNearestReachablePlace) {
    for (const Screen sc :
         {Screen{"vga", 640, 480}, Screen{"ega", 640, 350}, Screen{"herc", 720, 348}}) {
        for (int scale = 1; scale <= 4; ++scale) {
            Rig probe(sc.adapter, false);
            // window_at is given the sizes in the table, so they have to be the adapter's real
            // ones; a mismatch ends the test at once.
            ASSERT_EQ(probe.io.gfx().width(), sc.w);
            ASSERT_EQ(probe.io.gfx().height(), sc.h);
            // The probe is only used to count the cases; it is never run.
            const std::size_t n = cases_for(probe).size();
            for (std::size_t i = 0; i < n; ++i) {
                for (bool practice : {false, true}) {
                    // A new rig for each case, so nothing one case moved can reach the next. It
                    // has to exist before the case does, because the case is worked out from it;
                    // the wrong table is then skipped.
                    Rig rig(sc.adapter, practice);
                    Case c = cases_for(rig)[i];
                    if (c.practice != practice) continue;
                    SCOPED_TRACE(std::string(sc.adapter) + " at scale " + std::to_string(scale) +
                                 ": " + c.what);
                    PointerSource src(rig.g, window_at(sc.w, sc.h, scale), c.steps);
                    // Both seats read from the one source, so the actions come in order whichever
                    // seat is asked.
                    rig.g.seats[0].keys = rig.g.seats[1].keys = &src;
                    const int code = rig.run(c.start);
                    c.check(rig, src.snaps, code);
                }
            }
        }
    }
}

// Long drags to seeded random points, from wherever the last move left the mark: the
// spin marker and both massé markers, whose plans must keep within the outline from any
// start (x then y from an edge would leave it), and the aiming cursor. After every move
// the mark is on the reachable place nearest the pointer.
TEST(PointerKeys, RandomDragsKeepEveryMarkOnTheNearestReachablePlace) {
    // A fixed seed makes a failure repeatable with the same standard library; how
    // uniform_int_distribution turns the generator's output into a range is left to the library.
    // One generator serves all three adapters, so each gets different points.
    std::mt19937 rng(20270102);
    for (const char* adapter : {"vga", "ega", "herc"}) {
        Rig probe(adapter, false);
        const core::Geometry& geo = probe.g.geo;
        const int ry = static_cast<int>(std::ceil(geo.rry));
        const int mbx = core::screen_x(geo, 0), mby = core::screen_y(geo, 0);
        const int ox = mbx + geo.rr, oy = core::trunc16(static_cast<core::ext>(mby) + geo.rry);
        const int smx = controls::spin_centre_x(geo), smy = controls::spin_centre_y(geo);
        const auto [gx, gy] = entry(geo, false, plat::ascii_key('g'));
        // A random point at most w and h from the centre, held inside the picture because event_of
        // expects every point to be on it.
        auto pick = [&](int cx, int cy, int w, int h) {
            std::uniform_int_distribution<int> dx(-w, w), dy(-h, h);
            const int x = std::clamp(cx + dx(rng), 0, probe.io.gfx().width() - 1);
            const int y = std::clamp(cy + dy(rng), 0, probe.io.gfx().height() - 1);
            return std::pair<int, int>{x, y};
        };
        constexpr int kMoves = 60;
        std::vector<Step> steps = {down(smx, smy)};
        for (int i = 0; i < kMoves; ++i) {
            // The range goes 20 pixels past half the spin picture on each side, so some targets
            // lie outside and the marker has to stop at the outline.
            const auto [x, y] =
                pick(smx, smy, (geo.spxf - geo.spx) / 2 + 20, (geo.spyf - geo.spy) / 2 + 20);
            steps.push_back(move(x, y));
        }
        steps.push_back(up(0, 0));
        steps.push_back(down(gx, gy));
        steps.push_back(up(gx, gy));
        steps.push_back(down(mbx, mby));
        for (int i = 0; i < kMoves; ++i) {
            const auto [x, y] = pick(mbx, mby, 2 * geo.rr, 2 * ry);
            steps.push_back(move(x, y));
        }
        steps.push_back(up(0, 0));
        // The outer marker, pressed where it stands (further from the inner one's
        // reach than the inner one is).
        const std::size_t outer_at = steps.size();
        // The press is eight radii to the right of the outer marker's starting place, not on it.
        // The checks need it to pick up the outer marker and not the inner one, wherever the
        // random drag left that.
        steps.push_back(down(ox + 8 * geo.rr, oy));
        for (int i = 0; i < kMoves; ++i) {
            const auto [x, y] = pick(mbx, mby, 12 * geo.rr, 12 * ry);
            steps.push_back(move(x, y));
        }
        steps.push_back(up(0, 0));

        Rig rig(adapter, false);
        PointerSource src(rig.g, window_at(rig.io.gfx().width(), rig.io.gfx().height(), 3), steps);
        rig.g.seats[0].keys = rig.g.seats[1].keys = &src;
        ASSERT_EQ(rig.run(controls::SPIN), controls::QUIT) << adapter;
        // The checks pair snapshot i with step i, so the counts must agree before indexing: 188 of
        // each with 60 moves in a drag.
        ASSERT_EQ(src.snaps.size(), steps.size()) << adapter;
        int outer_x = 0, outer_y = 0;  // the outer marker's place before its drag
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Only a move has a target to compare with; the releases at (0, 0) in particular are
            // not meant to pull the mark there.
            if (steps[i].action != PointerAction::move) continue;
            const Step& st = steps[i];
            const core::Where& w = src.snaps[i].where;
            SCOPED_TRACE(std::string(adapter) + " step " + std::to_string(i));
            if (w.place == Place::spin) {
                EXPECT_TRUE(controls::spin_inside(geo, w.spin_x, w.spin_y));
                EXPECT_EQ(
                    d2(w.spin_x, w.spin_y, st.x, st.y),
                    least(geo.spx, geo.spy, geo.spxf, geo.spyf, st.x, st.y, [&](int px, int py) {
                        return controls::spin_inside(geo, static_cast<i16>(px),
                                                     static_cast<i16>(py));
                    }));
            } else if (i < outer_at) {
                ASSERT_EQ(w.place, Place::masse);
                auto on_ball = [&](int px, int py) {
                    return controls::inner_on_ball(geo, static_cast<i16>(mbx),
                                                   static_cast<i16>(mby), static_cast<i16>(px),
                                                   static_cast<i16>(py));
                };
                EXPECT_TRUE(on_ball(w.masse_x[0], w.masse_y[0]));
                EXPECT_EQ(d2(w.masse_x[0], w.masse_y[0], st.x, st.y),
                          least(mbx - 2 * geo.rr, mby - 2 * ry, mbx + 2 * geo.rr, mby + 2 * ry,
                                st.x, st.y, on_ball));
                // Overwritten at each move of the inner marker, so the last one leaves the outer
                // marker's place just before its own drag begins.
                outer_x = w.masse_x[1];
                outer_y = w.masse_y[1];
            } else {
                ASSERT_EQ(w.place, Place::masse);
                auto reach = [&](int px, int py) {
                    // The even steps count from the place recorded above, which spares this check
                    // from assuming where the marker started.
                    return (px - outer_x) % 2 == 0 && (py - outer_y) % 2 == 0 &&
                           controls::outer_x_within(geo, static_cast<i16>(mbx),
                                                    static_cast<i16>(px)) &&
                           controls::outer_y_within(geo, static_cast<i16>(mby),
                                                    static_cast<i16>(py));
                };
                EXPECT_TRUE(reach(w.masse_x[1], w.masse_y[1]));
                EXPECT_EQ(d2(w.masse_x[1], w.masse_y[1], st.x, st.y),
                          least(mbx - 12 * geo.rr, mby - 12 * ry, mbx + 12 * geo.rr, mby + 12 * ry,
                                st.x, st.y, reach));
            }
        }
    }
}

// The keys of actions read where nothing of a control is open, or where the run waits
// for any key; and the run's keys on the wheel and the side buttons.
TEST(PointerKeys, WhatAPressGivesWhereTheRunWaits) {
    // No run goes on here: the state is set by hand and keys_for is called directly. The point is
    // on the cloth, 40 pixels in from its upper left corner.
    Rig rig("vga", false);
    const int x = rig.g.geo.recx + 40, y = rig.g.geo.recy + 40;
    struct Row {
        Place place;
        // The key of a command under way, or 0 for none. It changes what a press means: while
        // aiming, a left press gives Space under F5 and nothing under F2.
        std::uint16_t command_key;
        int button;
        std::vector<plat::KeyRead> keys;
    };
    // The wheel and side buttons give F3, F2, F4 and F5 at the controls, but where the run waits
    // for any key they give Space like the other buttons. An empty list means that the press must
    // be swallowed.
    const std::vector<Row> rows = {
        {Place::win_display, 0, computer::kLeft, {{key::Space, 0}}},
        {Place::aiming, key::F(5), computer::kLeft, {{key::Space, 0}}},
        {Place::spin, key::F3, computer::kRight, {{key::Space, 0}}},
        {Place::force, key::ShiftF(3), computer::kLeft, {{key::Space, 0}}},
        {Place::aiming, key::F2, computer::kLeft, {}},  // the hint types its own keys
        {Place::rolling, 0, computer::kLeft, {{key::Space, 0}}},
        {Place::rolling, 0, computer::kMiddle, {{key::Space, 0}}},
        {Place::judged, 0, computer::kLeft, {}},
        {Place::start_up, 0, computer::kLeft, {}},
        {Place::handicap_entry, 0, computer::kMiddle, {}},
        {Place::aiming, 0, computer::kWheelUp, {{key::F3, 0}}},
        {Place::masse, 0, computer::kWheelDown, {{key::F2, 0}}},
        {Place::force, 0, computer::kBack, {{key::F4, 0}}},
        {Place::spin, 0, computer::kForward, {{key::F(5), 0}}},
        {Place::rolling, 0, computer::kWheelUp, {{key::Space, 0}}},
        {Place::win_display, 0, computer::kBack, {{key::Space, 0}}},
        {Place::ball_setting, 0, computer::kWheelDown, {}},
    };
    for (const Row& r : rows) {
        rig.g.where.place = r.place;
        rig.g.where.command_key = r.command_key;
        // New for each row, so a button held in one row cannot colour the next.
        computer::PointerPlay play;
        plat::Event e;
        e.kind = plat::Event::Kind::pointer;
        e.pointer = {PointerAction::down, x, y, true, r.button};
        const std::vector<plat::KeyRead> got = play.keys_for(e, rig.g);
        SCOPED_TRACE("place " + std::to_string(static_cast<int>(r.place)) + " button " +
                     std::to_string(r.button));
        ASSERT_EQ(got.size(), r.keys.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].code, r.keys[i].code);
        // Moves and releases with nothing held give nothing.
        e.pointer.action = PointerAction::up;
        // This release follows the row's own press on the same object; the press has already given
        // all the keys there are.
        EXPECT_TRUE(play.keys_for(e, rig.g).empty());
    }
    // The wheel with the right button held: the Shift keys; released, the plain ones.
    {
        // Clears the command key the last row may have left, which would change the answers below.
        rig.g.where = {};
        rig.g.where.place = Place::aiming;
        // One object for the whole block, because the Shift keys depend on its remembering the
        // right button from one call to the next.
        computer::PointerPlay play;
        auto code_of = [&](PointerAction a, int button) {
            plat::Event e;
            e.kind = plat::Event::Kind::pointer;
            e.pointer = {a, x, y, true, button};
            const std::vector<plat::KeyRead> keys = play.keys_for(e, rig.g);
            // 0 stands for no keys at all; otherwise the last key typed is the one compared.
            return keys.empty() ? std::uint16_t{0} : keys.back().code;
        };
        EXPECT_EQ(code_of(PointerAction::down, computer::kRight), 0);  // a fine drag's press
        EXPECT_EQ(code_of(PointerAction::down, computer::kWheelUp), key::ShiftF(3));
        EXPECT_EQ(code_of(PointerAction::down, computer::kWheelDown), key::ShiftF(2));
        EXPECT_EQ(code_of(PointerAction::up, computer::kRight), 0);
        EXPECT_EQ(code_of(PointerAction::down, computer::kWheelUp), key::F3);
        EXPECT_EQ(code_of(PointerAction::down, computer::kWheelDown), key::F2);
    }
    // Over the black bars, and events other than the pointer's, nothing.
    rig.g.where = {};
    rig.g.where.place = Place::aiming;
    computer::PointerPlay play;
    plat::Event bar;
    bar.kind = plat::Event::Kind::pointer;
    // The x is held to the picture's edge with inside false, as picture_point reports a point on
    // the left bar.
    bar.pointer = {PointerAction::down, 0, y, false, computer::kLeft};
    EXPECT_TRUE(play.keys_for(bar, rig.g).empty());
    // ... except where a key is looked for: the press found must give one.
    rig.g.where.place = Place::rolling;
    ASSERT_EQ(play.keys_for(bar, rig.g).size(), 1u);
    plat::Event k;
    k.kind = plat::Event::Kind::key;
    k.key = {key::Tab, 0};
    // The run is still at a place where a press would give a key, so an empty answer shows that
    // the kind of event decides.
    EXPECT_TRUE(play.keys_for(k, rig.g).empty());
}

// The legend's entries are where its texts are drawn: each entry's middle is ink.
TEST(PointerKeys, LegendEntriesStandOnTheirTexts) {
    for (const char* adapter : {"vga", "ega", "herc"}) {
        for (bool practice : {false, true}) {
            Rig rig(adapter, practice);
            plat::Framebuffer& fb = rig.io.gfx();
            fb.set_colour(0);
            // Clears the whole screen to 0, so any other pixel found later was drawn by the
            // legend.
            for (int y = 0; y < fb.height(); ++y)
                for (int x = 0; x < fb.width(); ++x) fb.put_pixel(x, y, 0);
            fb.set_colour(15);
            screen::draw_legend(rig.g);
            for (const screen::LegendText& t : screen::legend_texts(rig.g.geo, practice)) {
                int ink = 0;
                const int w = 8 * static_cast<int>(std::string(t.text).size());
                for (int y = t.y; y < t.y + 8; ++y)
                    for (int x = t.x; x < t.x + w; ++x) ink += fb.get_pixel(x, y) != 0;
                // More ink than columns, which is over 8 of the 64 pixels in a character on
                // average: a text of 5 characters covers 320 pixels and needs more than 40 lit. A
                // few stray pixels from something else would not be enough.
                EXPECT_GT(ink, w) << adapter << " " << t.text;
                // A text without a key is only a label: it must be drawn, but there is no zone to
                // look for.
                if (t.key == 0) continue;
                const auto [mx, my] = entry(rig.g.geo, practice, t.key);
                // Ties the zone a press falls in to the place where the text is drawn, so moving
                // one without the other fails here.
                const computer::PointerZone z = computer::zone_at(rig.g.geo, practice, mx, my);
                EXPECT_EQ(z.kind, computer::PointerZone::Kind::legend) << t.text;
                EXPECT_EQ(z.key, t.key) << t.text;
            }
        }
    }
}

}  // namespace
