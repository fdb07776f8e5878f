// The game's state, grouped by what it holds. Each program has one of each; every
// test builds its own.
#pragma once

#include <array>

#include "core/types.h"

namespace core {

constexpr int kMaxBalls = 4;

// Table geometry on the screen in use (set once by the display set-up).
struct Geometry {
    i16 maxx = 0, maxy = 0;   // screen size in pixels
    float ratio = 0;          // pixel aspect ratio xasp / yasp
    i16 rr = 0;               // ball radius in x pixels
    float rry = 0;            // ball radius in y pixels
    i16 recx = 0, recxf = 0;  // screen x of the left and right cushion lines
    i16 recy = 0, recyf = 0;  // screen y of the top and bottom cushion lines
    i16 spx = 0, spxf = 0;    // spin panel left and right edges
    i16 spy = 0, spyf = 0;    // spin panel top and bottom edges
    i16 imx = 0, imy = 0;     // anchor of the sprite rectangles
};

// The balls: table units, velocities in table units per step.
struct Balls {
    int n = 4;                                  // number of balls in play
    std::array<i32, kMaxBalls> bx{}, by{};      // centre
    std::array<i32, kMaxBalls> dx{}, dy{};      // velocity
    std::array<i32, kMaxBalls> spn{};           // side spin
    std::array<i32, kMaxBalls> rlx{}, rly{};    // rolling spin
    std::array<i32, kMaxBalls> obx{}, oby{};    // where the ball is drawn
    std::array<i16, kMaxBalls> flag{};          // contact marks
    std::array<i16, kMaxBalls> scrx{}, scry{};  // screen centre of the drawn ball
    i16 flagmove = 0;                           // balls that moved in this step
    i16 her = 0;                                // step parity; balls are redrawn when it is 0
    i16 him = 2;                                // ball 0's animation counter, 19 down to 0
};

// The shot settings made by the controls and used by the launch.
struct ShotSettings {
    i16 x = 340, y = 250;  // aiming cursor centre, kept from turn to turn
    i16 cx = 0, cy = 0;    // aim point, screen pixels
    i16 px = 0;            // force gauge level 0..310
    i32 fx = 0;            // shot force
    i32 sx = 0, sy = 0;    // spin marker position
    i32 sp = 0, ro = 0;    // spin marker offset from the panel centre
    i16 macci = 0;         // 1 when a massé is set
    i16 scx = 0, scy = 0;  // massé marker on the ball (hit point)
    i16 lcx = 0, lcy = 0;  // outer massé marker (cue point)
};

// The match as every two-player program keeps it; a program's own rules keep the rest.
struct Match {
    std::array<i16, 2> num{};     // handicap numbers
    std::array<i16, 2> score{};   // points still to make
    std::array<i16, 2> oscore{};  // scores at the start of the shot
    // 1 while the player is in his finish phase: qorin3's `cush`, dorva's `gara`.
    std::array<i16, 2> finish{};
    i16 win = 0;    // 1 once the match is won
    i16 order = 0;  // player to shoot = his cue ball
};

// What a shot and its judging work on, apart from any screen, keyboard or speaker.
// Plain data: copy it to try a shot without touching the game.
struct State {
    Geometry geo;    // the table on the screen (a launch converts screen points)
    Balls b;         // the balls
    ShotSettings s;  // what the controls set
    Match m;         // scores, turn, finish phases
};

}  // namespace core
