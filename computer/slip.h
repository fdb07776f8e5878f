// A person's hand: how far a shot slips from the one intended, growing with the shot's
// difficulty as a player's does.
//
// The difficulty D of a shot is the product of five factors, each 1 for the easiest:
//   distance  1 + the cue ball's path to its first ball over the table's length
//   cut       1 + the thinness of the cut (the sine of the angle between the cue
//             ball's way in and the line of centres: 0 full, 1 a touch)
//   speed     1 + half the gauge's level over its top (310)
//   spin      1 + half the spin marker's distance from the centre over the panel's
//             half width (or half height, whichever is reached first)
//   massé     2.5 for a massé, else 1
// and each part of the hand's slip is drawn about normally (the sum of four uniform
// draws) with a standard deviation of the level's own at D = 1, times D: the cue's
// direction turned by an angle about the cue ball's centre, the gauge off by cells,
// the spin (or massé) markers off by pixels. Everything is whole numbers, so the same
// seed gives the same slip on every machine.
#pragma once

#include <cstdint>

#include "computer/setting.h"
#include "computer/simulate.h"

namespace computer {

// A level's hand at D = 1: standard deviations of the cue's direction in 65536ths of a
// radian, of the gauge in sixteenths of a cell, of the markers in sixteenths of a pixel.
// All zero: the perfect hand.
struct Hand {
    int aim = 0, force16 = 0, spin16 = 0;
    bool perfect() const { return aim == 0 && force16 == 0 && spin16 == 0; }
};

// The difficulty factors of a shot, each in 256ths (256 for 1).
struct Difficulty {
    int distance = 256, cut = 256, speed = 256, spin = 256, masse = 256;
    int d256() const;  // their product, D in 256ths
};

// The difficulty of `set` from where the controls stand, with the way its cue ball
// went to its first ball (simulated as intended).
Difficulty difficulty(const ControlSnapshot& c, const Setting& set, const Approach& a);

// The shot the hand plays when it means `set` at difficulty d256, for the draw `seed`:
// always one the controls reach from pos.controls.
Setting slipped(const Position& pos, const Setting& set, const Hand& h, int d256,
                std::uint64_t seed);

}  // namespace computer
