// One running program: its platform services, its constants and rules, and its state.
#pragma once

#include "core/program.h"
#include "core/state.h"
#include "platform/platform.h"

namespace core {

struct Game {
    Game(plat::Platform& io_, const Program& prog_, Rules& rules_)
        : io(io_), prog(prog_), rules(rules_) {
        b.n = prog_.nballs;
    }
    plat::Platform& io;
    const Program& prog;
    Rules& rules;

    Geometry geo;
    Balls b;
    ShotSettings s;
    Match m;
    Sprites spr;
    i16 dt = 0;          // wait in ms before each simulation step
    int gd = 0, gm = 0;  // detected driver and mode

    int shots = 0;  // shots made in this run (trace)
    int step = 0;   // current step of the shot (trace)

    // The cue ball of the shot to come.
    int cue() const { return prog.practice ? 0 : m.order; }
};

}  // namespace core
