// The ball physics: the launch, the simulation loop, a ball's step, ball contacts.
#pragma once

#include "core/game.h"

namespace physics {

// The shoot command: shot start, launch, steps until the balls are at rest, the
// spin marker back to its centre, the end-of-shot rule.
void ball(core::Game& g);
// Zero every ball's motion and marks, the step parity, and the rules' shot judging.
void shot_start(core::Game& g);
// The cue ball's velocity and spins from the shot settings.
void launch(core::Game& g);

// One step of ball i: contact search and handling, friction, redraw, spin decay.
void move(core::Game& g, int i);
// Its physics alone: contact, handling, friction and stop. True when still moving.
bool move_physics(core::Game& g, int i);
// The side-spin decay every ball has in every step.
void spin_decay(core::Balls& b, int i);
// Redraw ball i where the physics has it (the erase, then the draw, by XOR).
void redraw(core::Game& g, int i);

// A cushion contact of ball i with cushion `direc` (10 left, 11 right, 12 top,
// 13 bottom), after the search found it.
void cushion_contact(core::Game& g, int i, int direc);
// A ball contact of ball i with ball j, after the search found it.
void collide(core::Game& g, int i, int j);

}  // namespace physics
