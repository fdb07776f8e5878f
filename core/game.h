// One running program: its platform services, its constants and rules, and its state.
#pragma once

#include <cstdint>
#include <span>

#include "core/program.h"
#include "core/rules.h"
#include "core/state.h"
#include "platform/platform.h"

namespace core {

struct Game;

// What the run adds around the game: keys the shot controls hand on before their own
// keymap (the instant replay, the take-back), and the shot's start and end as the turn
// loop sees them. The defaults do nothing.
class RunHooks {
  public:
    virtual ~RunHooks() = default;
    // A key read in a shot control, its overlays off the screen: 0 when the key is not
    // taken (it is then what any key is to the control), -1 when it was dealt with and
    // the control goes on, else the command code the control returns at once.
    virtual int shot_key(Game&, std::uint16_t /*ch*/) { return 0; }
    // The shoot command, before the shot starts.
    virtual void shot_begins(Game&) {}
    // The shot's verdict, as soon as it is judged (before the winner's display): the
    // match as it leaves it, and the shot's contact and cushion events.
    virtual void shot_judged(Game&, const Verdict&, std::span<const ShotEvent>) {}
    // After the shot and the score display step.
    virtual void shot_ended(Game&) {}
    // A new match has been laid out.
    virtual void match_begins(Game&) {}
    // The ball setting mode has placed the balls.
    virtual void balls_set(Game&) {}
};

// The state a shot works on (geo, b, s, m) is the base; the rest is the run's.
struct Game : State {
    Game(plat::Platform& io_, const Program& prog_, const Rules& rules_)
        : io(io_), prog(prog_), rules(rules_) {
        b.n = prog_.nballs;
    }
    plat::Platform& io;
    const Program& prog;
    const Rules& rules;

    Sprites spr;
    i16 dt = 0;          // wait in ms before each simulation step
    int gd = 0, gm = 0;  // detected driver and mode

    int shots = 0;  // shots made in this run (trace)

    RunHooks* hooks = nullptr;  // none: the game as it is

    // The cue ball of the shot to come.
    int cue() const { return cue_ball(prog, m); }
};

}  // namespace core
