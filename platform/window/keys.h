// The window's keyboard: SDL key presses and typed text turned into BIOS key codes.
// Printable characters come from the text the user's keyboard layout typed and are
// given the code of that character on the main block of a US keyboard; all other keys
// map by their physical key.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

namespace plat::window {

// A key press: SDL scancode, SDL keycode and the modifier state of the event.
KeyDown map_keydown(int scancode, int keycode, unsigned mod);
// The BIOS shift byte for a modifier state: bit 0 right Shift, bit 1 left Shift.
std::uint8_t shift_byte(unsigned mod);
// Whether the press is Alt+Enter, the window's full screen switch.
bool is_fullscreen_toggle(int scancode, unsigned mod);
// Whether the press is a modifier or lock key alone.
bool is_modifier(int scancode);

}  // namespace plat::window
