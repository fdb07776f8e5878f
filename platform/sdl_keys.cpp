// Key presses of the window turned into the codes a BIOS keyboard read gives.
#include "platform/sdl_keys.h"

#include <SDL.h>

#include "platform/keys.h"

namespace plat::sdl {
namespace {

// A key that never types text: its code alone, with Shift, with Ctrl, with Alt
// (0 where the BIOS read gives nothing).
struct Special {
    SDL_Scancode sc;
    std::uint16_t plain, shift, ctrl, alt;
};

constexpr Special kSpecials[] = {
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0},
    {SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0x7300, 0},
    {SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0x7400, 0},
    {SDL_SCANCODE_UP, 0x4800, 0x4800, 0, 0},
    {SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0, 0},
    {SDL_SCANCODE_HOME, 0x4700, 0x4700, 0x7700, 0},
    {SDL_SCANCODE_END, 0x4F00, 0x4F00, 0x7500, 0},
    {SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0x8400, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0},
    {SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0, 0},
    {SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0, 0},
};

// The keypad: the code with Num Lock on (digit) and off (movement, 0 for none).
struct Pad {
    SDL_Scancode sc;
    std::uint16_t digit, move;
};

constexpr Pad kPad[] = {
    {SDL_SCANCODE_KP_0, 0x5230, 0x5200},      {SDL_SCANCODE_KP_1, 0x4F31, 0x4F00},
    {SDL_SCANCODE_KP_2, 0x5032, 0x5000},      {SDL_SCANCODE_KP_3, 0x5133, 0x5100},
    {SDL_SCANCODE_KP_4, 0x4B34, 0x4B00},      {SDL_SCANCODE_KP_5, 0x4C35, 0},
    {SDL_SCANCODE_KP_6, 0x4D36, 0x4D00},      {SDL_SCANCODE_KP_7, 0x4737, 0x4700},
    {SDL_SCANCODE_KP_8, 0x4838, 0x4800},      {SDL_SCANCODE_KP_9, 0x4939, 0x4900},
    {SDL_SCANCODE_KP_PERIOD, 0x532E, 0x5300},
};

// Keypad keys whose code is the same whatever the lock state.
struct PadFixed {
    SDL_Scancode sc;
    std::uint16_t code;
};

constexpr PadFixed kPadFixed[] = {
    {SDL_SCANCODE_KP_PLUS, 0x4E2B},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A},
    {SDL_SCANCODE_KP_DIVIDE, 0x352F},
};

bool shifted(unsigned mod) {
    return (mod & KMOD_SHIFT) != 0;
}
bool ctrl(unsigned mod) {
    return (mod & KMOD_CTRL) != 0;
}
// Only the left Alt counts as Alt: the right one is AltGr on many layouts and types
// characters.
bool alt(unsigned mod) {
    return (mod & KMOD_LALT) != 0;
}

// The US main-block scan code of a letter key, from the letter the layout gives it.
std::uint16_t letter_scan(int keycode) {
    return static_cast<std::uint16_t>(ascii_key(static_cast<char>(keycode)) & 0xFF00);
}

}  // namespace

KeyDown map_keydown(int scancode, int keycode, unsigned mod) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    for (const Special& s : kSpecials) {
        if (s.sc != sc) continue;
        if (alt(mod)) return {s.alt, false};
        if (ctrl(mod)) return {s.ctrl, false};
        return {shifted(mod) ? s.shift : s.plain, false};
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        const auto n = static_cast<std::uint16_t>((sc - SDL_SCANCODE_F1) << 8);
        if (alt(mod)) return {static_cast<std::uint16_t>(0x6800 + n), false};
        if (ctrl(mod)) return {static_cast<std::uint16_t>(0x5E00 + n), false};
        if (shifted(mod)) return {static_cast<std::uint16_t>(0x5400 + n), false};
        return {static_cast<std::uint16_t>(0x3B00 + n), false};
    }
    for (const Pad& p : kPad) {
        if (p.sc != sc) continue;
        if (alt(mod) || ctrl(mod)) return {0, false};
        // Shift turns the lock state around, as on the PC keyboard.
        const bool digits = ((mod & KMOD_NUM) != 0) != shifted(mod);
        return {digits ? p.digit : p.move, false};
    }
    for (const PadFixed& p : kPadFixed) {
        if (p.sc == sc) return {(alt(mod) || ctrl(mod)) ? std::uint16_t{0} : p.code, false};
    }
    if (ctrl(mod) || alt(mod)) {
        if (keycode >= 'a' && keycode <= 'z') {
            const std::uint16_t scan = letter_scan(keycode);
            if (alt(mod)) return {scan, false};
            return {static_cast<std::uint16_t>(scan | (keycode - 'a' + 1)), false};
        }
        return {0, false};
    }
    // Modifiers alone, and F11, F12, which the PC's 83-key read does not know, give
    // nothing; every other key may type a character.
    if (is_modifier(scancode) || sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) {
        return {0, false};
    }
    return {0, true};
}

std::uint8_t shift_byte(unsigned mod) {
    std::uint8_t b = 0;
    if (mod & KMOD_RSHIFT) b |= kRightShift;
    if (mod & KMOD_LSHIFT) b |= kLeftShift;
    return b;
}

bool is_fullscreen_toggle(int scancode, unsigned mod) {
    // Either Enter with either Alt will do, unlike map_keydown, which counts left Alt alone.
    return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
           (mod & KMOD_ALT) != 0;
}

// pc_key asks this too, so a key added here also changes what map_keydown makes of it.
bool is_modifier(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
        case SDL_SCANCODE_MODE:
            return true;
        default:
            return false;
    }
}

}  // namespace plat::sdl
