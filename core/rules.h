// The match rules: how a program judges a shot. Judging is a pure function of the
// match and the shot's contacts and cushions: it changes nothing but the Match it is
// given, and a rule set holds no state of its own. So a copy of the match judges a
// shot apart from the game, and one rule set serves any number of threads at once.
#pragma once

#include <array>
#include <span>

#include "core/command.h"
#include "core/shot.h"
#include "core/state.h"

namespace session {
struct Run;
}

namespace core {

// What the end-of-shot rule made of a shot. The screen, the speaker and the trace
// show the shot's outcome from this alone.
struct Verdict {
    bool judged = false;                   // the program keeps a match, and this shot was judged
    int shooter = 0;                       // the player who shot
    bool point = false;                    // his count went down: a point made
    bool foul = false;                     // his count went up: the other cue ball was touched
    bool miss = false;                     // 10 added: the shot touched nothing it had to
    bool passes = false;                   // the turn goes to the other player
    bool win = false;                      // the shooter has won the match
    std::array<bool, 2> finish_entered{};  // the players whose finish phase begins now
    bool operator==(const Verdict&) const = default;
};

// A program's rule set. The default keeps no match: nothing is judged.
class Rules {
  public:
    virtual ~Rules() = default;
    // Whether the program keeps a match: scores, turns, the score panel.
    virtual bool keeps_score() const { return false; }
    // A new match from the handicaps in m.num: scores, turn, flags.
    virtual void match_start(Match&) const {}
    // The end-of-shot rule over the shot's events, after the balls have stopped: the
    // scores, the turn, the finish flags and the win in `m`, and what happened.
    virtual Verdict judge(Match&, std::span<const ShotEvent>) const { return {}; }
    // Whether a shot's events so far already decide its judging: nothing that could
    // still happen in it would change it (a search may stop trying the shot there).
    virtual bool settled(const Match&, std::span<const ShotEvent>) const { return false; }
    // The R command of a program whose reset is the ball setting mode; returns the
    // next command code.
    virtual int ball_setting(session::Run&) const { return AIM; }
};

}  // namespace core
