// The ball physics behind one door. A shot works on the game's state alone (the
// balls, the shot settings, the match, the table geometry) and the program's
// constants; it draws, sounds, waits and writes nothing. What the screen, the
// speaker and the trace show of it is reported to one observer, at fixed points.
//
// Nothing here is shared between calls: shots on copies of the state may run on
// any number of threads at once.
#pragma once

#include <vector>

#include "core/program.h"
#include "core/shot.h"
#include "core/state.h"

namespace physics {

// Where and how a ball was drawn before a redraw.
struct Drawn {
    core::i32 x = 0, y = 0;  // the drawn centre (obx, oby), table units
    core::i16 him = 0;       // ball 0's frame counter
};

// What a shot reports, in the order it happens. Every call sees the state as it is
// at that point. The default of each does nothing.
class ShotObserver {
  public:
    virtual ~ShotObserver() = default;
    // The shot has started (motion and marks zeroed); the launch comes next.
    virtual void shot_start(const core::State&) {}
    // The cue ball has its velocity and spins.
    virtual void launched(const core::State&) {}
    // The wait that opens each step.
    virtual void step_wait() {}
    // Then, once a step, a key pressed while the balls roll is read and dropped.
    virtual void drop_key() {}
    // Ball i is to be drawn anew: its drawn centre (obx, oby), screen centre (scrx,
    // scry) and, for ball 0, frame counter `him` are already the new ones; `was` is
    // where and how it was drawn until now.
    virtual void redraw(const core::State&, int /*i*/, const Drawn& /*was*/) {}
    // A resolved ball contact, after ball `ball` was put back to the touching point.
    virtual void contact(const core::State&, const core::ShotEvent&) {}
    // A cushion contact, before the rebound.
    virtual void cushion(const core::State&, const core::ShotEvent&) {}
    // A contact hard enough to be heard.
    virtual void click() {}
    // Every ball has made step `step`.
    virtual void step_done(const core::State&, int /*step*/) {}
    // The balls are at rest after `steps` steps; the spin marker is not back yet.
    virtual void rest(const core::State&, int /*steps*/) {}
};

// What a shot gives back besides the state it leaves.
struct ShotResult {
    std::vector<core::ShotEvent> events;  // every contact and cushion, in order
    int steps = 0;                        // steps until the balls were at rest
};

// The shoot command's physics: shot start, launch, the steps until every ball is at
// rest, and the spin marker back to the panel's centre. `st` is left as the shot
// leaves it; judging the events is the rules' part.
ShotResult shoot(core::State& st, const core::Program& prog, ShotObserver& obs);
// The same reported to no one.
ShotResult shoot(core::State& st, const core::Program& prog);

// The parts of a shot, for whoever runs one step by step.
//
// Zero every ball's motion and marks, and the step parity.
void shot_start(core::Balls& b);
// The cue ball's velocity and spins from the shot settings.
void launch(core::State& st, const core::Program& prog);

// A shot under way: its state, where it reports to (no one for a silent shot), its
// events so far, and its step counter.
struct Roll {
    core::State& st;
    ShotObserver* obs;
    ShotResult& out;
    core::i16 time = 0;  // the shot's own 16-bit step counter, which wraps
    int step = 0;        // the steps made, from 1 in the first
};
// One step of every ball; false once the shot has ended.
bool step(Roll& r);

}  // namespace physics
