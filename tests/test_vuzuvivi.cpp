// The practice table of vuzuvivi: its ball setting mode, key by key, and the
// absence of any judging.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/shot.h"
#include "controls/controls.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "session/console.h"
#include "tests/support/rules_table.h"

namespace {

using core::i16;
using core::i32;
namespace key = plat::key;

using rig::solid;

// Drives the ball setting mode with scripted keys on a small hand-drawn table, then compares
// pixels, ball positions, return codes and trace events with numbers worked out by hand. Balls and
// marker are drawn by exclusive or: a second drawing at the same place removes the first, and
// overlapping colours combine, so an expected pixel is the exclusive or of whatever lies there.
// The balls must therefore be drawn before the mode starts moving them. The last test plays a
// session through the built program and predicts each setting from the positions in the trace.
constexpr int kCloth = 2, kMarker = 1;
// Over the cloth these show as 12, 14, 6 and 6. They are all even, as the cloth is, so the lowest
// bit of a pixel tells whether the marker is there.
constexpr int kColour[4] = {14, 12, 4, 4};  // the cue ball, the other white, two reds

// A VGA practice table: green cloth, the four balls at the opening drawn by XOR.
struct Table {
    // Filled in by rig::recording while io is initialised. It has to be declared before io:
    // members are initialised in order of declaration, and a later nullptr would wipe the pointer
    // out.
    rig::Recording* rec = nullptr;
    session::Console io{rig::recording(&rec), *plat::find_adapter("vga")};
    vuzuvivi::Rules rules;
    session::Run g{io, vuzuvivi::program(), rules};
    plat::Image cue = solid(21, 21, kColour[0]), white = solid(21, 21, kColour[1]),
                red = solid(21, 21, kColour[2]), cursor = solid(21, 21, kMarker);

    Table() {
        io.enter_graphics();
        g.geo = rig::vga_geometry();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) io.gfx().put_pixel(x, y, kCloth);
        // The run keeps pointers to this table's own images; both reds share one.
        g.spr.balls = {&cue, &white, &red, &red};
        g.spr.cursor = &cursor;
        for (int i = 0; i < 4; ++i) {
            g.b.bx[i] = g.b.obx[i] = g.prog.opening[i][0];
            g.b.by[i] = g.b.oby[i] = g.prog.opening[i][1];
            // The screen centre comes from the drawn position obx, oby, which here equals bx, by.
            g.b.scrx[i] = static_cast<i16>(core::screen_x(g.geo, g.b.obx[i]));
            g.b.scry[i] = static_cast<i16>(core::screen_y(g.geo, g.b.oby[i]));
        }
    }
    // An image of 21 pixels has its centre 10 from the corner. Calling this a second time with the
    // balls unmoved would erase them.
    void draw_balls() {
        for (int i = 0; i < 4; ++i)
            io.gfx().put_image(g.b.scrx[i] - 10, g.b.scry[i] - 10, *g.spr.balls[i],
                               plat::PutMode::exclusive_or);
    }
    int centre(int i) const { return io_pixel(g.b.scrx[i], g.b.scry[i]); }
    int io_pixel(int x, int y) const { return const_cast<session::Console&>(io).gfx().at(x, y); }
    // Replaces the keys still waiting, so a test can script a second entry into the mode.
    void type(const std::vector<plat::KeyRead>& keys) {
        rec->keys.assign(keys.begin(), keys.end());
    }
};

plat::KeyRead k(std::uint16_t code, std::uint8_t shift = 0) {
    return {code, shift};
}

// The fixed table positions worked out by hand: (s - recx) * 937600 / 576 - 468800 + 1
// and (s - recy) * 416000 / 279 - 208000 + 1, exact, truncated toward zero.
constexpr i32 kFixedX[4] = {-247421, 369506, 1, 245795};
// Row 292 gives 151 * 416000 / 279 - 207999 = 17147.95, cut to 17147. The opening has 17600 for
// the same row, so fixing a ball changes its stored position even when its pixel stays.
constexpr i32 kFixedY = 17147;

TEST(VuzuviviProgram, Constants) {
    const core::Program& p = vuzuvivi::program();
    EXPECT_STREQ(p.name, "vuzuvivi");
    EXPECT_EQ(p.nballs, 4);
    EXPECT_FALSE(p.handicap_entry);
    EXPECT_EQ(p.sprite_blocks, 9);
    EXPECT_TRUE(p.practice);
    EXPECT_FALSE(p.masse_gate);
    EXPECT_EQ(p.reset, core::ResetKind::ball_setting);
    // All on y = 17600; on 640 x 480 at x = 160, 539, 312 and 463, y = 292.
    const core::Geometry geo = rig::vga_geometry();
    const int want[4] = {160, 539, 312, 463};
    // Ball 0, for example: (-247200 + 468800) * 576 / 937600 = 136.1, and 24 + 136 = 160.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(core::screen_x(geo, p.opening[i][0]), want[i]) << i;
        EXPECT_EQ(core::screen_y(geo, p.opening[i][1]), 292) << i;
    }
}

struct FixCase {
    i16 sx, sy;
    i32 bx, by;
};

TEST(VuzuviviSetting, FixFormulaTruncatesTowardZeroAfterTheDivision) {
    const FixCase cases[] = {
        {24, 141, -468799, -207999},  // the top left cushion lines
        {600, 420, 468801, 208001},   // the bottom right ones
        {29, 146, -460660, -200543},  // 8138.9 and 7455.2 from the edge
        {312, 292, 1, 17147},
    };
    for (const FixCase& c : cases) {
        Table t;
        t.g.b.scrx[1] = c.sx;
        t.g.b.scry[1] = c.sy;
        controls::fix_ball_from_screen(t.g, 1);
        EXPECT_EQ(t.g.b.bx[1], c.bx) << c.sx;
        EXPECT_EQ(t.g.b.obx[1], c.bx) << c.sx;
        EXPECT_EQ(t.g.b.by[1], c.by) << c.sy;
        EXPECT_EQ(t.g.b.oby[1], c.by) << c.sy;
    }
}

TEST(VuzuviviSetting, FourSpacesGoRoundFixingEveryBallLeft) {
    Table t;
    t.draw_balls();
    t.type({k(key::Space), k(key::Space), k(key::Space), k(key::Space), k(key::Esc)});
    EXPECT_EQ(controls::ball_setting_mode(t.g), 1);
    // Ball 0 is fixed twice, by the first space and again by Esc; its pixel has not changed, so
    // the value is the same.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.g.b.bx[i], kFixedX[i]) << i;
        EXPECT_EQ(t.g.b.obx[i], kFixedX[i]) << i;
        EXPECT_EQ(t.g.b.by[i], kFixedY) << i;
    }
    // At each key the marker was over ball 0, 1, 2, 3, 0 and only over that one.
    ASSERT_EQ(t.rec->seen.size(), 5u);
    // Each key read recorded the screen as it was then, row by row, 640 pixels to a row. The fifth
    // read finds the marker back on ball 0, hence r % 4.
    for (int r = 0; r < 5; ++r)
        for (int i = 0; i < 4; ++i) {
            const int want = kCloth ^ kColour[i] ^ (i == r % 4 ? kMarker : 0);
            EXPECT_EQ(t.rec->seen[r][292 * 640 + t.g.b.scrx[i]], want) << r << " " << i;
        }
    // Esc leaves no marker.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.centre(i), kCloth ^ kColour[i]);
}

TEST(VuzuviviSetting, EveryEntryStartsAtBallZero) {
    Table t;
    t.draw_balls();
    t.type({k(key::Space), k(key::Space), k(key::Tab)});
    EXPECT_EQ(controls::ball_setting_mode(t.g), 4);
    EXPECT_EQ(t.centre(2), kCloth ^ kColour[2]) << "no marker left behind";
    // Drops the screens of the first entry so that the index 0 below belongs to the second.
    t.rec->seen.clear();
    t.type({k(0x1352)});  // R: the setting mode again
    EXPECT_EQ(controls::ball_setting_mode(t.g), 6);
    ASSERT_EQ(t.rec->seen.size(), 1u);
    EXPECT_EQ(t.rec->seen[0][292 * 640 + 160], kCloth ^ kColour[0] ^ kMarker);
    EXPECT_EQ(t.rec->seen[0][292 * 640 + 312], kCloth ^ kColour[2]);
}

TEST(VuzuviviSetting, CommandKeyFixesTheMovedBallAndReturnsItsCode) {
    Table t;
    t.draw_balls();
    t.type({k(key::Right), k(key::Down, plat::kLeftShift), k(0x2D78), k(key::Esc)});
    EXPECT_EQ(controls::ball_setting_mode(t.g), 1);
    // A plain step is 12 pixels, 160 to 172; with shift held it is one pixel, 292 to 293.
    EXPECT_EQ(t.g.b.scrx[0], 172);
    EXPECT_EQ(t.g.b.scry[0], 293);
    // (148 * 937600 / 576 - 468799, 152 * 416000 / 279 - 207999), truncated.
    EXPECT_EQ(t.g.b.bx[0], -227887);
    EXPECT_EQ(t.g.b.by[0], 18638);
    EXPECT_EQ(t.centre(0), kCloth ^ kColour[0]);
    // Column 150 was the left edge of the old image. The moved one covers 162 to 182, so only a
    // proper erase brings the cloth back here.
    EXPECT_EQ(t.io_pixel(160 - 10, 292), kCloth) << "the old place is clear";
    // Fixing it from its pixel would have given 369506.
    EXPECT_EQ(t.g.b.bx[1], 370800) << "a ball never selected keeps its place";
}

struct LimitCase {
    const char* name;
    i16 x, y;
    std::uint16_t code;
    int shift;
    i16 wx, wy;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class VuzuviviLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VuzuviviLimit, StepOverTheEdgeIsUndone) {
    const LimitCase& c = GetParam();
    Table t;
    t.g.b.scrx[0] = c.x;
    t.g.b.scry[0] = c.y;
    t.draw_balls();
    // The key handler moves ball and marker together by exclusive or and expects the marker to be
    // on the screen already, as the mode would have left it.
    t.io.gfx().put_image(c.x - 10, c.y - 10, t.cursor, plat::PutMode::exclusive_or);
    // 0 means that the mode goes on: a step taken, a step undone and an unknown key all give it.
    EXPECT_EQ(controls::ball_setting_key(t.g, 0, c.code, c.shift), 0);
    EXPECT_EQ(t.g.b.scrx[0], c.wx);
    EXPECT_EQ(t.g.b.scry[0], c.wy);
    EXPECT_EQ(t.centre(0), kCloth ^ kColour[0] ^ kMarker);
}

// A centre may lie from 24 to 600 across and from 141 to 420 down, both ends included. A step is
// taken whole or not at all: 588 + 12 = 600 is allowed, while 29 - 12 = 17 leaves the ball at 29
// instead of moving it to 24.
INSTANTIATE_TEST_SUITE_P(
    Vuzuvivi, VuzuviviLimit,
    ::testing::Values(
        LimitCase{"LeftUndone", 29, 292, key::Left, 0, 29, 292},
        LimitCase{"LeftFineToTheLine", 25, 292, key::Left, plat::kRightShift, 24, 292},
        LimitCase{"LeftFinePastTheLine", 24, 292, key::Left, plat::kLeftShift, 24, 292},
        LimitCase{"RightUndone", 595, 292, key::Right, 0, 595, 292},
        LimitCase{"RightToTheLine", 588, 292, key::Right, 0, 600, 292},
        LimitCase{"UpUndone", 312, 145, key::Up, 0, 312, 145},
        LimitCase{"DownUndone", 312, 415, key::Down, 0, 312, 415},
        LimitCase{"DownFinePastTheLine", 312, 420, key::Down, plat::kLeftShift, 312, 420},
        LimitCase{"OtherKeyNothing", 300, 250, 0x0231, 0, 300, 250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VuzuviviSetting, LeftLimitFromFivePixelsIn) {
    Table t;
    t.g.b.scrx[0] = static_cast<i16>(t.g.geo.recx + 5);
    t.draw_balls();
    // The plain step from 29 is undone, five fine steps reach 24, and the sixth is undone.
    t.type({k(key::Left), k(key::Left, 2), k(key::Left, 2), k(key::Left, 2), k(key::Left, 2),
            k(key::Left, 2), k(key::Left, 2), k(key::Enter)});
    EXPECT_EQ(controls::ball_setting_mode(t.g), 4);
    EXPECT_EQ(t.g.b.scrx[0], t.g.geo.recx);
    EXPECT_EQ(t.g.b.bx[0], -468799) << "its centre on the cushion line";
}

TEST(VuzuviviSetting, TwoBallsOnTopOfEachOther) {
    Table t;
    t.draw_balls();
    std::vector<plat::KeyRead> keys = {k(key::Space), k(key::Space)};
    // 12 steps of 12 and 7 of 1 make 151 pixels, from 312 to ball 3's column 463. Nothing stops
    // one ball from being put on another.
    for (int n = 0; n < 12; ++n) keys.push_back(k(key::Right));
    for (int n = 0; n < 7; ++n) keys.push_back(k(key::Right, 1));
    keys.push_back(k(key::Tab));
    t.type(keys);
    EXPECT_EQ(controls::ball_setting_mode(t.g), 4);
    EXPECT_EQ(t.g.b.scrx[2], 463);
    EXPECT_EQ(t.g.b.bx[2], kFixedX[3]);
    // Ball 3 was never selected and keeps its exact opening value, so the two balls share a pixel
    // but not a table position.
    EXPECT_EQ(t.g.b.bx[3], 247200);
    // Both reds by XOR at one place cancel out over the cloth.
    EXPECT_EQ(t.io_pixel(463, 292), kCloth);
    EXPECT_EQ(t.io_pixel(312, 292), kCloth);
}

TEST(VuzuviviSetting, TraceOfTheBallsWhenTheModeEnds) {
    const std::string path = ::testing::TempDir() + "vuzuvivi_trace.jsonl";
    Table t;
    t.draw_balls();
    ASSERT_TRUE(t.io.trace.open(path));
    t.type({k(key::Space), k(0x2064)});
    EXPECT_EQ(controls::ball_setting_mode(t.g), 2);
    // The trace keeps lines in memory; closing it puts them in the file before it is read.
    t.io.trace.close();
    std::ifstream in(path);
    std::vector<nlohmann::json> evs;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["ev"] == "setting") evs.push_back(j);
    }
    // Removed before the assertion, which would leave the function on failure and the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(evs.size(), 1u);
    // The space fixed ball 0 and the command key ball 1, the one then selected; balls 2 and 3
    // still have their opening values.
    const nlohmann::json want = {
        {"ev", "setting"},
        {"b", {{kFixedX[0], kFixedY}, {kFixedX[1], kFixedY}, {0, 17600}, {247200, 17600}}}};
    EXPECT_EQ(evs[0], want);
}

TEST(VuzuviviRules, NothingIsJudgedOrShown) {
    Table t;
    t.draw_balls();
    const auto screen = t.io.gfx().pixels();
    const core::Match before = t.g.m;
    const core::Rules& r = t.rules;
    EXPECT_FALSE(r.keeps_score());
    r.match_start(t.g.m);
    // A shot with contacts and a cushion, so the empty verdict does not come merely from having
    // nothing to judge.
    const std::vector<core::ShotEvent> evs = {core::contact_event(1, 0, 2, true),
                                              core::cushion_event(2, 0, true),
                                              core::contact_event(3, 0, 3, true)};
    const core::Verdict v = r.judge(t.g.m, evs);
    EXPECT_EQ(v, core::Verdict{});
    app::show_verdict(t.g, v);
    EXPECT_EQ(t.g.m.score, before.score);
    EXPECT_EQ(t.g.m.order, before.order);
    EXPECT_EQ(t.g.m.win, before.win);
    EXPECT_EQ(t.io.gfx().pixels(), screen);
}

// --- A practice session through the built program ---

using rules_fixture::run_headless;

// The screen pixel of a drawn table position and the table position the setting
// mode fixes for a pixel, exact in integers, on 640 x 480.
int pixel_x(i32 x) {
    return 24 + static_cast<int>((static_cast<long long>(x) + 468800) * 576 / 937600);
}
int pixel_y(i32 y) {
    return 141 + static_cast<int>((static_cast<long long>(y) + 208000) * 279 / 416000);
}
i32 fixed_x(int s) {
    // The offset is brought over the common denominator so that the one division cuts the whole
    // sum, as the setting mode does. For 312: (270028800 - 270028224) / 576 = 1.
    return static_cast<i32>((static_cast<long long>(s - 24) * 937600 - 468799LL * 576) / 576);
}
i32 fixed_y(int s) {
    return static_cast<i32>((static_cast<long long>(s - 141) * 416000 - 207999LL * 279) / 279);
}

TEST(VuzuviviSession, ShotsAndBallSettingWithoutJudging) {
    // A shot; R: ball 0 three steps right and two pixels down, ball 1 passed over,
    // ball 2 two steps left, shoot from the setting mode; R again and Esc.
    const auto evs =
        run_headless("vuzuvivi", "Tab r Right*3 S-Down*2 Space Space Left*2 Tab r Esc");
    std::vector<nlohmann::json> shots, rests, settings;
    for (const auto& e : evs) {
        // No judging and no score panel may appear anywhere in the session.
        EXPECT_NE(e["ev"], "judged");
        EXPECT_NE(e["ev"], "panel");
        if (e["ev"] == "shot") shots.push_back(e);
        if (e["ev"] == "rest") rests.push_back(e);
        if (e["ev"] == "setting") settings.push_back(e);
    }
    // One shot is played from aiming and one out of the setting mode; each R gives one setting
    // event. The counts are asserted because the code below indexes into these lists.
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(rests.size(), 2u);
    ASSERT_EQ(settings.size(), 2u);
    for (const auto& s : shots) {
        EXPECT_EQ(s["cue"], 0);
        EXPECT_FALSE(s.contains("score"));
        EXPECT_FALSE(s.contains("order"));
    }
    EXPECT_EQ(shots[0]["balls"],
              (nlohmann::json{{-247200, 17600}, {370800, 17600}, {0, 17600}, {247200, 17600}}));
    // After the first shot: [bx, by, obx, oby] of each ball at rest.
    const auto& r0 = rests[0]["b"];
    // Uses the last two values, obx and oby, because the setting mode starts from where a ball was
    // drawn, which need not match bx, by.
    const auto drawn = [&](const nlohmann::json& r, int i) {
        return std::pair<int, int>{pixel_x(r[i][2]), pixel_y(r[i][3])};
    };
    auto [x0, y0] = drawn(r0, 0);
    auto [x1, y1] = drawn(r0, 1);
    auto [x2, y2] = drawn(r0, 2);
    // Three plain steps of 12 to the right, two fine ones down, and below two plain steps to the
    // left.
    x0 += 36;
    y0 += 2;
    x2 -= 24;
    // Where the balls stop depends on the shot. A step over the edge would be undone and the
    // prediction below would no longer hold.
    ASSERT_TRUE(x0 <= 600 && y0 <= 420 && x2 >= 24) << "the moves stay on the table";
    // Ball 1 was only passed over but is still fixed from its pixel; ball 3 was never reached and
    // keeps bx, by from the rest event.
    const nlohmann::json want = {{fixed_x(x0), fixed_y(y0)},
                                 {fixed_x(x1), fixed_y(y1)},
                                 {fixed_x(x2), fixed_y(y2)},
                                 {r0[3][0], r0[3][1]}};
    EXPECT_EQ(settings[0]["b"], want);
    EXPECT_EQ(shots[1]["balls"], want) << "the next shot starts where the balls were put";
    // Esc fixes ball 0 only.
    const auto& r1 = rests[1]["b"];
    const auto [e0, f0] = drawn(r1, 0);
    // Esc came while ball 0 was selected, so the other three keep the exact values they came to
    // rest with.
    EXPECT_EQ(settings[1]["b"], (nlohmann::json{{fixed_x(e0), fixed_y(f0)},
                                                {r1[1][0], r1[1][1]},
                                                {r1[2][0], r1[2][1]},
                                                {r1[3][0], r1[3][1]}}));
    EXPECT_EQ(evs.back()["ev"], "end");
}

}  // namespace
