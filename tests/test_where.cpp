// Where the run is (core::Where): the value a run holds at the moment it reads a key,
// for key scripts that take whole runs of the three programs to each place; and a shot
// control left for a key the run answers and entered again as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/computer.h"
#include "app/match_book.h"
#include "app/shot.h"
#include "app/shot_book.h"
#include "app/startup.h"
#include "app/turnloop.h"
#include "controls/controls.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "screen/display.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace {

using core::Place;
using core::Where;

// The local keyboard (with the run's key script) as both seats' own source, with a
// look at the run: where it was at every key it read.
class Spy final : public session::KeySource {
  public:
    const Where* where = nullptr;
    std::vector<Where> seen;                       // at every key read that got a key
    std::vector<std::uint16_t> keys;               // the keys those reads got
    std::vector<std::vector<std::uint8_t>> shown;  // the screen at each of them

    std::optional<plat::KeyRead> next_key(session::Console& io) override {
        const Where now = where ? *where : Where{};
        std::vector<std::uint8_t> pixels = io.gfx().pixels();
        const std::uint16_t code = io.read_key();
        seen.push_back(now);
        keys.push_back(code);
        shown.push_back(std::move(pixels));
        return plat::KeyRead{code, static_cast<std::uint8_t>(io.key_shift())};
    }
    std::optional<bool> key_waiting(session::Console& io) override { return io.key_waiting(); }
};

void watch(session::Run& g, Spy& spy) {
    spy.where = &g.where;
    for (session::Seat& seat : g.seats) seat.keys = &spy;
}

// A whole run of a program on a VGA screen, with the run's hooks (the figures, the
// hint, the replay and the take-back), until its keys run out.
struct WholeRun {
    WholeRun(const core::Program& prog, const core::Rules& rules, const std::string& script)
        : io(rig::headless(script), *plat::find_adapter("vga")), g(io, prog, rules) {
        watch(g, spy);
        g.hooks = &matches;
    }
    void play() {
        try {
            app::startup(g);
            ASSERT_TRUE(screen::display_setup(g));
            app::turn_loop(g);
        } catch (const plat::Quit&) {
        }
    }
    // Where the run was when it read the script's last key.
    Where last() const { return be->seen.empty() ? Where{} : be->seen.back(); }

    Spy spy;
    Spy* be = &spy;
    session::Console io;
    session::Run g;
    app::ShotBook book{{}, {}};
    app::Opponent opponent;
    app::ComputerHooks computer{book, opponent};
    app::MatchBook matches{computer, {}};
};

enum class Prog { qorin3, dorva, vuzuvivi };

struct Row {
    const char* name;
    Prog prog;
    const char* script;
    Where want;
};

// The places whose marks stand where the geometry puts them are filled in by the test.
enum Marks {
    none,
    spin_right,
    spin_fine_down,
    masse_fresh,
    masse_inner_right,
    spin_two_rights,
    masse_inner_two_rights
};

struct Case {
    Row row;
    Marks marks = none;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.row.name;
}

Where at(Place p, int player = 0) {
    Where w;
    w.place = p;
    w.player = p == Place::handicap_entry ? player : player;
    return w;
}

Where with_key(Where w, std::uint16_t key) {
    w.command_key = key;
    return w;
}

// Both handicaps of qorin3: 300 each, so that the massé is open.
#define H "\"300\" Enter \"300\" Enter "
// A shot of qorin3 that touches nothing: the cursor straight up from the cue ball at
// the least force, a miss, so the turn passes.
#define MISS "Up*10 f Left*15 Tab "

const Case kCases[] = {
    {{"FirstHandicap", Prog::qorin3, "\"3\"", at(Place::handicap_entry, 0)}},
    {{"SecondHandicap", Prog::qorin3, "\"300\" Enter \"2\"", at(Place::handicap_entry, 1)}},
    {{"RefusedHandicapAsksAgain", Prog::qorin3, "\"20\" Enter \"3\"",
      at(Place::handicap_entry, 0)}},
    {{"SecondHandicapOfDorva", Prog::dorva, "\"100\" Enter \"4\"", at(Place::handicap_entry, 1)}},
    {{"AimingFirst", Prog::qorin3, H "x", at(Place::aiming, 0)}},
    {{"Force", Prog::qorin3, H "f x", at(Place::force, 0)}},
    {{"ForceThroughItsKeypadKey", Prog::qorin3, H "Home x", at(Place::force, 0)}},
    {{"SpinMoved", Prog::qorin3, H "s Right x", at(Place::spin, 0)}, spin_right},
    {{"SpinMovedFine", Prog::qorin3, H "s S-Down x", at(Place::spin, 0)}, spin_fine_down},
    {{"MasseFresh", Prog::qorin3, H "g x", at(Place::masse, 0)}, masse_fresh},
    {{"MasseHitPointMoved", Prog::qorin3, H "g S-Right x", at(Place::masse, 0)}, masse_inner_right},
    {{"MasseShutBelowHandicap200", Prog::qorin3, "\"100\" Enter \"300\" Enter g x",
      at(Place::aiming, 0)}},
    {{"Rolling", Prog::qorin3, H "Tab !a@0", at(Place::rolling, 0)}},
    {{"AMissPassesTheTurn", Prog::qorin3, H MISS "x", at(Place::aiming, 1)}},
    {{"TheSecondPlayerRolls", Prog::qorin3, H MISS "Tab !a@0", at(Place::rolling, 1)}},
    {{"FiguresOverAiming", Prog::qorin3, H "F5 x",
      with_key(at(Place::aiming, 0), plat::key::F(5))}},
    {{"FiguresOverSpin", Prog::qorin3, H "s Right F5 x",
      with_key(at(Place::spin, 0), plat::key::F(5))},
     spin_right},
    {{"SpinTakenUpAfterTheFigures", Prog::qorin3, H "s Right F5 x Right y", at(Place::spin, 0)},
     spin_two_rights},
    {{"MasseTakenUpAfterTheFigures", Prog::qorin3, H "g S-Right F5 x S-Right y",
      at(Place::masse, 0)},
     masse_inner_two_rights},
    {{"ReplayKeyWithNoShotIsTheControls", Prog::qorin3, H "f F3 x", at(Place::force, 0)}},
    {{"PracticeAiming", Prog::vuzuvivi, "x", at(Place::aiming, 0)}},
    {{"PracticeRolling", Prog::vuzuvivi, "Tab !a@0", at(Place::rolling, 0)}},
    {{"BallSetting", Prog::vuzuvivi, "r x", at(Place::ball_setting, 0)}},
    {{"BallSettingThirdBall", Prog::vuzuvivi, "r Space Space x", at(Place::ball_setting, 0)}},
    {{"BallSettingLeftForTheGauge", Prog::vuzuvivi, "r f x", at(Place::force, 0)}},
};

class WhereTheRunIs : public ::testing::TestWithParam<Case> {};

TEST_P(WhereTheRunIs, AtTheScriptsLastKey) {
    const Case& c = GetParam();
    qorin3::Rules q;
    dorva::Rules d;
    vuzuvivi::Rules v;
    const core::Program& prog = c.row.prog == Prog::qorin3  ? qorin3::program()
                                : c.row.prog == Prog::dorva ? dorva::program()
                                                            : vuzuvivi::program();
    const core::Rules& rules = c.row.prog == Prog::qorin3  ? static_cast<const core::Rules&>(q)
                               : c.row.prog == Prog::dorva ? static_cast<const core::Rules&>(d)
                                                           : static_cast<const core::Rules&>(v);
    WholeRun run(prog, rules, c.row.script);
    run.play();
    Where want = c.row.want;
    const core::Geometry& geo = run.g.geo;
    // The spin marker starts at the centre of the cue ball's picture and steps 4 pixels,
    // 1 with Shift.
    const int spin_cx = (geo.spx + geo.spxf) / 2, spin_cy = (geo.spy + geo.spyf) / 2;
    // The massé markers start on the cue ball's centre and a radius right of and below it.
    const int cbx = core::screen_x(geo, prog.opening[0][0]);
    const int cby = core::screen_y(geo, prog.opening[0][1]);
    const std::array<core::i16, 2> fresh_x{static_cast<core::i16>(cbx),
                                           static_cast<core::i16>(cbx + geo.rr)};
    const std::array<core::i16, 2> fresh_y{static_cast<core::i16>(cby),
                                           static_cast<core::i16>(cby + core::trunc32(geo.rry))};
    switch (c.marks) {
        case none:
            break;
        case spin_right:
            want.spin_x = static_cast<core::i16>(spin_cx + 4);
            want.spin_y = static_cast<core::i16>(spin_cy);
            break;
        case spin_two_rights:
            want.spin_x = static_cast<core::i16>(spin_cx + 8);
            want.spin_y = static_cast<core::i16>(spin_cy);
            break;
        case spin_fine_down:
            want.spin_x = static_cast<core::i16>(spin_cx);
            want.spin_y = static_cast<core::i16>(spin_cy + 1);
            break;
        case masse_fresh:
            want.masse_x = fresh_x;
            want.masse_y = fresh_y;
            want.masse_moving = 1;
            break;
        case masse_inner_right:
        case masse_inner_two_rights:
            want.masse_x = {
                static_cast<core::i16>(fresh_x[0] + (c.marks == masse_inner_right ? 1 : 2)),
                fresh_x[1]};
            want.masse_y = fresh_y;
            want.masse_moving = 0;
            want.masse_shift = plat::kLeftShift;
            break;
    }
    const Where got = run.last();
    EXPECT_EQ(got.place, want.place);
    EXPECT_EQ(got.player, want.player);
    EXPECT_EQ(got.command_key, want.command_key);
    if (want.place == Place::spin) {
        EXPECT_EQ(got.spin_x, want.spin_x);
        EXPECT_EQ(got.spin_y, want.spin_y);
    }
    if (want.place == Place::masse) {
        EXPECT_EQ(got.masse_x, want.masse_x);
        EXPECT_EQ(got.masse_y, want.masse_y);
        EXPECT_EQ(got.masse_moving, want.masse_moving);
        EXPECT_EQ(got.masse_shift, want.masse_shift);
    }
    if (want.place == Place::ball_setting) {
        const std::string s = c.row.script;
        EXPECT_EQ(got.setting_ball, s.find("Space Space") != std::string::npos ? 2 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WhereTheRunIs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.row.name); });

// A key the run answers from a shot control, the figures (F5) or the instant replay
// (F3, Shift+F3), leaves the control and enters it again as it was: every screen at
// every other key read, and the shot that follows, are those of the same keys without it.
struct Resume {
    const char* name;
    const char* before;   // the keys up to the run's key
    const char* command;  // the run's key, and the key that ends its display
    const char* after;    // the keys after it, in the same control
};

void PrintTo(const Resume& c, std::ostream* os) {
    *os << c.name;
}

class ControlEnteredAgain : public ::testing::TestWithParam<Resume> {};

TEST_P(ControlEnteredAgain, AsIfTheKeyHadNotBeenPressed) {
    const Resume& c = GetParam();
    qorin3::Rules rules;
    const std::string plain = std::string(H) + c.before + " " + c.after + " Tab Esc";
    const std::string with =
        std::string(H) + c.before + " " + c.command + " " + c.after + " Tab Esc";
    WholeRun a(qorin3::program(), rules, plain);
    WholeRun b(qorin3::program(), rules, with);
    a.play();
    b.play();
    // The reads of the run's key and of the one that ends its display go; the rest are
    // the same reads on the same screens.
    const std::string cmd = c.command;
    const std::uint16_t key = cmd.rfind("F5", 0) == 0     ? plat::key::F(5)
                              : cmd.rfind("S-F3", 0) == 0 ? plat::key::ShiftF3
                                                          : plat::key::F3;
    const auto at = std::find(b.be->keys.begin(), b.be->keys.end(), key) - b.be->keys.begin();
    ASSERT_LT(static_cast<std::size_t>(at), b.be->keys.size());
    const std::size_t extra = key == plat::key::F(5) ? 2 : 1;
    ASSERT_EQ(b.be->keys.size(), a.be->keys.size() + extra);
    for (std::size_t i = 0, j = 0; i < b.be->keys.size(); ++i) {
        if (i >= static_cast<std::size_t>(at) && i < static_cast<std::size_t>(at) + extra) {
            if (i == static_cast<std::size_t>(at)) {
                EXPECT_TRUE(b.be->shown[i] == a.be->shown[j]) << "the run's key read at " << i;
            }
            continue;
        }
        EXPECT_EQ(b.be->keys[i], a.be->keys[j]) << i;
        EXPECT_TRUE(b.be->shown[i] == a.be->shown[j]) << "the screen at read " << i;
        ++j;
    }
    EXPECT_EQ(b.g.shots, a.g.shots);
    const core::ShotSettings &sa = a.g.s, &sb = b.g.s;
    EXPECT_EQ(std::tie(sb.x, sb.y, sb.cx, sb.cy, sb.px, sb.fx, sb.sx, sb.sy, sb.sp, sb.ro),
              std::tie(sa.x, sa.y, sa.cx, sa.cy, sa.px, sa.fx, sa.sx, sa.sy, sa.sp, sa.ro));
    EXPECT_EQ(std::tie(sb.macci, sb.scx, sb.scy, sb.lcx, sb.lcy),
              std::tie(sa.macci, sa.scx, sa.scy, sa.lcx, sa.lcy));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.g.b.bx[i], a.g.b.bx[i]) << i;
    // The replay shows the shot at its pace: the clock moved on.
    if (key != plat::key::F(5)) {
        const plat::TimeOfDay ta = a.io.time_of_day(), tb = b.io.time_of_day();
        EXPECT_NE(std::tie(ta.min, ta.sec, ta.hund), std::tie(tb.min, tb.sec, tb.hund));
    }
}

// After the first shot (a Tab), so that F3 has a shot to show again.
const Resume kResumes[] = {
    {"FiguresInAiming", "Right*3", "F5 x", "Left S-Up"},
    {"FiguresInTheGauge", "f Right", "F5 x", "Left Left"},
    {"FiguresInSpin", "s Right S-Up", "F5 x", "Right S-Down"},
    {"FiguresInMasseOuterMoving", "g Right Down", "F5 x", "Right S-Left"},
    {"FiguresInMasseInnerMoving", "g Right S-Right", "F5 x", "S-Right Down"},
    {"ReplayInSpin", "Tab s Left", "F3", "Left Up"},
    {"SlowReplayInMasse", "Tab g Down S-Right", "S-F3", "S-Left Left"},
    {"ReplayInAiming", "Tab Left*2", "F3", "Up*2"},
};

INSTANTIATE_TEST_SUITE_P(Controls, ControlEnteredAgain, ::testing::ValuesIn(kResumes),
                         [](const auto& info) { return std::string(info.param.name); });

// A match won with the first shot: judged, then the blinking "WIN !" until a key.
struct WinAtOnce : core::Rules {
    bool keeps_score() const override { return true; }
    void match_start(core::Match& m) const override { m.win = 0; }
    core::Verdict judge(core::Match& m, std::span<const core::ShotEvent>) const override {
        m.win = 1;
        core::Verdict v;
        v.judged = v.win = true;
        v.shooter = m.order;
        return v;
    }
};

struct AtVerdict : session::RunHooks {
    Where judged;
    void shot_judged(session::Run& g, const core::Verdict&,
                     std::span<const core::ShotEvent>) override {
        judged = g.where;
    }
};

TEST(WhereTheRunIs, JudgedThenTheWinDisplay) {
    core::Program prog;
    prog.name = "test";
    prog.handicap_entry = false;
    prog.opening = {{{-247200, 17600}, {370800, 0}, {-247200, -17600}, {247200, 0}}};
    WinAtOnce rules;
    Spy spy;
    Spy* be = &spy;
    session::Console io(rig::headless("Tab !x@60000 y"), *plat::find_adapter("vga"));
    session::Run g(io, prog, rules);
    watch(g, spy);
    AtVerdict hooks;
    g.hooks = &hooks;
    g.m.num = {300, 300};
    try {
        app::startup(g);
        ASSERT_TRUE(screen::display_setup(g));
        app::turn_loop(g);
    } catch (const plat::Quit&) {
    }
    EXPECT_EQ(hooks.judged.place, Place::judged);
    EXPECT_EQ(hooks.judged.player, 0);
    // x ends the win display; y is read at the new match's aiming cursor.
    ASSERT_EQ(be->seen.size(), 3u);
    EXPECT_EQ(be->seen[1].place, Place::win_display);
    EXPECT_EQ(be->seen[1].player, 0);
    EXPECT_EQ(be->seen[2].place, Place::aiming);
}

}  // namespace
