// The window's keyboard: every key that gives its code by where it is, alone and with
// Shift, Ctrl, Alt and Num Lock, against the codes of the PC BIOS keyboard read,
// written out here from the BIOS's own list (scan code high, character low).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window/keys.h"

namespace {

constexpr unsigned kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kNum = KMOD_NUM;

struct KeyCase {
    SDL_Scancode sc;
    int keycode;  // the letter the layout gives the key, for Ctrl and Alt
    unsigned mod;
    std::uint16_t code;
    bool text;  // the press types a character: its code comes with the text
};

TEST(SdlKeys, PressesGiveTheBiosCodes) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, 0, 0, 0x011B, false},
        {SDL_SCANCODE_ESCAPE, 0, kShift, 0x011B, false},
        {SDL_SCANCODE_ESCAPE, 0, kCtrl, 0x011B, false},
        {SDL_SCANCODE_RETURN, 0, 0, 0x1C0D, false},
        {SDL_SCANCODE_RETURN, 0, kCtrl, 0x1C0A, false},
        {SDL_SCANCODE_KP_ENTER, 0, 0, 0x1C0D, false},
        {SDL_SCANCODE_TAB, 0, 0, 0x0F09, false},
        {SDL_SCANCODE_TAB, 0, kShift, 0x0F00, false},
        {SDL_SCANCODE_BACKSPACE, 0, 0, 0x0E08, false},
        {SDL_SCANCODE_BACKSPACE, 0, kCtrl, 0x0E7F, false},
        {SDL_SCANCODE_LEFT, 0, 0, 0x4B00, false},
        {SDL_SCANCODE_LEFT, 0, kShift, 0x4B00, false},
        {SDL_SCANCODE_LEFT, 0, kCtrl, 0x7300, false},
        {SDL_SCANCODE_RIGHT, 0, 0, 0x4D00, false},
        {SDL_SCANCODE_RIGHT, 0, kCtrl, 0x7400, false},
        {SDL_SCANCODE_UP, 0, 0, 0x4800, false},
        {SDL_SCANCODE_UP, 0, kCtrl, 0, false},
        {SDL_SCANCODE_DOWN, 0, 0, 0x5000, false},
        {SDL_SCANCODE_HOME, 0, 0, 0x4700, false},
        {SDL_SCANCODE_HOME, 0, kCtrl, 0x7700, false},
        {SDL_SCANCODE_END, 0, 0, 0x4F00, false},
        {SDL_SCANCODE_END, 0, kCtrl, 0x7500, false},
        {SDL_SCANCODE_PAGEUP, 0, 0, 0x4900, false},
        {SDL_SCANCODE_PAGEUP, 0, kCtrl, 0x8400, false},
        {SDL_SCANCODE_PAGEDOWN, 0, 0, 0x5100, false},
        {SDL_SCANCODE_PAGEDOWN, 0, kCtrl, 0x7600, false},
        {SDL_SCANCODE_INSERT, 0, 0, 0x5200, false},
        {SDL_SCANCODE_DELETE, 0, 0, 0x5300, false},
        {SDL_SCANCODE_HOME, 0, kAlt, 0, false},
        // The function keys: 3B..44 alone, 54.. with Shift, 5E.. with Ctrl, 68.. with Alt.
        {SDL_SCANCODE_F1, 0, 0, 0x3B00, false},
        {SDL_SCANCODE_F1, 0, kShift, 0x5400, false},
        {SDL_SCANCODE_F1, 0, kCtrl, 0x5E00, false},
        {SDL_SCANCODE_F1, 0, kAlt, 0x6800, false},
        {SDL_SCANCODE_F3, 0, kShift, 0x5600, false},
        {SDL_SCANCODE_F10, 0, 0, 0x4400, false},
        {SDL_SCANCODE_F10, 0, kShift, 0x5D00, false},
        {SDL_SCANCODE_F10, 0, kCtrl, 0x6700, false},
        {SDL_SCANCODE_F10, 0, kAlt, 0x7100, false},
        // The keypad: digits with Num Lock on, movement keys with it off; Shift turns
        // the lock around; the 5 has no movement key.
        {SDL_SCANCODE_KP_7, 0, kNum, 0x4737, false},
        {SDL_SCANCODE_KP_7, 0, 0, 0x4700, false},
        {SDL_SCANCODE_KP_7, 0, kShift, 0x4737, false},
        {SDL_SCANCODE_KP_7, 0, kNum | kShift, 0x4700, false},
        {SDL_SCANCODE_KP_4, 0, kNum, 0x4B34, false},
        {SDL_SCANCODE_KP_4, 0, 0, 0x4B00, false},
        {SDL_SCANCODE_KP_5, 0, kNum, 0x4C35, false},
        {SDL_SCANCODE_KP_5, 0, 0, 0, false},
        {SDL_SCANCODE_KP_0, 0, kNum, 0x5230, false},
        {SDL_SCANCODE_KP_0, 0, 0, 0x5200, false},
        {SDL_SCANCODE_KP_PERIOD, 0, kNum, 0x532E, false},
        {SDL_SCANCODE_KP_PERIOD, 0, 0, 0x5300, false},
        {SDL_SCANCODE_KP_2, 0, kCtrl, 0, false},
        {SDL_SCANCODE_KP_PLUS, 0, 0, 0x4E2B, false},
        {SDL_SCANCODE_KP_MINUS, 0, 0, 0x4A2D, false},
        {SDL_SCANCODE_KP_MULTIPLY, 0, 0, 0x372A, false},
        {SDL_SCANCODE_KP_DIVIDE, 0, 0, 0x352F, false},
        // Letters with Ctrl give their control character, with Alt the scan code alone;
        // the letter is the one the layout puts on the key.
        {SDL_SCANCODE_A, 'a', kCtrl, 0x1E01, false},
        {SDL_SCANCODE_D, 'd', kCtrl, 0x2004, false},
        {SDL_SCANCODE_D, 'd', kAlt, 0x2000, false},
        {SDL_SCANCODE_Q, 'a', kCtrl, 0x1E01, false},  // an AZERTY A
        {SDL_SCANCODE_1, '1', kCtrl, 0, false},
        // Keys that type: their code comes with the character.
        {SDL_SCANCODE_D, 'd', 0, 0, true},
        {SDL_SCANCODE_D, 'd', kShift, 0, true},
        {SDL_SCANCODE_SPACE, ' ', 0, 0, true},
        // Modifiers alone, and the keys the PC's 83-key read does not know.
        {SDL_SCANCODE_LSHIFT, 0, kShift, 0, false},
        {SDL_SCANCODE_RCTRL, 0, KMOD_RCTRL, 0, false},
        {SDL_SCANCODE_CAPSLOCK, 0, 0, 0, false},
        {SDL_SCANCODE_F11, 0, 0, 0, false},
        {SDL_SCANCODE_F12, 0, 0, 0, false},
    };
    for (const KeyCase& c : cases) {
        const plat::KeyDown k = plat::window::map_keydown(c.sc, c.keycode, c.mod);
        EXPECT_EQ(k.code, c.code) << SDL_GetScancodeName(c.sc) << " mod " << std::hex << c.mod;
        EXPECT_EQ(k.text, c.text) << SDL_GetScancodeName(c.sc) << " mod " << std::hex << c.mod;
    }
}

// The whole keypad, from the BIOS keyboard read's table: with Num Lock on each key
// gives its scan code and its character, with Num Lock off the scan code alone, the
// code of the movement key it doubles for (the 5 none); Shift turns the lock around.
TEST(SdlKeys, TheWholeKeypadWithAndWithoutNumLock) {
    struct PadCase {
        SDL_Scancode sc;
        std::uint16_t digit, move;
    };
    const PadCase cases[] = {
        {SDL_SCANCODE_KP_0, 0x5230, 0x5200},       // Ins
        {SDL_SCANCODE_KP_1, 0x4F31, 0x4F00},       // End
        {SDL_SCANCODE_KP_2, 0x5032, 0x5000},       // Down
        {SDL_SCANCODE_KP_3, 0x5133, 0x5100},       // PgDn
        {SDL_SCANCODE_KP_4, 0x4B34, 0x4B00},       // Left
        {SDL_SCANCODE_KP_5, 0x4C35, 0x0000},       // none
        {SDL_SCANCODE_KP_6, 0x4D36, 0x4D00},       // Right
        {SDL_SCANCODE_KP_7, 0x4737, 0x4700},       // Home
        {SDL_SCANCODE_KP_8, 0x4838, 0x4800},       // Up
        {SDL_SCANCODE_KP_9, 0x4939, 0x4900},       // PgUp
        {SDL_SCANCODE_KP_PERIOD, 0x532E, 0x5300},  // Del
    };
    for (const PadCase& c : cases) {
        const char* name = SDL_GetScancodeName(c.sc);
        EXPECT_EQ(plat::window::map_keydown(c.sc, 0, kNum).code, c.digit) << name << " Num Lock";
        EXPECT_EQ(plat::window::map_keydown(c.sc, 0, 0).code, c.move) << name;
        EXPECT_EQ(plat::window::map_keydown(c.sc, 0, kShift).code, c.digit) << name << " Shift";
        EXPECT_EQ(plat::window::map_keydown(c.sc, 0, kNum | kShift).code, c.move)
            << name << " Num Lock and Shift";
        EXPECT_FALSE(plat::window::map_keydown(c.sc, 0, kNum).text) << name;
    }
}

TEST(SdlKeys, ShiftByteAndTheFullScreenSwitch) {
    EXPECT_EQ(plat::window::shift_byte(0), 0);
    EXPECT_EQ(plat::window::shift_byte(KMOD_RSHIFT), 1);
    EXPECT_EQ(plat::window::shift_byte(KMOD_LSHIFT), 2);
    EXPECT_EQ(plat::window::shift_byte(KMOD_LSHIFT | KMOD_RSHIFT | KMOD_CTRL), 3);
    EXPECT_TRUE(plat::window::is_fullscreen_toggle(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(plat::window::is_fullscreen_toggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(plat::window::is_fullscreen_toggle(SDL_SCANCODE_RETURN, 0));
    EXPECT_FALSE(plat::window::is_fullscreen_toggle(SDL_SCANCODE_TAB, KMOD_LALT));
}

}  // namespace
