// The match rules: how a program judges a shot. Judging is a pure function of the
// match and the shot's contacts and cushions: it changes nothing but the Match it is
// given, and a rule set holds no state of its own. So a copy of the match judges a
// shot apart from the game, and one rule set serves any number of threads at once.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "core/command.h"
#include "core/shot.h"
#include "core/state.h"

namespace core {

// What the end-of-shot rule made of a shot. The screen, the speaker and the trace
// show the shot's outcome from this alone.
struct Verdict {
    bool judged = false;                   // the program keeps a match, and this shot was judged
    int shooter = 0;                       // the player who shot
    bool point = false;                    // his count went down: a point made
    bool foul = false;                     // his count went up: the other cue ball was touched
    bool miss = false;                     // 10 added: the shot touched nothing it had to
    bool bank = false;                     // the point was a bank shot: it counted double
    bool passes = false;                   // the turn goes to the other player
    bool win = false;                      // the shooter has won the match
    std::array<bool, 2> finish_entered{};  // the players whose finish phase begins now
    bool operator==(const Verdict&) const = default;
};

// What the hint's search looks for (F2; Shift+F2 asks for three cushions).
enum class HintAim {
    match,          // the shot the match's own rules count best
    point,          // no match kept: the cue ball meets both reds, not the other white
    cushion_point,  // the same, after three cushions of the cue ball before the second red
};
struct HintGoal {
    HintAim aim = HintAim::match;
    bool finish = false;  // the shot judged as if the shooter were in his finish phase
    bool operator==(const HintGoal&) const = default;
};

// How the shooter's ball went to the second of the other balls.
struct SecondBall {
    bool reached = false;  // his ball met both other balls
    int cushions = 0;      // his cushions before it met the second, a corner counting 2
    bool operator==(const SecondBall&) const = default;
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
    // What the hint looks for on F2 or, with `cushions`, on Shift+F2. With no match
    // kept, the practice table's point, after three cushions when they are asked for.
    virtual HintGoal hint_goal(bool cushions) const {
        return {cushions ? HintAim::cushion_point : HintAim::point, false};
    }
    // In a game whose every point is counted by the cushions before the second ball
    // (three-cushion), how the shooter's ball went to it in a shot's events: what a
    // shot diagram's caption tells. Nothing in any other game.
    virtual std::optional<SecondBall> second_ball(int /*shooter*/,
                                                  std::span<const ShotEvent>) const {
        return std::nullopt;
    }
};

}  // namespace core
