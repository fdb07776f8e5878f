// The game's state, grouped by what it holds. Each program has one of each; every
// test builds its own.
#pragma once

#include <array>

#include "core/types.h"

namespace core {

constexpr int kMaxBalls = 4;

// Table geometry on the screen in use (set once by the display set-up).
struct Geometry {
    i16 maxx = 0, maxy = 0;   // screen width and height in pixels
    float ratio = 0;          // pixel aspect ratio xasp / yasp: a vertical radius is the
                              // horizontal one times ratio
    i16 rr = 0;               // ball radius in x pixels, (maxx + 1) * 10 / 640
    float rry = 0;            // ball radius in y pixels, ratio * rr
    i16 recx = 0, recxf = 0;  // screen x of the left and right cushion lines (table x -468800
                              // and +468800)
    i16 recy = 0, recyf = 0;  // screen y of the top and bottom cushion lines (table y -208000
                              // and +208000)
    i16 spx = 0, spxf = 0;    // left and right edges of the spin panel
    i16 spy = 0, spyf = 0;    // top and bottom edges of the spin panel
    i16 imx = 0, imy = 0;     // the anchor the sprite file's rectangles are measured from
};

// The balls: positions in table units (the playing area is -468800..468800 by
// -208000..208000 around the table's centre, y downwards; a ball's radius is 16000),
// velocities and spins in table units per simulation step. Ball 0 is player 1's cue
// ball, ball 1 player 2's, balls 2 and 3 the reds. The short names are the trace's.
struct Balls {
    int n = 4;                                // number of balls in play
    std::array<i32, kMaxBalls> bx{}, by{};    // centre, where the physics has taken the ball
    std::array<i32, kMaxBalls> dx{}, dy{};    // velocity
    std::array<i32, kMaxBalls> spn{};         // side spin: spin about the vertical axis
    std::array<i32, kMaxBalls> rlx{}, rly{};  // rolling spin (top or back spin, and a massé's
                                              // curve) as a velocity-like vector
    std::array<i32, kMaxBalls> obx{}, oby{};  // centre of the ball's image on the screen; balls
                                              // are drawn by exclusive-or, so this is where the
                                              // image is put again to take it off
    std::array<i16, kMaxBalls> flag{};  // 1 on both balls of a collision just resolved, so that
                                        // the next contact search passes over the pair once
    std::array<i16, kMaxBalls> scrx{}, scry{};  // screen pixel of (obx, oby), the drawn centre
    i16 flagmove = 0;  // number of balls that moved in this simulation step (the end test's)
    i16 her = 0;       // step parity, 0 or 1, flipped every step; balls are redrawn when it is 0
    i16 him = 2;       // ball 0's animation counter, 19 down to 0; its image is frame him / 10
};

// The shot settings made by the controls and used by the launch, points in screen pixels;
// the short names are the trace's and the record's.
struct ShotSettings {
    i16 x = 340, y = 250;  // the aiming cursor's centre, kept from turn to turn
    i16 cx = 0, cy = 0;    // aim point: the cursor's centre when the aiming control was left
    i16 px = 0;            // force gauge level, 0 to 310 in steps of 10, a cell a step
    i32 fx = 0;            // shot force the launch reads: (px + 10) * 80 once the gauge is left
    i32 sx = 0, sy = 0;    // spin marker's centre over the spin panel's picture of the cue ball
    i32 sp = 0, ro = 0;    // spin marker's offset from that picture's centre, right and down
                           // positive; back to 0 after every shot
    i16 macci = 0;         // 1 when a massé is set (the massé control left), else 0
    i16 scx = 0, scy = 0;  // inner massé marker, on the cue ball's image: the hit point
    i16 lcx = 0, lcy = 0;  // outer massé marker, within ten radii of the ball: the cue point
};

// The match as every two-player program keeps it, indexed by player; a program's own
// rules keep the rest.
struct Match {
    std::array<i16, 2> num{};     // handicap numbers, as entered at the start-up
    std::array<i16, 2> score{};   // points the player still has to make, counting down from num
    std::array<i16, 2> oscore{};  // scores at the start of the shot
    // 1 while the player is in his finish phase: qorin3's `cush`, dorva's `gara`.
    std::array<i16, 2> finish{};
    i16 win = 0;    // 1 once the match is won
    i16 order = 0;  // player to shoot, 0 or 1, which is also his cue ball's index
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
