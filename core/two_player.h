// What the two-player matches share: a count per player that runs down from the
// handicap, the turn that passes, the finish phase entered at a count of 0 or below,
// and the win. Each program says how a handicap gives its starting count and how a
// shot is counted.
#pragma once

#include "core/rules.h"

namespace core {

// The shot's events as the two-player counts take them: `contact(i, j)` at every ball
// contact, in order, and each cushion of player p's ball added to `cushions`, a corner
// counting 2.
template <class Contact>
void count_events(std::span<const ShotEvent> events, int p, i16& cushions, Contact contact) {
    for (const ShotEvent& e : events) {
        if (e.kind == ShotEvent::Kind::contact)
            contact(e.ball, e.other);
        else if (e.ball == p)
            add16(cushions, e.corner ? 2 : 1);
    }
}

class TwoPlayerRules : public Rules {
  public:
    bool keeps_score() const final { return true; }
    // Player 1 to shoot, no finish phase, no win; each count from its handicap.
    void match_start(Match& m) const final;
    // The shot of player m.order counted by the program. A shot that leaves his count
    // as it was passes the turn, with 10 added when it touched nothing it had to; any
    // other is the program's to decide. Then the turn passes or the match is won as
    // decided, and a player whose count has come down to 0 or below enters his finish
    // phase.
    Verdict judge(Match& m, std::span<const ShotEvent> events) const final;
    // The hint looks for the shot the match's rules count best, with Shift+F2 too
    // unless the program asks its cushions for something more.
    HintGoal hint_goal(bool) const override { return {HintAim::match, false}; }

  protected:
    virtual i16 starting_score(i16 num) const = 0;
    // The program's count of the shot of player m.order, whose count stood at
    // m.oscore: his new count in m.score. True when the shot touched what saves it
    // from the miss penalty.
    virtual bool count(Match& m, std::span<const ShotEvent> events) const = 0;
    // The verdict's point, foul, passes and win for a shot that moved the count.
    virtual void decide(const Match& m, std::span<const ShotEvent> events, Verdict& v) const = 0;
};

}  // namespace core
