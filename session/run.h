// The run: one running program with its platform services, its constants and rules, its
// sprites, the hooks of what the run adds, and its state.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/program.h"
#include "core/rules.h"
#include "core/state.h"
#include "core/where.h"
#include "session/console.h"
#include "session/seat.h"
#include "session/sprites.h"

namespace session {

struct Run;

// What the run adds around the game: keys it answers in place of the shot controls'
// keymap (the hint, the instant replay, the take-back, the figures), and the shot's
// start and end as the turn loop sees them. The defaults do nothing.
class RunHooks {
  public:
    virtual ~RunHooks() = default;
    // Whether the run answers a key read in a shot control. A key it does not take is
    // what any key is to the control; one it takes leaves the control (RUN).
    virtual bool takes_key(const Run&, std::uint16_t /*ch*/) const { return false; }
    // The turn loop answers a key takes_key took, the control's marks off the screen:
    // the command code to go on with, or 0 to enter the control again as it was.
    virtual int run_key(Run&, std::uint16_t /*ch*/) { return 0; }
    // The shoot command, before the shot starts.
    virtual void shot_begins(Run&) {}
    // The shot's verdict, as soon as it is judged (before the winner's display): the
    // match as it leaves it, and the shot's contact and cushion events.
    virtual void shot_judged(Run&, const core::Verdict&, std::span<const core::ShotEvent>) {}
    // After the shot and the score display step.
    virtual void shot_ended(Run&) {}
    // A new match has been laid out.
    virtual void match_begins(Run&) {}
    // The ball setting mode has placed the balls.
    virtual void balls_set(Run&) {}
};

// The state a shot works on (geo, b, s, m) is the base; the rest is the run's.
struct Run : core::State {
    Run(session::Console& io_, const core::Program& prog_, const core::Rules& rules_)
        : io(io_), prog(prog_), rules(rules_) {
        b.n = prog_.nballs;
    }
    session::Console& io;
    const core::Program& prog;
    const core::Rules& rules;

    Sprites spr;
    core::i16 dt = 0;    // wait in ms before each simulation step
    int gd = 0, gm = 0;  // detected driver and mode

    int shots = 0;      // shots made in this run (trace)
    core::Where where;  // where the run is: what it waits for, what the next key means

    RunHooks* hooks = nullptr;  // none: the game as it is

    // Each player's seat, and the local keyboard and pointer their keys come from
    // (session/input.h).
    std::array<Seat, 2> seats;
    PointerMeaning* pointer = nullptr;  // what a pointer event means; none: dropped
    LocalKeys local{*this};

    // The cue ball of the shot to come.
    int cue() const { return core::cue_ball(prog, m); }
};

}  // namespace session
