// The turn loop: each command code starts its control or action, R starts a new match
// or the ball setting, a won match starts a new one, Esc ends the loop in text mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/turnloop.h"
#include "screen/display.h"
#include "session/keyscript.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace {

// Rules that count their calls and keep a match, so that the match start writes
// both score fields.
struct CountingRules : core::Rules {
    mutable int starts = 0, judged = 0;
    bool win_after_shot = false;
    bool keeps_score() const override { return true; }
    void match_start(core::Match& m) const override {
        ++starts;
        m.win = 0;
        m.order = 0;
    }
    core::Verdict judge(core::Match& m, std::span<const core::ShotEvent>) const override {
        ++judged;
        if (win_after_shot) m.win = 1;
        return {};
    }
};

// Counts the ball settings the turn loop ran.
struct CountingHooks : session::RunHooks {
    int settings = 0;
    void balls_set(session::Run&) override { ++settings; }
};

struct Harness {
    explicit Harness(const std::string& script,
                     core::ResetKind reset = core::ResetKind::new_match) {
        io = std::make_unique<session::Console>(rig::headless(script), *plat::find_adapter("vga"));
        prog.name = "test";
        prog.masse_gate = false;
        prog.reset = reset;
        prog.opening = {{{-247200, 17600}, {370800, 0}, {-247200, -17600}, {247200, 0}}};
        g = std::make_unique<session::Run>(*io, prog, rules);
        g->hooks = &hooks;
        g->m.num = {300, 300};
        EXPECT_TRUE(screen::display_setup(*g));
    }
    int at(int x, int y) { return io->gfx().get_pixel(x, y); }
    std::unique_ptr<session::Console> io;
    core::Program prog;
    CountingRules rules;
    CountingHooks hooks;
    std::unique_ptr<session::Run> g;
};

// Ball centres of the opening above on 640 x 480.
constexpr int kCentres[4][2] = {{160, 292}, {539, 280}, {160, 268}, {463, 280}};

TEST(TurnLoop, EscFromTheFirstControlEndsInTextMode) {
    Harness h("Esc");
    app::turn_loop(*h.g);
    EXPECT_FALSE(h.io->graphics());
    EXPECT_EQ(h.rules.starts, 1);
    EXPECT_EQ(h.rules.judged, 0);
    // The match start drew the balls where the opening puts them.
    EXPECT_EQ(h.g->b.scrx[3], 463);
    EXPECT_EQ(h.g->b.scry[3], 280);
}

// Each control is reached by its key and left by Esc; what it stores shows it ran.
TEST(TurnLoop, EveryControlIsReachedAndEscLeavesFromIt) {
    {
        Harness h("f Esc");  // leaving the gauge sets the force from its level
        app::turn_loop(*h.g);
        EXPECT_EQ(h.g->s.fx, (150 + 10) * 80);
        EXPECT_FALSE(h.io->graphics());
    }
    {
        Harness h("g Esc");  // the massé control sets a massé
        app::turn_loop(*h.g);
        EXPECT_EQ(h.g->s.macci, 1);
        EXPECT_FALSE(h.io->graphics());
    }
    {
        Harness h("g s Esc");  // the spin selector clears it again
        app::turn_loop(*h.g);
        EXPECT_EQ(h.g->s.macci, 0);
        EXPECT_FALSE(h.io->graphics());
    }
}

TEST(TurnLoop, ClearMatchErasesBallsAndInvertsScoreFields) {
    Harness h("");
    session::Run& g = *h.g;
    app::match_start(g);
    for (const auto& c : kCentres) EXPECT_NE(h.at(c[0], c[1]), 2);
    const int field0 = h.at(160 + 50, 448 + 1);
    app::clear_match(g);
    for (const auto& c : kCentres) EXPECT_EQ(h.at(c[0], c[1]), 2) << c[0] << "," << c[1];
    EXPECT_EQ(h.at(160 + 50, 448 + 1), 15 - field0);
    EXPECT_EQ(h.at(420 + 50, 448 + 1), 15 - field0);
}

TEST(TurnLoop, ResetStartsANewMatchWithTheBallsBackInPlace) {
    Harness h("r Esc");
    app::turn_loop(*h.g);
    EXPECT_EQ(h.rules.starts, 2);
    EXPECT_EQ(h.hooks.settings, 0);
    // Erased and drawn again: one image on the cloth, not two (which would be green).
    for (const auto& c : kCentres) EXPECT_NE(h.at(c[0], c[1]), 2) << c[0] << "," << c[1];
}

TEST(TurnLoop, ResetOfThePracticeTableIsTheBallSetting) {
    Harness h("r Esc", core::ResetKind::ball_setting);
    app::turn_loop(*h.g);
    EXPECT_EQ(h.hooks.settings, 1);
    EXPECT_EQ(h.rules.starts, 1);
    EXPECT_EQ(h.g->where.place, core::Place::ball_setting) << "Esc was read there";
    EXPECT_FALSE(h.io->graphics());
}

TEST(TurnLoop, CodeFromTheBallSettingIsFollowed) {
    {
        Harness h("r Space Esc", core::ResetKind::ball_setting);  // Esc in the setting mode
        app::turn_loop(*h.g);
        EXPECT_EQ(h.hooks.settings, 1);
        EXPECT_EQ(h.g->where.setting_ball, 1) << "the space bar went on to ball 1";
        EXPECT_FALSE(h.io->graphics());
    }
    {
        Harness h("r f Esc", core::ResetKind::ball_setting);  // on to the force gauge
        app::turn_loop(*h.g);
        EXPECT_EQ(h.hooks.settings, 1);
        EXPECT_EQ(h.g->where.place, core::Place::force);
        EXPECT_EQ(h.g->s.fx, 12800);
    }
    {
        Harness h("r d Esc", core::ResetKind::ball_setting);  // back to aiming
        app::turn_loop(*h.g);
        EXPECT_EQ(h.hooks.settings, 1);
        EXPECT_EQ(h.g->where.place, core::Place::aiming);
        EXPECT_FALSE(h.io->graphics());
    }
}

TEST(TurnLoop, ShotThenJudgingThenAimingAgain) {
    Harness h("Tab Esc");
    app::turn_loop(*h.g);
    EXPECT_EQ(h.rules.judged, 1);
    EXPECT_EQ(h.rules.starts, 1);
    EXPECT_EQ(h.g->shots, 1);
    EXPECT_FALSE(h.io->graphics());
}

TEST(TurnLoop, WonMatchStartsANewOne) {
    Harness h("Tab Esc");
    h.rules.win_after_shot = true;
    app::turn_loop(*h.g);
    EXPECT_EQ(h.rules.judged, 1);
    EXPECT_EQ(h.rules.starts, 2);
    EXPECT_EQ(h.g->m.win, 0);
}

}  // namespace
