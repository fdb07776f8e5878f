// The figures of a match counted from its verdicts: innings that end when the turn
// passes and with the winning shot, runs within an inning, bank shots, fouls, misses and
// the finish phase; and the practice table's session.
#include <gtest/gtest.h>

#include <vector>

#include "app/match_figures.h"

namespace {

using app::count_shot;
using app::MatchFigures;
using core::Verdict;

// A shot of `p` as the rules would judge it: `points` made (0, 1 or a bank shot's 2),
// or a foul or miss, keeping the turn or passing it.
struct Shot {
    int p;
    int points;
    char kind;  // 'p' point, 'f' foul, 'm' miss, '-' nothing, 'w' the winning point
    bool finish = false;
};

Verdict verdict_of(const Shot& s) {
    Verdict v;
    v.judged = true;
    v.shooter = s.p;
    v.point = s.kind == 'p' || s.kind == 'w';
    v.foul = s.kind == 'f';
    v.miss = s.kind == 'm';
    v.win = s.kind == 'w';
    v.bank = v.point && s.points == 2;
    v.passes = !v.point || (s.finish && !v.win);
    return v;
}

MatchFigures play(const std::vector<Shot>& shots) {
    MatchFigures f;
    for (const Shot& s : shots) f = count_shot(f, verdict_of(s), s.points, s.finish);
    return f;
}

struct Case {
    const char* name;
    std::vector<Shot> shots;
    // Each player's points, innings, high run, banks, fouls, misses, finish shots.
    std::array<std::array<int, 7>, 2> want;
    int winner;
};

TEST(MatchFigures, InningsRunsAndWhatTheRulesAdd) {
    const std::vector<Case> cases = {
        {"nothing played", {}, {{{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}}, -1},
        // A run of three, the turn passes on the miss; player 2 makes one and fouls.
        {"a run, then the other's inning",
         {{0, 1, 'p'}, {0, 1, 'p'}, {0, 1, 'p'}, {0, 0, 'm'}, {1, 1, 'p'}, {1, 0, 'f'}},
         {{{3, 1, 3, 0, 0, 1, 0}, {1, 1, 1, 0, 1, 0, 0}}},
         -1},
        // The high run is the best inning, not the sum: 2 then 1 in two innings.
        {"the best inning",
         {{0, 1, 'p'}, {0, 1, 'p'}, {0, 0, '-'}, {1, 0, '-'}, {0, 1, 'p'}, {0, 0, '-'}},
         {{{3, 2, 2, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}}},
         -1},
        // A bank shot counts two, and starts a run the next point adds to.
        {"bank shots",
         {{0, 2, 'p'}, {0, 1, 'p'}, {0, 0, '-'}, {1, 2, 'p'}, {1, 0, '-'}},
         {{{3, 1, 3, 1, 0, 0, 0}, {2, 1, 2, 1, 0, 0, 0}}},
         -1},
        // The run that wins the match is the winner's last inning, and it counts.
        {"a run that ends the match",
         {{0, 0, '-'}, {1, 1, 'p'}, {1, 1, 'p'}, {1, 0, '-'}, {0, 1, 'p'}, {0, 2, 'w'}},
         {{{3, 2, 3, 1, 0, 0, 0}, {2, 1, 2, 0, 0, 0, 0}}},
         0},
        // In the finish phase a point without the cushions passes the turn: the next
        // inning is a new one, and its shots are finish shots.
        {"the finish phase",
         {{1, 1, 'p', true}, {0, 0, 'm'}, {1, 1, 'w', true}},
         {{{0, 1, 0, 0, 0, 1, 0}, {2, 2, 1, 0, 0, 0, 2}}},
         1},
        // A player who never shot has no inning.
        {"a match won from the break",
         {{0, 1, 'p'}, {0, 1, 'p'}, {0, 1, 'w'}},
         {{{3, 1, 3, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchFigures f = play(c.shots);
        EXPECT_EQ(f.winner, c.winner);
        EXPECT_EQ(f.shots, static_cast<int>(c.shots.size()));
        for (int p = 0; p < 2; ++p) {
            const app::PlayerFigures& g = f.player[static_cast<std::size_t>(p)];
            EXPECT_EQ((std::array<int, 7>{g.points, g.innings, g.high_run, g.banks, g.fouls,
                                          g.misses, g.finish_shots}),
                      c.want[static_cast<std::size_t>(p)])
                << "player " << p + 1;
        }
    }
}

TEST(MatchFigures, TheAverageIsPointsPerInning) {
    const MatchFigures f = play({{0, 1, 'p'},
                                 {0, 1, 'p'},
                                 {0, 0, '-'},
                                 {1, 0, '-'},
                                 {0, 1, 'p'},
                                 {0, 0, '-'},
                                 {1, 0, '-'},
                                 {0, 0, '-'}});
    EXPECT_EQ(f.player[0].innings, 3);
    EXPECT_DOUBLE_EQ(app::average(f.player[0]), 1.0);
    EXPECT_EQ(app::average_text(f.player[0]), "1.000");
    EXPECT_EQ(app::average_text(f.player[1]), "0.000");
    MatchFigures third =
        play({{0, 1, 'p'}, {0, 0, '-'}, {1, 0, '-'}, {0, 0, '-'}, {1, 0, '-'}, {0, 0, '-'}});
    EXPECT_EQ(app::average_text(third.player[0]), "0.333");
    MatchFigures none;
    EXPECT_EQ(app::average(none.player[0]), 0.0);  // no inning: no division
}

TEST(MatchFigures, PointsFromTheCount) {
    Verdict point;
    point.judged = point.point = true;
    EXPECT_EQ(app::points_of(point, 50, 40), 1);
    EXPECT_EQ(app::points_of(point, 10, -10), 2);  // a bank shot past 0
    Verdict foul;
    foul.judged = foul.foul = true;
    EXPECT_EQ(app::points_of(foul, 40, 60), 0);  // a point taken back by the foul
    // A shot the rules did not judge counts nothing.
    EXPECT_EQ(count_shot({}, Verdict{}, 0, false).shots, 0);
}

TEST(PracticeFigures, ShotsPointsAndTheBestRun) {
    const std::vector<std::uint8_t> shots = {1, 1, 0, 1, 1, 1, 0, 0, 1};
    const app::PracticeFigures f = app::practice_figures(shots);
    EXPECT_EQ(f.shots, 9);
    EXPECT_EQ(f.points, 6);
    EXPECT_EQ(f.best_run, 3);
    EXPECT_EQ(f.run, 1);
    EXPECT_EQ(app::practice_figures({}).best_run, 0);
}

}  // namespace
