// One ball's step and its parts, as the shot's loop makes them. They report to the
// roll's observer and add to its events as the shot does.
#pragma once

#include "core/table.h"
#include "physics/physics.h"

namespace physics {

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

// Ball i's step: contact search and handling, friction, the redraw of a moving ball
// when the step parity `her` is 0, the count of moving balls, the spin decay.
void move(Roll& r, int i);
// Its physics alone: contact, handling, friction and stop. True while it moves.
bool move_physics(Roll& r, int i);
// The side-spin decay every ball has in every step.
void spin_decay(core::Balls& b, int i);
// Ball i's drawn centre, frame and screen centre brought to where the physics has it.
void redraw(Roll& r, int i);

// A cushion contact of ball i, after the search found it.
void cushion_contact(Roll& r, int i, core::Cushion c);
// A ball contact of ball i (being moved) with ball j, after the search found it.
void collide(Roll& r, int i, int j);

}  // namespace physics
