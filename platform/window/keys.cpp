// Key presses of the window turned into the codes a BIOS keyboard read gives: SDL's
// scancodes named as PC keys, mapped by platform/pc_keys.
#include "platform/window/keys.h"

#include <SDL.h>

namespace plat::window {
namespace {

// Pairs one scancode with its PC key, for keys that pc_key cannot reach by counting from a
// neighbour.
struct Named {
    SDL_Scancode sc;
    PcKey key;
};

// Searched in order by pc_key. Keypad 0 is listed here because SDL numbers it after 9, outside the
// run that pc_key computes.
constexpr Named kNamed[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::esc},
    {SDL_SCANCODE_RETURN, PcKey::enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::kp_enter},
    {SDL_SCANCODE_TAB, PcKey::tab},
    {SDL_SCANCODE_BACKSPACE, PcKey::backspace},
    {SDL_SCANCODE_LEFT, PcKey::left},
    {SDL_SCANCODE_RIGHT, PcKey::right},
    {SDL_SCANCODE_UP, PcKey::up},
    {SDL_SCANCODE_DOWN, PcKey::down},
    {SDL_SCANCODE_HOME, PcKey::home},
    {SDL_SCANCODE_END, PcKey::end},
    {SDL_SCANCODE_PAGEUP, PcKey::pgup},
    {SDL_SCANCODE_PAGEDOWN, PcKey::pgdn},
    {SDL_SCANCODE_INSERT, PcKey::ins},
    {SDL_SCANCODE_DELETE, PcKey::del},
    {SDL_SCANCODE_KP_0, PcKey::kp0},
    {SDL_SCANCODE_KP_PERIOD, PcKey::kp_period},
    {SDL_SCANCODE_KP_PLUS, PcKey::kp_plus},
    {SDL_SCANCODE_KP_MINUS, PcKey::kp_minus},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::kp_multiply},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::kp_divide},
    {SDL_SCANCODE_F11, PcKey::modifier},  // the PC's 83-key read does not know them
    {SDL_SCANCODE_F12, PcKey::modifier},
};

// The two computed ranges need PcKey to number f1 to f10, and kp0 to the keypad 9, without gaps:
// SDL_SCANCODE_KP_7 gives kp0 + 1 + 6, the keypad 7.
PcKey pc_key(int scancode) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<PcKey>(static_cast<int>(PcKey::f1) + scancode - SDL_SCANCODE_F1);
    // SDL numbers the keypad 1 to 9, then 0.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<PcKey>(static_cast<int>(PcKey::kp0) + 1 + scancode - SDL_SCANCODE_KP_1);
    if (is_modifier(scancode)) return PcKey::modifier;
    for (const Named& n : kNamed)
        if (n.sc == scancode) return n.key;
    // Any key not named above, letters included, counts as a typing key.
    return PcKey::typing;
}

}  // namespace

// When the result has `text` set, the window backend takes the character from the SDL_TEXTINPUT
// event that follows.
KeyDown map_keydown(int scancode, int keycode, unsigned mod) {
    PcMods m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    // Left Alt alone counts: on many layouts right Alt is AltGr, which helps to type characters.
    m.alt = (mod & KMOD_LALT) != 0;
    // Shift turns the lock state around, as on the PC keyboard.
    m.pad_digits = ((mod & KMOD_NUM) != 0) != m.shift;
    // SDL's keycode for a letter is lower case even with Shift held, so one range is enough; other
    // keys pass 0.
    const char letter = keycode >= 'a' && keycode <= 'z' ? static_cast<char>(keycode) : 0;
    return map_pc_key(pc_key(scancode), letter, m);
}

std::uint8_t shift_byte(unsigned mod) {
    return pc_shift_byte((mod & KMOD_LSHIFT) != 0, (mod & KMOD_RSHIFT) != 0);
}

// Either Alt counts here, unlike in map_keydown. The backend asks this first, so the toggling
// Enter is not queued as a key.
bool is_fullscreen_toggle(int scancode, unsigned mod) {
    return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
           (mod & KMOD_ALT) != 0;
}

// The backend drops these presses before it marks a key as pressed, so Shift alone does not end a
// held message.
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

}  // namespace plat::window
