// The four-ball rules of qorin3: the hooks called in the order a shot calls them,
// and what the end of the shot and the score display make of it.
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
#include "programs/qorin3/qorin3.h"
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
using Table = rules_fixture::Table<qorin3::Rules, qorin3::program>;

TEST(Qorin3Program, ConstantsAndOpeningChain) {
    const core::Program& p = qorin3::program();
    EXPECT_STREQ(p.name, "qorin3");
    EXPECT_EQ(p.nballs, 4);
    EXPECT_EQ(p.num_min, 30);
    EXPECT_EQ(p.num_max, 500);
    EXPECT_EQ(p.sprite_blocks, 10);
    EXPECT_FALSE(p.practice);
    EXPECT_TRUE(p.masse_gate);
    EXPECT_EQ(p.reset, core::ResetKind::new_match);
    // On a 640 x 480 screen the balls are centred at (160, 292), (539, 280),
    // (160, 268) and (463, 280).
    const core::Geometry geo = rig::vga_geometry();
    const int want[4][2] = {{160, 292}, {539, 280}, {160, 268}, {463, 280}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(core::screen_x(geo, p.opening[i][0]), want[i][0]) << i;
        EXPECT_EQ(core::screen_y(geo, p.opening[i][1]), want[i][1]) << i;
    }
}

// The match fields are first filled with nonzero values, so the checks show that match_start
// overwrites them and does not just find them at zero. The scores begin at the handicaps and count
// down from there.
TEST(Qorin3Rules, MatchStartPutsTheHandicapsUp) {
    Table t(120, 30);
    t.g.m.win = 1;
    t.g.m.order = 1;
    t.g.m.finish = {1, 1};
    t.rules.match_start(t.g.m);
    EXPECT_EQ(t.g.m.score, (std::array<i16, 2>{120, 30}));
    EXPECT_EQ(t.g.m.win, 0);
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{0, 0}));
}

// One shot judged from a start of 120 for both players. The score after it tells the outcome: 110
// is a point, 130 a foul or a miss, and 120 a shot that touched one red and no more.
struct ShotCase {
    const char* name;
    int order;
    std::vector<Ev> evs;
    i16 score;    // shooter's score after the shot, from 120
    int next;     // player to shoot next
    // Fixed at the value reached when the second red is touched; it is 0 in the cases below that
    // bring no point.
    i16 counted;  // cushions counted at the point
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class Qorin3Shot : public ::testing::TestWithParam<ShotCase> {};

// Plays the listed events as a whole shot and checks the match state, the returned verdict, and
// count_shot called directly on the same events. The flags expected of the verdict are derived
// from the case: a point from a score of 110, a passed turn from next differing from order.
TEST_P(Qorin3Shot, Judged) {
    const ShotCase& c = GetParam();
    Table t(120, 120);
    t.g.m.order = static_cast<i16>(c.order);
    const core::Verdict v = shoot(t, c.evs);
    EXPECT_EQ(t.g.m.score[c.order], c.score);
    EXPECT_EQ(t.g.m.score[1 - c.order], 120) << "the other player's score never changes";
    EXPECT_EQ(t.g.m.order, c.next);
    EXPECT_EQ(qorin3::count_shot(c.order, 120, events(c.evs)).cushion[c.order], c.counted);
    EXPECT_EQ(t.g.m.win, 0);
    EXPECT_TRUE(v.judged);
    EXPECT_EQ(v.shooter, c.order);
    EXPECT_EQ(v.passes, c.next != c.order);
    EXPECT_EQ(v.point, c.score == 110);
    EXPECT_EQ(v.foul || v.miss, c.score == 130);
    EXPECT_FALSE(v.win);
}

// In RedRedAgainOtherRed the cushions run 1, then 2, the repeated red adds nothing, the corner
// adds two to make 4, and the second red fixes the count there, so the last cushion is left out.
// In BothRedsThenOtherCueBall the foul outweighs the point and the score still rises by 10. For
// player two the cue ball is 1, ball 0 is the foul ball, and 2 and 3 stay the reds.
INSTANTIATE_TEST_SUITE_P(
    Qorin3, Qorin3Shot,
    ::testing::Values(
        ShotCase{"RedRedAgainOtherRed",
                 0,
                 {cush(0), ball(0, 2), cush(0), ball(0, 2), corner(0), ball(0, 3), cush(0)},
                 110,
                 0,
                 4},
        ShotCase{"RedThenOtherCueBallThenRed", 0, {ball(0, 3), ball(0, 1), ball(0, 2)}, 130, 1, 0},
        ShotCase{"BothRedsThenOtherCueBall", 0, {ball(0, 2), ball(0, 3), ball(1, 0)}, 130, 1, 0},
        ShotCase{"OnlyTheOtherCueBall", 0, {cush(0), ball(0, 1)}, 130, 1, 0},
        ShotCase{"Nothing", 0, {cush(0), cush(0)}, 130, 1, 0},
        ShotCase{"OneRedOnly", 0, {ball(0, 2), cush(0), ball(0, 2)}, 120, 1, 0},
        ShotCase{"RedsMeetEachOtherAndTheOtherCueBall",
                 0,
                 {ball(0, 2), ball(2, 3), ball(3, 1), ball(2, 1)},
                 120,
                 1,
                 0},
        ShotCase{"NoContactOfTheCueBallIsAMiss", 0, {ball(2, 3), ball(1, 2)}, 130, 1, 0},
        ShotCase{"RedsRunIntoTheCueBall", 0, {ball(2, 0), cush(1), ball(3, 0)}, 110, 0, 0},
        ShotCase{"OtherBallsCushionsDoNotCount",
                 0,
                 {cush(1), cush(2), corner(3), ball(0, 2), ball(0, 3)},
                 110,
                 0,
                 0},
        ShotCase{"PlayerTwoPoint", 1, {ball(1, 3), cush(1), ball(1, 2)}, 110, 1, 1},
        ShotCase{"PlayerTwoFoul", 1, {ball(1, 0)}, 130, 0, 0},
        ShotCase{"PlayerTwoCueBallsAreNotReds", 1, {ball(1, 2), ball(0, 3)}, 120, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Qorin3Rules, FoulAndMissAreToldApart) {
    Table t(120, 120);
    EXPECT_TRUE(shoot(t, {ball(0, 1)}).foul);
    EXPECT_FALSE(t.last.miss);
    // The foul passed the turn to player two, so it is handed back; otherwise the cushion of ball
    // 0 would not belong to the shooter's ball.
    t.g.m.order = 0;
    EXPECT_TRUE(shoot(t, {cush(0)}).miss);
    EXPECT_FALSE(t.last.foul);
}

// A point takes 10 off, so 10 becomes 0, the player enters the finish phase and shoots again. The
// verdict of that one shot marks the entry, and the display that follows turns it into one beep
// and swaps the number for the label.
TEST(Qorin3Finish, ReachingZeroKeepsTheTurnThenBeepsAndShowsTheLabel) {
    Table t(10, 120);
    const core::Verdict v = shoot(t, {ball(0, 2), ball(0, 3)});
    EXPECT_EQ(t.g.m.score[0], 0);
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{1, 0}));
    EXPECT_EQ(v.finish_entered, (std::array<bool, 2>{true, false}));
    t.rec->log.clear();
    show(t);
    EXPECT_EQ(t.rec->log,
              (std::vector<std::string>{"sound 500", "wait 250", "sound 0", "wait 500"}));
    // The fields as drawn apart: the eraser and the texts in black.
    plat::Framebuffer want;
    want.init(*plat::find_adapter("vga"));
    want.put_image(160, 448, t.eraser, plat::PutMode::copy);
    want.put_image(420, 448, t.eraser, plat::PutMode::copy);
    want.set_colour(0);
    want.draw_text(170, 452, "3 CUSHION");
    want.draw_text(430, 452, "120");
    // Compares x 160 to 520 and y 448 to 464, which takes in both fields and the strip between
    // them, so stray drawing there is caught too.
    for (int y = 448; y < 448 + 17; ++y)
        for (int x = 160; x < 521; ++x)
            ASSERT_EQ(t.io.gfx().at(x, y), want.at(x, y)) << x << "," << y;
    // Only once: the next shot's display is silent.
    EXPECT_EQ(shoot(t, {ball(0, 2)}).finish_entered, (std::array<bool, 2>{false, false}));
    t.rec->log.clear();
    show(t);
    EXPECT_TRUE(t.rec->log.empty());
}

// The finish phase is set by hand with the score at 0. One cushion, a second and a corner worth
// two make 4 before the second red, at least the three needed, so the point wins and the turn
// stays. Judging just records the win; the display inverts the field, plays the tones and blinks
// until a key comes.
TEST(Qorin3Finish, PointAfterTwoCushionsAndACornerWins) {
    Table t(10, 120);
    t.g.m.finish[0] = 1;
    t.g.m.score[0] = 0;
    t.rec->keys = {{0x3920, 0}};
    t.rec->quiet_polls = 2;  // the text blinks twice before the key is seen
    // The probe is one pixel inside the corner of player one's field, and its colour is noted at
    // each tone. A field inverted only after the tones would leave the plain colour in that list.
    t.rec->probe_x = core::score_field_x(t.g.geo, 0) + 1;
    t.rec->probe_y = core::score_field_y(t.g.geo) + 1;
    ASSERT_EQ(t.field_pixel(0), kFieldColour);
    t.rec->log.clear();
    const core::Verdict v = shoot(t, {cush(0), ball(0, 2), cush(0), corner(0), ball(0, 3)});
    EXPECT_TRUE(v.win);
    EXPECT_TRUE(v.point);
    EXPECT_EQ(t.g.m.win, 1);
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.score[0], -10);
    EXPECT_TRUE(t.rec->log.empty()) << "judging shows nothing";
    show(t);
    EXPECT_TRUE(t.rec->keys.empty()) << "the key is read and dropped";
    // The field is inverted before the first of the 26 rising tones.
    ASSERT_EQ(t.rec->probe_at_tone.size(), 26u);
    for (int v : t.rec->probe_at_tone) EXPECT_EQ(v, 15 - kFieldColour);
    std::vector<std::string> want;
    // The tones rise by 100 Hz from 50 to 2550, each held for 50 ms, and the sound is turned off
    // once after the last.
    for (int k = 0; k <= 25; ++k) {
        want.push_back("sound " + std::to_string(100 * k + 50));
        want.push_back("wait 50");
    }
    want.push_back("sound 0");
    for (int blink = 0; blink < 2; ++blink) {
        want.push_back("wait 400");
        want.push_back("wait 500");
    }
    want.push_back("key");
    EXPECT_EQ(t.rec->log, want);
    EXPECT_EQ(t.io.gfx().colour(), 0) << "the drawing colour is left black";
}

// The cushion of ball 2 is not the shooter's, so the count is 2 when the second red is touched,
// and the two cushions after it come too late. Two is short of three, so the turn passes although
// the point is still taken off the score.
TEST(Qorin3Finish, PointAfterTwoPlainCushionsPassesAtMinusTen) {
    Table t(10, 120);
    t.g.m.finish[0] = 1;
    t.g.m.score[0] = 0;
    shoot(t, {cush(0), cush(2), ball(0, 2), cush(0), ball(0, 3), cush(0), cush(0)});
    EXPECT_EQ(t.g.m.win, 0);
    EXPECT_EQ(t.g.m.order, 1);
    EXPECT_EQ(t.g.m.score[0], -10);
    EXPECT_EQ(t.g.m.finish[0], 1);
}

TEST(Qorin3Finish, BothPlayersInTheFinishPhase) {
    Table t(10, 10);
    t.rec->log.clear();
    shoot(t, {ball(0, 2), ball(0, 3)});  // player 1 down to 0, shoots again
    show(t);
    shoot(t, {ball(0, 2)});  // one red only: the turn passes
    show(t);
    shoot(t, {ball(1, 3), ball(1, 2)});  // player 2 down to 0
    show(t);
    EXPECT_EQ(t.g.m.score, (std::array<i16, 2>{0, 0}));
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{1, 1}));
    EXPECT_EQ(std::count(t.rec->log.begin(), t.rec->log.end(), "sound 500"), 2);
    // Both go on in the finish phase: a miss of player 2 passes the turn at +10.
    EXPECT_EQ(t.g.m.order, 1);
    // No events at all is a miss: 0 becomes 10 and the turn goes back. The finish flag stays set
    // although the score is above 0 again, so a miss does not undo the phase.
    shoot(t, {});
    EXPECT_EQ(t.g.m.score, (std::array<i16, 2>{0, 10}));
    EXPECT_EQ(t.g.m.order, 0);
    EXPECT_EQ(t.g.m.finish, (std::array<i16, 2>{1, 1}));
}

// A handicap that is not a multiple of 10 steps over 0: the first score at or below
// 0 enters the finish phase, so that player can still win.
TEST(Qorin3Finish, HandicapOf35EntersTheFinishPhaseBelowZero) {
    // 35 goes to 25, 15 and 5 in the loop, and the fourth point makes it -5 without passing
    // through 0, so a test for exactly 0 would miss the entry.
    Table t(35, 120);
    for (int k = 0; k < 3; ++k) {
        shoot(t, {ball(0, 2), ball(0, 3)});
        EXPECT_EQ(t.g.m.finish[0], 0) << "still counting down at " << t.g.m.score[0];
    }
    EXPECT_EQ(t.g.m.score[0], 5);
    shoot(t, {ball(0, 2), ball(0, 3)});
    EXPECT_EQ(t.g.m.score[0], -5);
    EXPECT_EQ(t.g.m.finish[0], 1);
    t.rec->log.clear();
    show(t);
    EXPECT_EQ(t.rec->log,
              (std::vector<std::string>{"sound 500", "wait 250", "sound 0", "wait 500"}));
    // And the finish point wins.
    EXPECT_TRUE(shoot(t, {cush(0), cush(0), cush(0), ball(0, 2), ball(0, 3)}).win);
    EXPECT_EQ(t.g.m.win, 1);
}

TEST(Qorin3Trace, ShotJudgedAndPanelFields) {
    const std::string path = ::testing::TempDir() + "qorin3_trace.jsonl";
    Table t(10, 120);
    ASSERT_TRUE(t.io.trace.open(path));
    app::RunObserver(t.g).shot_start(t.g);
    shoot(t, {ball(0, 2), ball(0, 3)});
    show(t);
    ASSERT_TRUE(t.io.trace.close());
    std::ifstream in(path);
    std::vector<nlohmann::json> evs;
    for (std::string line; std::getline(in, line);) evs.push_back(nlohmann::json::parse(line));
    std::remove(path.c_str());
    ASSERT_EQ(evs.size(), 4u);  // the tone of the finish phase between the last two
    const auto& shot = evs[0];
    EXPECT_EQ(shot["ev"], "shot");
    EXPECT_EQ(shot["order"], 0);
    EXPECT_EQ(shot["num"], (nlohmann::json{10, 120}));
    EXPECT_EQ(shot["score"], (nlohmann::json{10, 120}));
    // In the trace cush holds each player's finish flag and not a count of cushions: it is 0 here
    // and 1 for player one in the panel event, after the score reached 0.
    EXPECT_EQ(shot["cush"], (nlohmann::json{0, 0}));
    EXPECT_EQ(evs[1],
              nlohmann::json::parse(R"({"ev":"judged","score":[0,120],"order":0,"win":0})"));
    EXPECT_EQ(evs[2], nlohmann::json::parse(R"({"ev":"tone","hz":500,"ms":250})"));
    EXPECT_EQ(evs[3],
              nlohmann::json::parse(
                  R"({"ev":"panel","score":[0,120],"cush":[1,0],"text":["3 CUSHION","120"]})"));
}

// --- Whole matches through the built program, judged again from the trace ---

using rules_fixture::run_headless;

// What one shot should give, worked out from its contacts and cushions: the index
// of the foul, of the second red, and the cushions of the cue ball before that.
struct Verdict {
    // Negative for a point, 0 for a single red, positive for a foul or a miss; the match test
    // decides the turn by this sign.
    int delta = 0;      // change of the shooter's score
    int cushions = -1;  // cushions before the point, -1 without a point
};

// Judges a shot anew from the trace alone, without calling the rules, so an error there is not
// repeated here. p is both the player's index and the number of that player's cue ball, which
// makes 1 - p the other cue ball.
Verdict judge(const std::vector<nlohmann::json>& evs, int p) {
    std::vector<int> reds;  // reds touched by the cue ball, in order
    int cushions = 0, at_point = -1;
    bool foul = false, touched_red = false;
    for (const auto& e : evs) {
        if (e["ev"] == "cushion" && e["ball"] == p) {
            cushions += e["corner"].get<bool>() ? 2 : 1;
        } else if (e["ev"] == "contact") {
            const int i = e["i"], j = e["j"];
            if (i != p && j != p) continue;
            const int other = i == p ? j : i;
            if (other == 1 - p) {
                foul = true;
                break;  // nothing counts after the other cue ball
            }
            touched_red = true;
            // A red already in the list is not added, so touching 2, 2 and 3 reaches a size of two
            // at the third contact.
            if (std::find(reds.begin(), reds.end(), other) == reds.end()) reds.push_back(other);
            // at_point is set once: the size stays at two for later contacts, which would
            // otherwise replace the count with a higher one.
            if (reds.size() == 2 && at_point < 0) at_point = cushions;
        }
    }
    Verdict v;
    v.cushions = at_point;
    if (at_point >= 0) v.delta -= 10;
    // A foul ends at +10 either way: alone it adds 10, and after a point it adds 20 on top of the
    // -10.
    if (foul) v.delta += at_point >= 0 ? 20 : 10;
    if (!foul && at_point < 0 && !touched_red) v.delta = 10;
    return v;
}

// Follows the match with its own scores, turn and finish flags, and compares them with the trace
// at the shot, judged and panel events. A wrong value thus shows at the shot where it first
// appears.
TEST(Qorin3Match, WholeMatchToAWinJudgedAgainFromTheTrace) {
    // Handicaps of 30: three points, then the finish point after three cushions.
    // The keys come from tests/scripts/find_match_keys.py (rerun it when the ball
    // physics changes).
    const auto evs = run_headless(
        "qorin3",
        R"("30" Enter "30" Enter Left*14 S-Left*6 Down*1 S-Down*6 f Right*16 Tab Left*4 S-Left*11 Down*2 S-Down*2 Tab Right*32 S-Right*7 Up*4 S-Up*3 Tab Right*6 S-Right*7 Up*2 Tab !Space@60000 Esc)");
    std::array<int, 2> score{30, 30}, cush{0, 0};
    int order = 0, shots = 0, wins = 0;
    for (std::size_t k = 0; k < evs.size(); ++k) {
        if (evs[k]["ev"] != "shot") continue;
        ++shots;
        EXPECT_EQ(evs[k]["order"], order);
        EXPECT_EQ(evs[k]["score"], (nlohmann::json{score[0], score[1]}));
        EXPECT_EQ(evs[k]["cush"], (nlohmann::json{cush[0], cush[1]}));
        std::vector<nlohmann::json> shot;
        std::size_t m = k + 1;
        for (; m < evs.size() && evs[m]["ev"] != "judged"; ++m) shot.push_back(evs[m]);
        ASSERT_LT(m, evs.size());
        const Verdict v = judge(shot, order);
        const int p = order;
        score[p] += v.delta;
        bool win = false;
        // A point in the countdown keeps the turn and falls through both branches. A point in the
        // finish phase wins with three or more cushions and otherwise passes the turn, like a
        // foul, a miss or a single red.
        if (v.delta >= 0)
            order = 1 - p;
        else if (cush[p] == 1)
            v.cushions >= 3 ? (void)(win = true) : (void)(order = 1 - p);
        const auto& j = evs[m];
        EXPECT_EQ(j["score"], (nlohmann::json{score[0], score[1]})) << "shot " << shots;
        EXPECT_EQ(j["order"], order) << "shot " << shots;
        EXPECT_EQ(j["win"], win ? 1 : 0) << "shot " << shots;
        wins += win;
        if (win) {  // the 26 rising tones of the win display
            std::vector<int> hz;
            for (const auto& e : shot)
                if (e["ev"] == "tone" && e["ms"] == 50) hz.push_back(e["hz"]);
            ASSERT_GE(hz.size(), 26u);
            for (int t = 0; t < 26; ++t) EXPECT_EQ(hz[hz.size() - 26 + t], 100 * t + 50);
        }
        std::size_t n = m + 1;
        std::vector<nlohmann::json> beeps;
        for (; n < evs.size() && evs[n]["ev"] != "panel"; ++n)
            if (evs[n]["ev"] == "tone") beeps.push_back(evs[n]);
        ASSERT_LT(n, evs.size());
        const auto& panel = evs[n];
        nlohmann::json text = nlohmann::json::array();
        std::vector<nlohmann::json> want_beeps;
        for (int q = 0; q < 2; ++q) {
            // The flag is raised here, after the verdict was applied. Raising it earlier would
            // treat the point that brings the score to 0 as a finish point and ask it for three
            // cushions.
            if (score[q] <= 0 && cush[q] == 0) {
                cush[q] = 1;
                want_beeps.push_back({{"ev", "tone"}, {"hz", 500}, {"ms", 250}});
            }
            text.push_back(cush[q] == 1 ? "3 CUSHION" : std::to_string(score[q]));
        }
        EXPECT_EQ(beeps, want_beeps) << "shot " << shots;
        EXPECT_EQ(panel["cush"], (nlohmann::json{cush[0], cush[1]}));
        EXPECT_EQ(panel["text"], text);
        if (win) break;
    }
    EXPECT_EQ(wins, 1) << "the match is played to a win";
    // From 30 it takes three points to reach 0 and one more to win, so a won match has at least
    // four shots.
    EXPECT_GE(shots, 4);
    EXPECT_EQ(evs.back()["ev"], "end");
}

}  // namespace
