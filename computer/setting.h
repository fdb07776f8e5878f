// One shot as a person sets it up with the controls: the aim point, the force gauge
// level, the spin marker, or the two massé markers. Every value is one the controls
// can reach by keys.
#pragma once

#include "core/program.h"
#include "core/state.h"

namespace computer {

struct Setting {
    bool masse = false;
    core::i16 ax = 0, ay = 0;    // aim point: the aiming cursor's centre, screen pixels
    core::i16 px = 0;            // force gauge level, 0..310 in steps of 10
    core::i16 sx = 0, sy = 0;    // spin marker centre, screen pixels (a normal shot)
    core::i16 scx = 0, scy = 0;  // massé: the inner marker (hit point), screen pixels
    core::i16 lcx = 0, lcy = 0;  // massé: the outer marker (cue point), screen pixels
    bool operator==(const Setting&) const = default;
};

// A snapshot of the shot controls before the keys are typed: where they stand, and
// what they need to know to say where a key takes them.
struct ControlSnapshot {
    core::Geometry geo;
    core::ShotSettings s;        // cursor, gauge, spin marker, massé markers as they are
    core::i16 mbx = 0, mby = 0;  // the cue ball's centre on the screen
    bool masse_open = true;      // the massé control opens for this player
};

// The controls of the game as it stands: the cue ball's drawn position on the screen
// and the massé gate of its player.
ControlSnapshot controls_of(const core::Geometry& geo, const core::ShotSettings& s,
                            const core::Balls& b, const core::Program& prog, const core::Match& m,
                            int cue);

// The shot settings the launch reads once `set` has been typed: aim point, force,
// spin offsets, the massé flag and markers; the rest as in `from`.
core::ShotSettings settled(const ControlSnapshot& from, const Setting& set);

// Whether every value of `set` is one the controls reach from `from`.
bool reachable(const ControlSnapshot& from, const Setting& set);

}  // namespace computer
