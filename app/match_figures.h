// The figures carom players keep of a match: for each player the points (a bank shot
// counted as the rules count it, twice), the innings (turns at the table: an inning ends
// when the turn passes, and the shot that wins ends the winner's last one), the general
// average (points per inning), the high run (most points in one inning) and what the
// program's rules add: bank shots, fouls and misses, the shots of the finish phase.
// Plain functions over the verdicts, apart from any screen or file; and the practice
// table's session: its shots, points and best run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/rules.h"

namespace app {

struct PlayerFigures {
    int points = 0;        // points made, a bank shot counting two
    int innings = 0;       // turns at the table in which he shot
    int high_run = 0;      // most points in one inning
    int run = 0;           // points of his inning in play
    int shots = 0;         // shots he played
    int banks = 0;         // points that were bank shots, as the rules judged them
    int fouls = 0;         // his count went up: the other cue ball touched
    int misses = 0;        // 10 added: the shot touched nothing it had to
    int finish_shots = 0;  // shots he played in his finish phase
    bool finish = false;   // he reached his finish phase
};

// How a match ended.
enum class MatchEnd { won, reset, run_end };
const char* end_name(MatchEnd e);  // "won", "reset", "run_end"

struct MatchFigures {
    std::array<PlayerFigures, 2> player;
    int shots = 0;
    int at_table = -1;  // the player whose inning goes on, -1 when the turn has passed
    int winner = -1;    // the player who won, -1 while nobody has
};

// One judged shot into the figures. `points`: how far the shooter's count went down,
// in points (a count of 10 a point); `in_finish`: he shot in his finish phase.
MatchFigures count_shot(MatchFigures f, const core::Verdict& v, int points, bool in_finish);

// The shooter's points of a judged shot from his count before and after it.
int points_of(const core::Verdict& v, std::int16_t before, std::int16_t after);

// Points per inning; 0 before his first inning.
double average(const PlayerFigures& p);
// The average as the figures show it: three decimals ("1.250").
std::string average_text(const PlayerFigures& p);

// The practice table's session: a shot is a point when the white ball touches both
// reds and never the yellow.
struct PracticeFigures {
    int shots = 0;
    int points = 0;
    int best_run = 0;  // most points one after the other
    int run = 0;       // the points since the last shot without one
};
PracticeFigures practice_figures(std::span<const std::uint8_t> points);

}  // namespace app
