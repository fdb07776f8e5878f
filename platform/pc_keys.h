// The keys of a PC keyboard that give their BIOS code by where they are, whatever the
// layout, and the code a press gives with the modifiers held. The window and the page
// name their keys differently and both map them here, so that both give the same codes.
#pragma once

#include <cstdint>

namespace plat {

enum class PcKey : std::uint8_t {
    typing,    // a key that may type a character: its code comes from the character
    modifier,  // Shift, Ctrl, Alt, the locks, F11, F12...: no code of its own
    esc,
    enter,
    kp_enter,
    tab,
    backspace,
    left,
    right,
    up,
    down,
    home,
    end,
    pgup,
    pgdn,
    ins,
    del,
    f1,  // f1 ... f10 follow each other
    f10 = f1 + 9,
    kp0,  // kp0 ... kp9 follow each other
    kp9 = kp0 + 9,
    kp_period,
    kp_plus,
    kp_minus,
    kp_multiply,
    kp_divide,
};

struct PcMods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;         // the left Alt only: the right one is AltGr on many layouts
    bool pad_digits = false;  // the keypad types digits (Num Lock, turned around by Shift)
};

struct KeyDown {
    std::uint16_t code = 0;  // BIOS code of the press, 0 when it gives none
    bool text = false;       // the press types a character: its code comes with the text
};

// A press of `key`; `letter` is the letter a to z the layout gives the key (0 for
// none), which Ctrl and Alt combine with.
KeyDown map_pc_key(PcKey key, char letter, PcMods mods);

// The BIOS shift byte: bit 0 right Shift, bit 1 left Shift.
std::uint8_t pc_shift_byte(bool left, bool right);

}  // namespace plat
