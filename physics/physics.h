// The ball physics behind one door. A shot works on the game's state alone (the
// balls, the shot settings, the match, the table geometry) and the program's
// constants; it draws, sounds, waits and writes nothing. What the screen, the
// speaker and the trace show of it is reported to one observer, at fixed points.
//
// Nothing here is shared between calls: shots on copies of the state may run on
// any number of threads at once.
#pragma once

#include <span>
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
    // After each step that leaves a ball moving: whether the shot ends here, the balls
    // as this step left them (a key that ends a shot shown again, a verdict that can no
    // longer change). `events` are the shot's so far. A shot stopped is not at rest: no
    // `rest` follows, and the spin marker stays where it was.
    virtual bool stop(const core::State&, std::span<const core::ShotEvent> /*events*/,
                      int /*step*/) {
        return false;
    }
    // Whether `stop` may ever say so, asked once a shot before its first step: an
    // observer that never stops a shot (the run's own) is not asked after every step.
    virtual bool may_stop() const { return true; }
    // The balls are at rest after `steps` steps; the spin marker is not back yet.
    virtual void rest(const core::State&, int /*steps*/) {}
};

// How a shot ended.
enum class ShotEnd {
    rested,   // every ball at rest
    stopped,  // the observer said stop
    forced,   // still moving in the last step the step counter allows: every ball stopped
};

// What a shot gives back besides the state it leaves.
struct ShotResult {
    std::vector<core::ShotEvent> events;  // every contact and cushion, in order
    int steps = 0;                        // steps made, the last one included
    ShotEnd end = ShotEnd::rested;
};

// What an observer is told of a shot.
enum class Told {
    all,        // every point above
    stop_only,  // only `stop`: the silent shot's pace, with a say in where it ends
};

// The shoot command's physics: shot start, launch, the steps until every ball is at
// rest (or the observer stops it), and then, unless stopped, the spin marker back to
// the panel's centre. `st` is left as the shot leaves it; judging the events is the
// rules' part.
ShotResult shoot(core::State& st, const core::Program& prog, ShotObserver& obs,
                 Told told = Told::all);
// The same reported to no one.
ShotResult shoot(core::State& st, const core::Program& prog);

// The shot's first parts, for the tests of the launch.
//
// Zero every ball's motion and marks, and the step parity.
void shot_start(core::Balls& b);
// The cue ball's velocity and spins from the shot settings.
void launch(core::State& st, const core::Program& prog);

}  // namespace physics
