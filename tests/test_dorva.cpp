// The three-ball rules of dorva: the hooks called in the order a shot calls them,
// and what the end of the shot and the panel update make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shot.h"
#include "core/mapping.h"
#include "programs/dorva/dorva.h"
#include "session/console.h"
#include "tests/support/rules_table.h"

namespace {

using core::i16;
using rules_fixture::ball;
using rules_fixture::corner;
using rules_fixture::cush;
using rules_fixture::Ev;
using rules_fixture::events;
using rules_fixture::kFieldColour;
using rules_fixture::shoot;
using rules_fixture::show;
using rules_fixture::solid;
using Table = rules_fixture::Table<dorva::Rules, dorva::program>;

TEST(DorvaProgram, Constants) {
    const core::Program& p = dorva::program();
    EXPECT_STREQ(p.name, "dorva");
    EXPECT_EQ(p.nballs, 3);
    EXPECT_EQ(p.step_extra_ms, 2);
    EXPECT_EQ(p.num_min, 100);
    EXPECT_EQ(p.num_max, 500);
    EXPECT_EQ(p.sprite_blocks, 10);
    // The shot and panel events of the trace carry the finish flags under this same key, as the
    // trace tests below read them.
    EXPECT_STREQ(p.finish_field, "gara");
    // The red 35200 across the table from player 1's ball, player 2's on the axis.
    EXPECT_EQ(p.opening[0], (std::array<core::i32, 2>{-247200, 17600}));
    EXPECT_EQ(p.opening[1], (std::array<core::i32, 2>{247200, 0}));
    EXPECT_EQ(p.opening[2], (std::array<core::i32, 2>{-247200, -17600}));
}

// The expected counts fit num / 20 * 10 in whole-number division: 119 / 20 is 5, giving 50, while
// 120 gives 6 and so 60. The pairs 100/119 and 120/139 pin both ends of a step, and 100 and 500
// are the limits of the handicap.
TEST(DorvaRules, StartingCountFromTheHandicap) {
    const i16 num[] = {100, 119, 120, 139, 500};
    const i16 want[] = {50, 50, 60, 60, 250};
    for (int k = 0; k < 5; ++k) {
        Table t(num[k], 120);
        EXPECT_EQ(t.g.m.score[0], want[k]) << num[k];
        EXPECT_EQ(t.g.m.score[1], 60);
    }
}

// Every field is first set to a value a played match could leave behind, so a field that
// match_start forgets shows up. The counts come back as 60 because they are worked out again from
// the handicaps of 120.
TEST(DorvaRules, MatchStartClearsTheMatch) {
    Table t(120, 120);
    t.g.m.win = 1;
    t.g.m.order = 1;
    t.g.m.finish = {1, 1};
    t.g.m.score = {-10, 0};
    t.rules.match_start(t.g.m);
    EXPECT_EQ(t.g.m.score, (std::array<i16, 2>{60, 60}));
    EXPECT_EQ(t.g.m.win, 0);
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{0, 0}));
}

struct ShotCase {
    const char* name;
    int order;
    std::vector<Ev> evs;
    i16 score;  // shooter's count after the shot, from 60
    int next;   // player to shoot next
};

// googletest finds this overload by argument lookup, so it has to stay in the namespace of
// ShotCase. A failing case then prints its name instead of the bytes of the struct.
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class DorvaShot : public ::testing::TestWithParam<ShotCase> {};

// Both counts start at 60, so the final count alone tells which verdict is due: 70 is the penalty,
// 60 no point, 50 an ordinary point and 40 a bank shot. Neither player is in the finish phase
// here, so no case can win.
TEST_P(DorvaShot, Judged) {
    const ShotCase& c = GetParam();
    Table t(120, 120);
    t.g.m.order = static_cast<i16>(c.order);
    const core::Verdict v = shoot(t, c.evs);
    EXPECT_EQ(t.g.m.score[c.order], c.score);
    EXPECT_EQ(t.g.m.score[1 - c.order], 60) << "the other player's count never changes";
    EXPECT_EQ(t.g.m.order, c.next);
    EXPECT_EQ(t.g.m.win, 0);
    EXPECT_TRUE(v.judged);
    // Outside the finish phase a point keeps the turn; no point and the penalty both hand it over.
    EXPECT_EQ(v.passes, c.next != c.order);
    EXPECT_EQ(v.point, c.score < 60);
    EXPECT_EQ(v.miss, c.score == 70);
    EXPECT_EQ(v.bank, c.score == 40) << "a bank shot counts 20";
    EXPECT_FALSE(v.foul) << "three-cushion has no foul";
}

// A corner counts as two cushions, so one corner and one cushion reach the three that a point
// needs. What matters is the number at the moment the second object ball is met: with two by then
// the shot has failed, and later cushions and contacts cannot rescue it. Ball 2 is the red; the
// shooter's own ball has his player index, and either order of the two indices in a contact means
// the same.
INSTANTIATE_TEST_SUITE_P(
    Dorva, DorvaShot,
    ::testing::Values(
        ShotCase{"NoBallIsAPenalty", 0, {cush(0), cush(0), corner(0)}, 70, 1},
        ShotCase{"OneObjectBallOnly",
                 0,
                 {ball(0, 2), cush(0), corner(0), ball(0, 2), cush(0), ball(2, 0)},
                 60,
                 1},
        ShotCase{"BothWithTwoCushionsFailsForGood",
                 0,
                 {cush(0), ball(0, 2), cush(0), ball(0, 1), cush(0), ball(0, 2), ball(0, 1)},
                 60,
                 1},
        ShotCase{
            "CornerAndOneCushionScore", 0, {ball(0, 2), corner(0), cush(0), ball(0, 1)}, 50, 0},
        ShotCase{"RedThreeCushionsOtherCueBall",
                 0,
                 {ball(0, 2), cush(0), cush(0), cush(0), ball(0, 1)},
                 50,
                 0},
        ShotCase{
            "BankShotCountsDouble", 0, {cush(0), ball(0, 2), cush(0), cush(0), ball(1, 0)}, 40, 0},
        ShotCase{"RedDrivenIntoTheOtherCueBallCountsInColliOnly",
                 0,
                 {ball(0, 2), cush(0), cush(0), cush(0), ball(2, 1), cush(0), ball(0, 1)},
                 50,
                 0},
        ShotCase{"NotABankShotWhenTheRedMetTheCueBallFirst",
                 0,
                 {cush(0), ball(2, 1), ball(0, 2), cush(0), cush(0), ball(0, 1)},
                 50,
                 0},
        ShotCase{"OtherBallsCushionsDoNotCount",
                 0,
                 {ball(0, 1), cush(1), cush(2), corner(1), cush(0), ball(0, 2)},
                 60,
                 1},
        ShotCase{"OnlyTheRedAndTheOtherCueBallMeet", 0, {ball(2, 1), ball(1, 2)}, 60, 1},
        ShotCase{"PlayerTwoPoint", 1, {ball(1, 0), cush(1), cush(1), cush(1), ball(1, 2)}, 50, 1},
        ShotCase{"PlayerTwoBallZeroIsTheWhite",
                 1,
                 {ball(1, 2), corner(1), corner(1), ball(0, 1)},
                 50,
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// At the second object ball the count of cushions is 1, so the shot is settled as no point. The
// two extra events then separate what freezes, the contacts at 2, from what goes on: 1 cushion
// plus 2 for the corner makes 3.
TEST(DorvaRules, JudgedOnceBothObjectBallsAreTouched) {
    const std::vector<Ev> first = {cush(0), ball(0, 2), ball(0, 1)};
    dorva::ShotCount c = dorva::count_shot(0, 60, events(first));
    EXPECT_EQ(c.end, 1);
    EXPECT_EQ(c.colli, 2);
    EXPECT_EQ(c.ga, 1);
    std::vector<Ev> more = first;
    more.push_back(ball(2, 1));  // no contact counts after the judgement
    more.push_back(corner(0));   // the cushions go on counting
    c = dorva::count_shot(0, 60, events(more));
    EXPECT_EQ(c.colli, 2);
    EXPECT_EQ(c.cushionr, 3);
    // Three cushions in the end still give no point, because only one came before the judgement.
    EXPECT_EQ(c.score, 60);
}

// A count of 10 less 20 is -10, which opens the finish phase. The shot was played before that
// phase began, so it does not win, and as an ordinary scoring shot it keeps the turn.
TEST(DorvaFinish, BankShotFromTenEntersTheFinishPhaseWithTheBeep) {
    Table t(120, 120);
    t.g.m.score[0] = 10;
    const core::Verdict v = shoot(t, {cush(0), ball(0, 1), cush(0), cush(0), ball(0, 2)});
    EXPECT_EQ(t.g.m.score[0], -10);
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{1, 0}));
    EXPECT_EQ(v.finish_entered, (std::array<bool, 2>{true, false}));
    // Emptied so that the comparison below sees only what the panel update does.
    t.rec->log.clear();
    show(t);
    EXPECT_EQ(t.rec->log,
              (std::vector<std::string>{"sound 500", "wait 250", "sound 0", "wait 500"}));
    // The expected panel is drawn apart on an empty screen: both erasers first, then the texts,
    // since a copied eraser would wipe a text already there. Only the strip of the two fields is
    // compared, because the rest of the table is not drawn here.
    plat::Framebuffer want;
    want.init(*plat::find_adapter("vga"));
    want.put_image(160, 448, t.eraser, plat::PutMode::copy);
    want.put_image(420, 448, t.eraser, plat::PutMode::copy);
    want.set_colour(0);
    want.draw_text(170, 452, " GARAC");
    want.draw_text(430, 452, "60");
    for (int y = 448; y < 448 + 17; ++y)
        for (int x = 160; x < 521; ++x)
            ASSERT_EQ(t.io.gfx().at(x, y), want.at(x, y)) << x << "," << y;
    shoot(t, {ball(0, 2)});
    t.rec->log.clear();
    show(t);
    EXPECT_TRUE(t.rec->log.empty()) << "the beep comes once per match";
}

// The penalty lifts the count from 0 to 10, above the threshold, yet the flag stays set: once
// entered, the finish phase is not left.
TEST(DorvaFinish, NoBallInTheFinishPhaseIsStillAPenalty) {
    Table t(120, 120);
    t.g.m.score[0] = 0;
    t.g.m.finish[0] = 1;
    EXPECT_TRUE(shoot(t, {}).miss);
    EXPECT_EQ(t.g.m.score[0], 10);
    EXPECT_EQ(t.g.m.order, 1);
    EXPECT_EQ(t.g.m.finish[0], 1);
}

// In the finish phase the count still goes down, from -10 to -20, but an ordinary point neither
// wins nor keeps the turn. Only a bank shot ends the match.
TEST(DorvaFinish, OrdinaryPointPassesTheTurn) {
    Table t(120, 120);
    t.g.m.score[0] = -10;
    t.g.m.finish[0] = 1;
    const core::Verdict v = shoot(t, {ball(0, 2), cush(0), cush(0), cush(0), ball(0, 1)});
    EXPECT_TRUE(v.point && v.passes && !v.win);
    EXPECT_EQ(t.g.m.score[0], -20);
    EXPECT_EQ(t.g.m.order, 1);
    EXPECT_EQ(t.g.m.win, 0);
}

// A count of exactly 0 is enough to enter. Both players are tested after the shot, not just the
// shooter, hence two beeps from one display.
TEST(DorvaFinish, BothPlayersEnterTheFinishPhaseAtOneDisplay) {
    Table t(120, 120);
    t.g.m.score = {10, -10};
    // Player 1's point takes him to 0; player 2 stood at -10 outside his finish phase.
    const core::Verdict v = shoot(t, {ball(0, 2), cush(0), cush(0), cush(0), ball(0, 1)});
    EXPECT_EQ(v.finish_entered, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{1, 1}));
    t.rec->log.clear();
    show(t);
    EXPECT_EQ(std::count(t.rec->log.begin(), t.rec->log.end(), "sound 500"), 2);
}

TEST(DorvaFinish, BankShotWinsWithTheTonesBeforeTheFieldIsInverted) {
    Table t(120, 120);
    t.g.m.order = 1;
    t.g.m.score[1] = 0;
    t.g.m.finish[1] = 1;
    t.rec->keys = {{0x1C0D, 0}};
    t.rec->quiet_polls = 1;
    // The probe sits one pixel inside the winner's field. Its colour is sampled at each tone,
    // which shows whether the field was inverted before the tones had ended.
    t.rec->probe_x = core::score_field_x(t.g.geo, 1) + 1;
    t.rec->probe_y = core::score_field_y(t.g.geo) + 1;
    // Cleared before the shot, not after it as in the tests above, so the log covers the judging
    // and the display together.
    t.rec->log.clear();
    EXPECT_TRUE(shoot(t, {cush(1), ball(1, 2), cush(1), cush(1), ball(1, 0)}).win);
    EXPECT_EQ(t.g.m.win, 1);
    EXPECT_EQ(t.g.m.order, 1);
    EXPECT_EQ(t.g.m.score[1], -20);
    show(t);
    EXPECT_TRUE(t.rec->keys.empty()) << "the key is read and dropped";
    ASSERT_EQ(t.rec->probe_at_tone.size(), 21u);
    for (int v : t.rec->probe_at_tone) EXPECT_EQ(v, kFieldColour) << "inverted too early";
    // While "WIN !" blinks, only the winner's field is inverted.
    ASSERT_EQ(t.rec->seen.size(), 1u);
    // The captured screen is one flat array of rows 640 pixels wide, so a pixel lies at y * 640 +
    // x.
    const auto at_key = [&](int p) {
        return t.rec->seen[0][static_cast<std::size_t>(core::score_field_y(t.g.geo) + 1) * 640 +
                              core::score_field_x(t.g.geo, p) + 1];
    };
    EXPECT_EQ(at_key(1), 15 - kFieldColour);
    EXPECT_EQ(at_key(0), kFieldColour);
    std::vector<std::string> want;
    // Both ends are included: 21 tones, from 50 Hz at i = 0 to 2050 Hz at i = 20.
    for (int i = 0; i <= 20; ++i) {
        want.push_back("sound " + std::to_string(100 * i + 50));
        want.push_back("wait 50");
    }
    want.insert(want.end(), {"sound 0", "wait 400", "wait 500", "key"});
    EXPECT_EQ(t.rec->log, want);
    EXPECT_EQ(t.io.gfx().colour(), 0);
}

// One shot has to leave three lines in this order: the state before it, the judgement and the
// panel. The handicap 139 is traced as given while the count made from it is 60. Touching the red
// alone scores nothing, so the turn passes to player 2.
TEST(DorvaTrace, ShotJudgedAndPanelFields) {
    const std::string path = ::testing::TempDir() + "dorva_trace.jsonl";
    Table t(120, 139);
    ASSERT_TRUE(t.io.trace.open(path));
    app::RunObserver(t.g).shot_start(t.g);
    shoot(t, {ball(0, 2)});
    show(t);
    // Closed before the file is read back, so that all lines have been written out.
    ASSERT_TRUE(t.io.trace.close());
    std::ifstream in(path);
    std::vector<nlohmann::json> evs;
    for (std::string line; std::getline(in, line);) evs.push_back(nlohmann::json::parse(line));
    std::remove(path.c_str());
    ASSERT_EQ(evs.size(), 3u);
    const auto& shot = evs[0];
    EXPECT_EQ(shot["ev"], "shot");
    EXPECT_EQ(shot["balls"].size(), 3u);
    EXPECT_EQ(shot["order"], 0);
    EXPECT_EQ(shot["num"], (nlohmann::json{120, 139}));
    EXPECT_EQ(shot["score"], (nlohmann::json{60, 60}));
    EXPECT_EQ(shot["gara"], (nlohmann::json{0, 0}));
    EXPECT_EQ(evs[1],
              nlohmann::json::parse(R"({"ev":"judged","score":[60,60],"order":1,"win":0})"));
    EXPECT_EQ(evs[2], nlohmann::json::parse(
                          R"({"ev":"panel","score":[60,60],"gara":[0,0],"text":["60","60"]})"));
}

// --- A whole match through the built program, judged again from the trace ---

using rules_fixture::run_headless;

// The change of the shooter's count from the shot's contacts and cushions: the
// contact at which his ball has met both object balls, the cushions before it, and
// whether the very first contact of the shot was his ball's, after a cushion.
int judge(const std::vector<nlohmann::json>& evs, int o) {
    // This works from the trace alone and shares no code with the rules under test, so an error
    // there is not repeated here.
    int cushions = 0, contacts = 0;
    bool red = false, white = false, bank = false;
    for (const auto& e : evs) {
        if (e["ev"] == "cushion" && e["ball"] == o) {
            cushions += e["corner"].get<bool>() ? 2 : 1;
        } else if (e["ev"] == "contact") {
            const int i = e["i"], j = e["j"];
            ++contacts;
            // Contacts between the other two balls are skipped only after being counted. A red
            // that meets the other cue ball first therefore uses up the first contact, and the
            // shot can no longer be a bank shot.
            if (i != o && j != o) continue;
            if (contacts == 1 && cushions > 0) bank = true;
            (i == 2 || j == 2 ? red : white) = true;
            // Returning at the second object ball leaves out everything later, as the rules do.
            if (red && white) return cushions >= 3 ? (bank ? -20 : -10) : 0;
        }
    }
    // The penalty needs a shot without any contact; meeting one object ball gives 0.
    return contacts == 0 ? 10 : 0;
}

TEST(DorvaMatch, WholeMatchToAWinJudgedAgainFromTheTrace) {
    // Handicaps of 100: counts of 50 run down by points, then a bank shot to finish.
    // The keys come from tests/scripts/find_match_keys.py (rerun it when the ball
    // physics changes).
    const auto evs = run_headless(
        "dorva",
        R"("100" Enter "100" Enter Right*10 S-Right*6 Down*1 S-Down*6 f Right*16 Tab Left*15 S-Left*7 Up*4 S-Up*4 Tab Left*11 S-Left*1 Down*14 S-Down*9 Tab Right*35 S-Right*11 Up*18 S-Up*6 Tab Left*6 S-Left*10 Down*12 S-Down*3 Tab Right*2 S-Right*5 Up*4 S-Up*8 Tab !Space@60000 Esc)");
    // The expected state of the match, carried from shot to shot and compared with each event. A
    // handicap of 100 starts at 50.
    std::array<int, 2> score{50, 50}, gara{0, 0};
    int order = 0, shots = 0, wins = 0, banks = 0;
    for (std::size_t k = 0; k < evs.size(); ++k) {
        if (evs[k]["ev"] != "shot") continue;
        ++shots;
        EXPECT_EQ(evs[k]["order"], order);
        EXPECT_EQ(evs[k]["score"], (nlohmann::json{score[0], score[1]}));
        EXPECT_EQ(evs[k]["gara"], (nlohmann::json{gara[0], gara[1]}));
        EXPECT_EQ(evs[k]["balls"].size(), 3u);
        std::vector<nlohmann::json> shot;
        std::size_t m = k + 1;
        // Collects what happened between the start of the shot and its judgement. The check after
        // the loop stops the test if the trace ends first, before evs[m] is read.
        for (; m < evs.size() && evs[m]["ev"] != "judged"; ++m) shot.push_back(evs[m]);
        ASSERT_LT(m, evs.size());
        // The shooter is kept apart because order may change below while his count and flag are
        // still needed.
        const int o = order;
        const int delta = judge(shot, o);
        banks += delta == -20;
        score[o] += delta;
        bool win = false;
        // The flag is the one from before this shot's panel update, so the shot that opens the
        // finish phase cannot also win. With the flag set, -20 wins and -10 passes the turn;
        // without it, either keeps the turn.
        if (delta >= 0)
            order = 1 - o;
        else if (gara[o] == 1)
            delta == -20 ? (void)(win = true) : (void)(order = 1 - o);
        const auto& j = evs[m];
        EXPECT_EQ(j["score"], (nlohmann::json{score[0], score[1]})) << "shot " << shots;
        EXPECT_EQ(j["order"], order) << "shot " << shots;
        EXPECT_EQ(j["win"], win ? 1 : 0) << "shot " << shots;
        if (win) {  // the 21 rising tones come first
            std::vector<int> hz;
            for (const auto& e : shot)
                if (e["ev"] == "tone" && e["ms"] == 50) hz.push_back(e["hz"]);
            ASSERT_GE(hz.size(), 21u);
            // Counted from the end of the list, so other 50 ms tones earlier in the shot do not
            // disturb the comparison.
            for (int t = 0; t < 21; ++t) EXPECT_EQ(hz[hz.size() - 21 + t], 100 * t + 50);
        }
        wins += win;
        std::size_t n = m + 1;
        std::vector<nlohmann::json> beeps;
        for (; n < evs.size() && evs[n]["ev"] != "panel"; ++n)
            if (evs[n]["ev"] == "tone") beeps.push_back(evs[n]);
        ASSERT_LT(n, evs.size());
        nlohmann::json text = nlohmann::json::array();
        std::vector<nlohmann::json> want_beeps;
        // Player 1 is handled before player 2, which fixes the order of the beeps when both enter
        // at once. The flag is set before the text is chosen, so the word replaces the number in
        // the same update.
        for (int q = 0; q < 2; ++q) {
            if (score[q] <= 0 && gara[q] == 0) {
                gara[q] = 1;
                want_beeps.push_back({{"ev", "tone"}, {"hz", 500}, {"ms", 250}});
            }
            text.push_back(gara[q] == 1 ? " GARAC" : std::to_string(score[q]));
        }
        EXPECT_EQ(beeps, want_beeps) << "shot " << shots;
        EXPECT_EQ(evs[n]["gara"], (nlohmann::json{gara[0], gara[1]}));
        EXPECT_EQ(evs[n]["text"], text);
        if (win) break;
    }
    EXPECT_EQ(wins, 1) << "the match is played to a win";
    EXPECT_GE(banks, 1);
    // A shot takes off 20 at most, so 50 needs three shots to reach 0 or less (50, 30, 10, -10),
    // and the winning bank shot can only come after that.
    EXPECT_GE(shots, 4);
    EXPECT_EQ(evs.back()["ev"], "end");
}

}  // namespace
