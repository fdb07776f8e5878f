// What makes one program differ from the others: a plain struct of constants. Its
// rules are in core/rules.h.
#pragma once

#include <array>

#include "core/state.h"
#include "core/types.h"

namespace core {

// What the R command does.
enum class ResetKind { new_match, ball_setting };

struct Program {
    const char* name = "";   // the program's name, as in the trace
    const char* about = "";  // one line for --help: what the program is
    int nballs = 4;
    int step_extra_ms = 0;            // each simulation step waits dt + this
    bool handicap_entry = true;       // welcome screen and handicap entry
    int num_min = 30, num_max = 500;  // accepted handicap range
    const char* prompt = "";          // handicap prompt, with %d for the player
    const char* refused_tail = "";    // third line of the refused-adapter message
    const char* missing_mono = "";    // message when mono.dat is missing
    const char* missing_color = "";   // message when color.dat is missing
    int sprite_blocks = 10;           // how many blocks of the sprite file are read
    bool practice = false;            // one player: cue ball 0, no match, practice legend
    // The shooter's handicap weakens his side spin, roll and massé curve; else every
    // launch is at full strength, whatever the handicap.
    bool handicap_weakens_launch = true;
    bool masse_gate = true;  // massé only from handicap 200
    ResetKind reset = ResetKind::new_match;
    std::array<std::array<i32, 2>, 4> opening{};  // opening position (x, y) per ball
    // The field names of the trace's "shot" and "panel" events for the finish flags.
    const char* finish_field = "cush";
    const char* finish_label = "";  // what a player's score field shows in his finish phase
    int win_tones = 0;              // rising tones of the win display
    bool win_invert_first = false;  // the winner's field is inverted before the tones
    // The figures of a match its rules add to the points, innings and runs: the bank
    // shots (a point that counts two), or the fouls, the misses and the finish phase.
    bool figures_banks = false;
    bool figures_fouls = false;
    // The computer's levels 1 to 11: their points per inning in hundredths, as measured
    // at handicap 500 (the last, the perfect player's, is the length of a match); what
    // --average picks a level by. All 0 where the computer does not play.
    std::array<int, 11> level_averages{};
};

// The cue ball of the shot to come: ball 0 on the practice table, else the player's.
inline int cue_ball(const Program& prog, const Match& m) {
    return prog.practice ? 0 : m.order;
}

}  // namespace core
