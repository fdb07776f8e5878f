// The four shot controls, each run over a scripted keyboard that keeps a picture of
// the screen at every key read, so what is on the screen while a control waits can
// be checked against a picture made apart from the control.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/mapping.h"
#include "platform/keys.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// Keys typed with an optional left Shift; the screen saved at every read.
class ScriptedBackend final : public plat::Backend {
  public:
    std::deque<plat::KeyRead> keys;
    const plat::Framebuffer* fb = nullptr;
    std::vector<Pixels> seen;  // the screen at each key read

    void attach(const plat::Screen& s) override { fb = &s.fb; }
    plat::KeyRead read_key() override {
        seen.push_back(fb->pixels());
        if (keys.empty()) throw plat::Quit{};
        const plat::KeyRead k = keys.front();
        keys.pop_front();
        return k;
    }
    bool key_waiting() override { return !keys.empty(); }
    void wait(int) override {}
    plat::TimeOfDay time_of_day() override { return {}; }
    void sound(int) override {}
    void hold_message() override {}
};

struct K {
    std::uint16_t code;
    bool shift = false;
};
K S(std::uint16_t code) {
    return {code, true};
}

using namespace plat::key;

std::unique_ptr<plat::Backend> make_backend(ScriptedBackend** out) {
    auto b = std::make_unique<ScriptedBackend>();
    *out = b.get();
    return b;
}

// A platform in graphics over the scripted keys, a game with the mode's geometry, a
// patterned screen and small test sprites.
struct Rig {
    explicit Rig(const char* adapter = "vga")
        : io(make_backend(&be), *plat::find_adapter(adapter)), g(io, prog, rules) {
        io.initgraph();
        plat::Framebuffer& fb = io.gfx();
        int xasp = 0, yasp = 0;
        fb.getaspectratio(&xasp, &yasp);
        core::compute_geometry(g.geo, fb.width(), fb.height(), xasp, yasp);
        const int rr = g.geo.rr, ry = core::trunc32(g.geo.rry);
        cursor = sprite(2 * rr, 2 * ry, 9);
        inner = sprite(rr / 2 * 2, ry / 2 * 2, 3);
        outer = sprite(rr / 2 * 2, ry / 2 * 2, 12);
        cell_empty = sprite(9, 14, 1);
        cell_full = sprite(9, 14, 14);
        // A background in which every colour occurs, so that a wrong inversion or a
        // stray sprite shows.
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.putpixel(x, y, (x / 3 + y) % 16);
        base = fb.pixels();
    }

    // A w x h block with a frame of colour c and a diagonal of colour c ^ 5.
    plat::Image sprite(int w, int h, int c) {
        plat::Framebuffer& fb = io.gfx();
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                fb.putpixel(x, y, (x == 0 || y == 0 || x == w || y == h) ? c : x == y ? c ^ 5 : 0);
        plat::Image img = fb.getimage(0, 0, w, h);
        return img;
    }

    void type(std::initializer_list<K> ks) {
        for (const K& k : ks)
            be->keys.push_back({k.code, static_cast<std::uint8_t>(k.shift ? plat::kLeftShift : 0)});
    }
    void type_n(int n, K k) {
        for (int i = 0; i < n; ++i) type({k});
    }
    void restore_base() { copy_in(base); }
    void copy_in(const Pixels& p) {
        plat::Framebuffer& fb = io.gfx();
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                fb.putpixel(x, y, p[static_cast<std::size_t>(y) * fb.width() + x]);
    }

    ScriptedBackend* be = nullptr;
    core::Program prog;
    core::Rules rules;
    plat::Platform io;
    core::Game g;
    plat::Image cursor, inner, outer, cell_empty, cell_full;
    Pixels base;
};

// Pixels of `a` that differ from `b`.
int differing(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// ---------------------------------------------------------------- the guide

struct GuideCase {
    int lxi, lyi, lxf, lyf;
    int dots;            // pixels inverted
    int last_x, last_y;  // the last dot
};

class CursrGuide : public ::testing::TestWithParam<GuideCase> {};

TEST_P(CursrGuide, DotsFourPixelsApartUpToTheEndRowOrColumn) {
    const GuideCase c = GetParam();
    Rig rig;
    plat::Framebuffer& fb = rig.io.gfx();
    // A blank screen: every dot turns colour 0 into 15.
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) fb.putpixel(x, y, 0);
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
    CursrLines, CursrGuide,
    ::testing::Values(
        // 200 right, 5 below: length 200, steps (400, 10); stops when 1 pixel from the row.
        GuideCase{100, 200, 300, 205, 40, 256, 203},
        // 200 right, 2 below: steps (400, 4).
        GuideCase{100, 200, 300, 202, 25, 196, 200},
        // 200 right, 5 above: the same dots mirrored.
        GuideCase{100, 200, 300, 195, 40, 256, 196},
        // On the end row or one off it: no dot.
        GuideCase{100, 200, 300, 200, 0, 0, 0}, GuideCase{100, 200, 300, 201, 0, 0, 0},
        GuideCase{100, 200, 300, 199, 0, 0, 0},
        // In the end column: no dot.
        GuideCase{100, 100, 100, 300, 0, 0, 0},
        // One point: length 0 taken as 1, no dot.
        GuideCase{150, 150, 150, 150, 0, 0, 0},
        // Steep, 3 right and 200 below: length 200, steps (6, 400); 50 dots, the last at
        // x 100 + 294 / 100, y 100 + 49 * 4.
        GuideCase{100, 100, 103, 300, 50, 102, 296},
        // A 3-4-5 line: length 50, steps (240, 320); stops at the end column.
        // lx = 10000 + 240k < 13000 -> k <= 12; ly = 10000 + 320k is 160 from 14000 at
        // k = 12: so k = 0..12, the last at (128.80, 138.40).
        GuideCase{100, 100, 130, 140, 13, 128, 138}));

// ---------------------------------------------------------------- the aiming cursor

// Cue ball at the table centre: screen (312, 280) on VGA.
void centre_cue(core::Game& g, int i) {
    g.b.obx[i] = 0;
    g.b.oby[i] = 0;
}

// The picture while the cursor waits at (x, y) with the cue ball at (cbx, cby).
Pixels aiming_picture(Rig& rig, int cbx, int cby, int x, int y) {
    plat::Framebuffer f = rig.io.gfx();
    if (x > cbx)
        controls::guide(f, cbx, cby, x, y);
    else
        controls::guide(f, x, y, cbx, cby);
    f.putimage(x - rig.g.geo.rr, y - 10, rig.cursor, plat::XOR_PUT);
    return f.pixels();
}

TEST(CursrSession, DrawsGuideAndCursorWhileWaitingAndRestoresTheScreen) {
    Rig rig;
    centre_cue(rig.g, 0);
    rig.g.s.macci = 1;
    rig.type({{Left}, S(Down), {Esc}});
    const Pixels want1 = aiming_picture(rig, 312, 280, 340, 250);
    const Pixels want2 = aiming_picture(rig, 312, 280, 328, 250);
    const Pixels want3 = aiming_picture(rig, 312, 280, 328, 251);

    EXPECT_EQ(controls::cursr(rig.g, rig.cursor), 1);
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

TEST(CursrSession, CursorOnTheBallCentreDrawsNoDotAndAimsAtTheCentre) {
    Rig rig;
    centre_cue(rig.g, 0);
    rig.g.s.x = 312;
    rig.g.s.y = 280;
    rig.type({{Tab}});
    plat::Framebuffer f = rig.io.gfx();
    f.putimage(302, 270, rig.cursor, plat::XOR_PUT);
    EXPECT_EQ(controls::cursr(rig.g, rig.cursor), 4);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    EXPECT_EQ(rig.g.s.cx, 312);
    EXPECT_EQ(rig.g.s.cy, 280);
}

TEST(CursrSession, GuideStartsAtTheShootersBallOrBallZeroInPractice) {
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
        controls::cursr(rig.g, rig.cursor);
        EXPECT_EQ(differing(rig.be->seen[0], want), 0) << practice;
    }
}

struct LimitCase {
    int x, y;
    std::vector<K> keys;
    int want_x, want_y;
};

TEST(CursrLimits, AStepOffTheSurfaceIsUndone) {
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
        EXPECT_EQ(controls::cursr(rig.g, rig.cursor), 4);
        EXPECT_EQ(rig.g.s.cx, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(rig.g.s.cy, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    }
}

TEST(CursrSession, EveryCommandKeyStoresTheAimPoint) {
    for (const std::uint16_t ch : {Esc, PgDn, PgUp, Enter, Home, Del, Ins}) {
        Rig rig;
        centre_cue(rig.g, 0);
        rig.type({{Right}, {ch}});
        EXPECT_NE(controls::cursr(rig.g, rig.cursor), 0);
        EXPECT_EQ(rig.g.s.cx, 352);
        EXPECT_EQ(rig.g.s.cy, 250);
    }
}

TEST(CursrSession, DReentersWithoutMovingAndTheScreenComesBackAfterManyMoves) {
    Rig rig;
    centre_cue(rig.g, 0);
    // Sweep the cursor across the cue ball so that dots fall under both sprites.
    rig.type({{Left}, {Left}, {Down}, {Down}, S(Left), {Down}, {Left}, {0x2044}});
    EXPECT_EQ(controls::cursr(rig.g, rig.cursor), 2);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
    const int x = rig.g.s.x, y = rig.g.s.y;
    EXPECT_EQ(x, 340 - 36 - 1);
    EXPECT_EQ(y, 250 + 36);
    const Pixels want = aiming_picture(rig, 312, 280, x, y);
    rig.be->seen.clear();
    rig.type({{Esc}});
    EXPECT_EQ(controls::cursr(rig.g, rig.cursor), 1);
    EXPECT_EQ(differing(rig.be->seen[0], want), 0);
    EXPECT_EQ(rig.g.s.cx, x);
    EXPECT_EQ(rig.g.s.cy, y);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

// ---------------------------------------------------------------- the force gauge

// Whether the cell of level L shows the filled (14) or empty (1) sprite: its frame's
// top-left pixel. Cells at x = 64 + L, y = 86 on VGA; y = 62 on EGA.
int cell(Rig& rig, int level, int y = 86) {
    return rig.io.gfx().at(64 + level, y);
}

TEST(ForceGauge, FillsAndEmptiesOneCellPerKey) {
    Rig rig;
    rig.g.s.px = 150;
    rig.type({{Right}, {Right}, {Left}, {Tab}});
    EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), 4);
    EXPECT_EQ(rig.g.s.px, 160);
    EXPECT_EQ(rig.g.s.fx, 170 * 80);
    EXPECT_EQ(cell(rig, 160), 14);
    EXPECT_EQ(cell(rig, 170), 1);
    // Drawn by copy: the sprite's inside replaces the background.
    EXPECT_EQ(rig.io.gfx().at(64 + 160 + 2, 86 + 1), 0);
    // Nothing else touched: only the cells 160 and 170, x 224..243, y 86..100.
    const plat::Framebuffer& fb = rig.io.gfx();
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (x >= 224 && x <= 243 && y >= 86 && y <= 100) continue;
            ASSERT_EQ(fb.at(x, y), rig.base[y * fb.width() + x]) << x << "," << y;
        }
    }
}

TEST(ForceGauge, CellsOnEgaSitAtTheScaledPlace) {
    Rig rig("ega");
    rig.g.s.px = 0;
    rig.type({{Right}, {Esc}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(cell(rig, 10, 62), 14);  // y = 102 - 350 * 55 / 480 = 62
    EXPECT_NE(rig.io.gfx().at(74, 61), 14);
}

struct ForceCase {
    int px;
    std::vector<K> keys;
    int want_px;
};

TEST(ForceGauge, EndsUpDownAndShiftChangeNothing) {
    const ForceCase cases[] = {
        {310, {{Right}}, 310},
        {0, {{Left}}, 0},  // the leftmost cell is never emptied
        {150, {{Up}, {Down}, {0x1749}, {0x254B}}, 150},
        {150, {{Space}, {0x0231}}, 150},
    };
    for (const ForceCase& c : cases) {
        Rig rig;
        rig.g.s.px = static_cast<core::i16>(c.px);
        for (const K& k : c.keys) rig.type({k});
        rig.type({{Enter}});
        EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), 4);
        EXPECT_EQ(rig.g.s.px, c.want_px);
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << c.px;
    }
    // Shift moves a whole cell as well.
    Rig rig;
    rig.g.s.px = 150;
    rig.type({S(Right), {Enter}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(rig.g.s.px, 160);
}

TEST(ForceGauge, TheEndsCanBeReachedAndLeftAgain) {
    Rig rig;
    rig.g.s.px = 290;
    rig.type({{Right}, {Right}, {Right}, {Left}, {Esc}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(rig.g.s.px, 300);
    EXPECT_EQ(cell(rig, 300), 14);
    EXPECT_EQ(cell(rig, 310), 1);

    Rig low;
    low.g.s.px = 10;
    low.type({{Left}, {Left}, {Right}, {Esc}});
    controls::force(low.g, low.cell_empty, low.cell_full);
    EXPECT_EQ(low.g.s.px, 10);
    EXPECT_EQ(cell(low, 10), 14);
    EXPECT_NE(cell(low, 0), 1);  // cell 0 never drawn empty
}

TEST(ForceGauge, LeavingWithAnyCodeSetsTheForce) {
    struct Leave {
        int px;
        std::uint16_t ch;
        int code;
        int fx;
    };
    const Leave cases[] = {
        {150, Tab, 4, 12800}, {150, Esc, 1, 12800},    {150, 0x1352, 6, 12800},
        {0, Enter, 4, 800},   {310, 0x2247, 7, 25600}, {40, 0x2064, 2, 4000},
    };
    for (const Leave& c : cases) {
        Rig rig;
        rig.g.s.px = static_cast<core::i16>(c.px);
        rig.g.s.fx = 12000;
        rig.type({{c.ch}});
        EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), c.code);
        EXPECT_EQ(rig.g.s.fx, c.fx) << c.px;
    }
}

// ---------------------------------------------------------------- the spin selector

struct SpinCase {
    const char* adapter;
    std::vector<K> keys;
    int sp, ro;
};

// VGA: centre (505, 59), r = 56, the marker's centre within a circle of radius 46.
// EGA: centre (505, 42), r = 40 / 0.775 = 51.61; semi-axes 41.61 and 43.86 * 0.775
// = 33.99, so |dx| <= 41 and |dy| <= 33 on the axes.
TEST(SpinLimit, AMoveAcrossTheEllipseIsUndone) {
    const std::vector<K> right12(12, K{Right}), up12(12, K{Up});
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
        rig.g.s.sx = (geo.spx + geo.spxf) / 2;
        rig.g.s.sy = (geo.spy + geo.spyf) / 2;
        for (const K& k : c.keys) rig.type({k});
        rig.type({{Esc}});
        EXPECT_EQ(controls::spin(rig.g, rig.cursor), 1);
        EXPECT_EQ(rig.g.s.sp, c.sp) << c.adapter;
        EXPECT_EQ(rig.g.s.ro, c.ro) << c.adapter;
        EXPECT_EQ(rig.g.s.sx, 505 + c.sp);
        EXPECT_EQ(rig.g.s.sy, (geo.spy + geo.spyf) / 2 + c.ro);
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << c.adapter;
    }
}

TEST(SpinSession, LeavingAtOnceKeepsTheMarkerAndSetsTheOffsets) {
    Rig rig;
    rig.g.s.macci = 1;
    rig.g.s.sx = 505;
    rig.g.s.sy = 59;
    rig.g.s.sp = 7;
    rig.g.s.ro = -7;
    rig.type({{Tab}});
    plat::Framebuffer f = rig.io.gfx();
    f.putimage(495, 49, rig.cursor, plat::XOR_PUT);
    EXPECT_EQ(controls::spin(rig.g, rig.cursor), 4);
    EXPECT_EQ(rig.g.s.macci, 0);
    EXPECT_EQ(rig.g.s.sp, 0);
    EXPECT_EQ(rig.g.s.ro, 0);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);

    // Off the centre: the offsets from the stored place, right and down positive.
    Rig off;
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
    f.putimage(495, 34, rig.cursor, plat::XOR_PUT);
    controls::spin(rig.g, rig.cursor);
    EXPECT_EQ(differing(rig.be->seen[0], f.pixels()), 0);
    plat::Framebuffer f2 = rig.io.gfx();
    f2.putimage(495, 35, rig.cursor, plat::XOR_PUT);
    EXPECT_EQ(differing(rig.be->seen[1], f2.pixels()), 0);
    EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0);
}

// ---------------------------------------------------------------- the massé control

// The cue ball at the table centre: (312, 280) on VGA, (312, 204) on EGA.
struct MasseRig : Rig {
    explicit MasseRig(const char* adapter = "vga") : Rig(adapter) {
        centre_cue(g, 0);
        centre_cue(g, 1);
        g.m.num = {300, 300};
        masor = {&inner, &outer};
    }
    int run() { return controls::maccei(g, masor); }
    // The picture with the inner marker at (ix, iy) and the outer one at (ox, oy).
    Pixels picture(int ix, int iy, int ox, int oy) {
        plat::Framebuffer f = io.gfx();
        const int h = g.geo.rr / 2;
        const core::ext hy = static_cast<core::ext>(g.geo.rry) / 2;
        f.putimage(ix - h, core::trunc32(iy - hy), inner, plat::XOR_PUT);
        f.putimage(ox - h, core::trunc32(oy - hy), outer, plat::XOR_PUT);
        return f.pixels();
    }
    std::array<const plat::Image*, 2> masor{};
};

TEST(MacceiGate, BelowTwoHundredGoesToAimingAtOnce) {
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

TEST(MacceiSession, StartsOnTheBallAndStoresBothMarkers) {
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

TEST(MacceiSession, ShiftPicksTheMarkerOnlyWhenAKeyArrives) {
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

TEST(MacceiLimits, InnerMarkerStaysOnTheBallsOutline) {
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

TEST(MacceiLimits, OuterMarkerStaysInABoxOfTenRadiiPerAxis) {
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

TEST(MacceiReentry, AfterForceTheMarkersStayAfterAimingOrSpinTheyStartAfresh) {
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
            controls::cursr(rig.g, rig.cursor);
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

TEST(MacceiReentry, StoredMarkersOffTheMovedBallFallBackToTheFreshPlaces) {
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
