// The page's keyboard: KeyboardEvent code and key turned into BIOS key codes and the
// shift byte, the same as the window gives for the same press.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/web_keys.h"
#include "platform/window/keys.h"

using plat::web::EventMods;
using plat::web::map_key_event;
using plat::web::WebKey;

namespace {

struct EventCase {
    const char* code;
    const char* key;
    EventMods mods;
    std::uint16_t want;
    std::uint8_t shift;
    bool game_key;
};

constexpr EventMods kNone{}, kLShift{true, false, false, false}, kRShift{false, true, false, false},
    kBoth{true, true, false, false}, kCtrl{false, false, true, false},
    kAlt{false, false, false, true};

TEST(WebKeys, EventsGiveTheBiosCodesAndShiftByte) {
    // Expected codes: the PC BIOS keyboard read (scan code high, character low).
    const EventCase cases[] = {
        {"Escape", "Escape", kNone, 0x011B, 0, true},
        {"Enter", "Enter", kNone, 0x1C0D, 0, true},
        {"Enter", "Enter", kCtrl, 0x1C0A, 0, false},
        {"NumpadEnter", "Enter", kNone, 0x1C0D, 0, true},
        {"Tab", "Tab", kNone, 0x0F09, 0, true},
        {"Tab", "Tab", kLShift, 0x0F00, 2, true},
        {"Backspace", "Backspace", kNone, 0x0E08, 0, true},
        {"ArrowLeft", "ArrowLeft", kNone, 0x4B00, 0, true},
        {"ArrowLeft", "ArrowLeft", kLShift, 0x4B00, 2, true},
        {"ArrowRight", "ArrowRight", kRShift, 0x4D00, 1, true},
        {"ArrowUp", "ArrowUp", kBoth, 0x4800, 3, true},
        {"ArrowLeft", "ArrowLeft", kCtrl, 0x7300, 0, false},
        {"PageUp", "PageUp", kNone, 0x4900, 0, true},
        {"PageDown", "PageDown", kNone, 0x5100, 0, true},
        {"Home", "Home", kNone, 0x4700, 0, true},
        {"End", "End", kNone, 0x4F00, 0, true},
        {"Insert", "Insert", kNone, 0x5200, 0, true},
        {"Delete", "Delete", kNone, 0x5300, 0, true},
        // The keypad: digits with Num Lock, movement without; 5 moves nothing.
        {"Numpad4", "4", kNone, 0x4B34, 0, true},
        {"Numpad4", "ArrowLeft", kNone, 0x4B00, 0, true},
        {"Numpad8", "ArrowUp", kLShift, 0x4800, 2, true},
        {"Numpad5", "Clear", kNone, 0, 0, false},
        {"Numpad0", "0", kNone, 0x5230, 0, true},
        {"NumpadDecimal", ".", kNone, 0x532E, 0, true},
        {"NumpadDecimal", "Delete", kNone, 0x5300, 0, true},
        {"NumpadAdd", "+", kNone, 0x4E2B, 0, true},
        {"NumpadMultiply", "*", kNone, 0x372A, 0, true},
        // Characters by what the layout types; Shift shows in the shift byte only.
        {"KeyA", "a", kNone, 0x1E61, 0, true},
        {"KeyA", "A", kLShift, 0x1E41, 2, true},
        {"KeyQ", "a", kNone, 0x1E61, 0, true},  // an AZERTY layout
        {"Digit1", "!", kLShift, 0x0221, 2, true},
        {"Space", " ", kNone, 0x3920, 0, true},
        {"KeyE", "\xc3\xa9", kNone, 0, 0, false},  // a character outside ASCII
        {"BracketLeft", "Dead", kNone, 0, 0, false},
        // Ctrl and the left Alt with letters give their codes, but leave the browser
        // its shortcuts.
        {"KeyR", "r", kCtrl, 0x1312, 0, false},
        {"KeyX", "x", kAlt, 0x2D00, 0, false},
        {"Digit1", "1", kCtrl, 0, 0, false},
        // F1 to F10 with each modifier; F11 and F12 are no keys of the PC read.
        {"F1", "F1", kNone, 0x3B00, 0, true},
        {"F2", "F2", kLShift, 0x5500, 2, true},
        {"F3", "F3", kCtrl, 0x6000, 0, false},
        {"F10", "F10", kAlt, 0x7100, 0, false},
        {"F11", "F11", kNone, 0, 0, false},
        {"F12", "F12", kNone, 0, 0, false},
        {"ShiftLeft", "Shift", kLShift, 0, 2, false},
        {"NumLock", "NumLock", kNone, 0, 0, false},
    };
    for (const EventCase& c : cases) {
        const WebKey k = map_key_event(c.code, c.key, c.mods);
        EXPECT_EQ(k.code, c.want) << c.code << " " << c.key;
        EXPECT_EQ(k.shift, c.shift) << c.code << " " << c.key;
        EXPECT_EQ(k.game_key, c.game_key) << c.code << " " << c.key;
    }
}

// Keys that give their code by place: the same code from the window's SDL event and
// the page's KeyboardEvent, with every combination of Shift, Ctrl and Alt.
struct Pair {
    SDL_Scancode sc;
    const char* code;
    const char* digit_key;  // the keypad's key in its digit state ("" for no keypad key)
};

TEST(WebKeys, PlacedKeysGiveTheWindowsCodes) {
    const Pair pairs[] = {
        {SDL_SCANCODE_ESCAPE, "Escape", ""},
        {SDL_SCANCODE_RETURN, "Enter", ""},
        {SDL_SCANCODE_KP_ENTER, "NumpadEnter", ""},
        {SDL_SCANCODE_TAB, "Tab", ""},
        {SDL_SCANCODE_BACKSPACE, "Backspace", ""},
        {SDL_SCANCODE_LEFT, "ArrowLeft", ""},
        {SDL_SCANCODE_RIGHT, "ArrowRight", ""},
        {SDL_SCANCODE_UP, "ArrowUp", ""},
        {SDL_SCANCODE_DOWN, "ArrowDown", ""},
        {SDL_SCANCODE_HOME, "Home", ""},
        {SDL_SCANCODE_END, "End", ""},
        {SDL_SCANCODE_PAGEUP, "PageUp", ""},
        {SDL_SCANCODE_PAGEDOWN, "PageDown", ""},
        {SDL_SCANCODE_INSERT, "Insert", ""},
        {SDL_SCANCODE_DELETE, "Delete", ""},
        {SDL_SCANCODE_F1, "F1", ""},
        {SDL_SCANCODE_F2, "F2", ""},
        {SDL_SCANCODE_F7, "F7", ""},
        {SDL_SCANCODE_F10, "F10", ""},
        {SDL_SCANCODE_F11, "F11", ""},
        {SDL_SCANCODE_F12, "F12", ""},
        {SDL_SCANCODE_KP_0, "Numpad0", "0"},
        {SDL_SCANCODE_KP_1, "Numpad1", "1"},
        {SDL_SCANCODE_KP_2, "Numpad2", "2"},
        {SDL_SCANCODE_KP_3, "Numpad3", "3"},
        {SDL_SCANCODE_KP_4, "Numpad4", "4"},
        {SDL_SCANCODE_KP_5, "Numpad5", "5"},
        {SDL_SCANCODE_KP_6, "Numpad6", "6"},
        {SDL_SCANCODE_KP_7, "Numpad7", "7"},
        {SDL_SCANCODE_KP_8, "Numpad8", "8"},
        {SDL_SCANCODE_KP_9, "Numpad9", "9"},
        {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal", "."},
        {SDL_SCANCODE_KP_PLUS, "NumpadAdd", ""},
        {SDL_SCANCODE_KP_MINUS, "NumpadSubtract", ""},
        {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply", ""},
        {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide", ""},
    };
    for (const Pair& p : pairs) {
        for (int combo = 0; combo < 16; ++combo) {
            const bool shift = combo & 1, ctrl = combo & 2, alt = combo & 4, num = combo & 8;
            unsigned mod = 0;
            if (shift) mod |= KMOD_LSHIFT;
            if (ctrl) mod |= KMOD_LCTRL;
            if (alt) mod |= KMOD_LALT;
            if (num) mod |= KMOD_NUM;
            const plat::KeyDown w = plat::window::map_keydown(p.sc, 0, mod);
            ASSERT_FALSE(w.text) << p.code;
            // The browser types the keypad's digit where Num Lock (turned around by
            // Shift) says so, and names the key otherwise.
            const bool digits = num != shift;
            const std::string key = *p.digit_key != '\0' && digits ? p.digit_key : "Unidentified";
            const WebKey k = map_key_event(p.code, key, {shift, false, ctrl, alt});
            EXPECT_EQ(k.code, w.code) << p.code << " combo " << combo;
        }
    }
}

}  // namespace
