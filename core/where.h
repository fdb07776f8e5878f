// Where the run is: one small plain value, kept up to date by the start-up, the turn
// loop and the controls as they go, that says what the run waits for and what the next
// key means. A source of keys reads it (a pointer translates a click by it, a network
// peer accepts keys by it); nothing in the game decides by it, and the trace does not
// carry it.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace core {

enum class Place : std::uint8_t {
    start_up,        // the speed calibration and the welcome screen
    handicap_entry,  // a player types his handicap (`player`)
    aiming,          // the aiming cursor is open (its centre: ShotSettings x, y)
    force,           // the force gauge is open (its level: ShotSettings px)
    spin,            // the spin marker is open (`spin_x`, `spin_y`)
    masse,           // the massé markers are open (`masse_x`, `masse_y`, `masse_moving`)
    rolling,         // the shot of `player` rolls; keys are dropped
    judged,          // the shot has been judged: the win tones, the score display step
    win_display,     // "WIN !" blinks over `player`'s field until a key
    ball_setting,    // the practice table's balls are set by hand (`setting_ball`)
};

struct Where {
    Place place = Place::start_up;
    // Whose handicap is typed (0 or 1); at a shot control whose turn it is; from the
    // launch to the score display the player who shot.
    int player = 0;
    // A key the run answers from the open control (F2, Shift+F2, F3, Shift+F3, F4, F5),
    // the control's marks off the screen meanwhile; 0 when none.
    std::uint16_t command_key = 0;
    // Set by the turn loop when the control left for `command_key` is entered again: it
    // takes up its marks as they stood, not as a fresh entry places them.
    bool resumed = false;

    // The open control's marks as they stand; the shot settings take them when it is
    // left.
    i16 spin_x = 0, spin_y = 0;               // the spin marker's centre
    std::array<i16, 2> masse_x{}, masse_y{};  // the massé markers: 0 the hit point, 1 the cue point
    int masse_moving = 1;                     // the marker the keys move: 0 while Shift is held
    int masse_shift = 0;                      // the shift byte of the massé control's last key
    int setting_ball = 0;                     // the ball the ball setting moves

    bool operator==(const Where&) const = default;
};

}  // namespace core
