// BIOS key codes: scan code in the high byte, ASCII character in the low byte.
#pragma once

#include <cstdint>

namespace plat {

namespace key {
constexpr std::uint16_t Esc = 0x011B, Enter = 0x1C0D, Tab = 0x0F09, Space = 0x3920,
                        Backspace = 0x0E08, Left = 0x4B00, Right = 0x4D00, Up = 0x4800,
                        Down = 0x5000, Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100,
                        Ins = 0x5200, Del = 0x5300, F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00,
                        F4 = 0x3E00, F10 = 0x4400, ShiftF3 = 0x5600, F11 = 0x8500, F12 = 0x8600;
}

// Shift state bits of the BIOS shift byte.
constexpr int kRightShift = 1, kLeftShift = 2;

// The code of a printable ASCII character typed on the main block of a US keyboard
// (with Shift where the character needs it); 0 for anything else.
std::uint16_t ascii_key(char c);

}  // namespace plat
