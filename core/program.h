// What makes one program differ from the others: a plain struct of constants, and
// the rule set the shared code calls at fixed points.
#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>

#include "core/command.h"
#include "core/types.h"

namespace core {

struct Game;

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
    bool practice = false;            // one player: cue ball 0, full-strength launch,
                                      // practice legend
    bool masse_gate = true;           // massé only from handicap 200
    ResetKind reset = ResetKind::new_match;
    std::array<std::array<i32, 2>, 4> opening{};  // opening position (x, y) per ball
    // The field names of the trace's "shot" and "panel" events for the finish flags.
    const char* finish_field = "cush";
};

// The match rules, called at their fixed points. The default does nothing.
class Rules {
  public:
    virtual ~Rules() = default;
    // Match start: the scores and flags of a new match, and the score fields.
    virtual void match_start(Game&) {}
    // Shot start, before the launch: reset the shot judging.
    virtual void shot_start(Game&) {}
    // Every resolved contact of ball i (being moved) with ball j.
    virtual void contact(Game&, int /*i*/, int /*j*/) {}
    // Every cushion contact of ball i, `corner` for a corner contact.
    virtual void cushion_counter(Game&, int /*i*/, bool /*corner*/) {}
    // After the balls have stopped and the spin marker is back.
    virtual void end_of_shot(Game&) {}
    // After `ball` returns, in the turn loop.
    virtual void score_display(Game&) {}
    // The R command of a program whose reset is the ball setting mode: returns the
    // next command code.
    virtual int ball_setting(Game&) { return AIM; }
    // The match fields of the trace's "shot" event (order, num, score, ...).
    virtual void trace_shot(const Game&, nlohmann::json&) const {}
    // Each player's finish flag: 1 once he must finish the match (none: 0, 0).
    virtual std::array<i16, 2> finish_flags() const { return {0, 0}; }
};

}  // namespace core
