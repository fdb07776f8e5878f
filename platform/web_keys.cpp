// KeyboardEvent codes named as PC keys, and the characters a press types.
#include "platform/web_keys.h"

#include "platform/keys.h"

namespace plat::web {
namespace {

struct Named {
    std::string_view code;
    PcKey key;
};

constexpr Named kNamed[] = {
    {"Escape", PcKey::esc},
    {"Enter", PcKey::enter},
    {"NumpadEnter", PcKey::kp_enter},
    {"Tab", PcKey::tab},
    {"Backspace", PcKey::backspace},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"ArrowUp", PcKey::up},
    {"ArrowDown", PcKey::down},
    {"Home", PcKey::home},
    {"End", PcKey::end},
    {"PageUp", PcKey::pgup},
    {"PageDown", PcKey::pgdn},
    {"Insert", PcKey::ins},
    {"Delete", PcKey::del},
    {"NumpadDecimal", PcKey::kp_period},
    {"NumpadAdd", PcKey::kp_plus},
    {"NumpadSubtract", PcKey::kp_minus},
    {"NumpadMultiply", PcKey::kp_multiply},
    {"NumpadDivide", PcKey::kp_divide},
    {"ShiftLeft", PcKey::modifier},
    {"ShiftRight", PcKey::modifier},
    {"ControlLeft", PcKey::modifier},
    {"ControlRight", PcKey::modifier},
    {"AltLeft", PcKey::modifier},
    {"AltRight", PcKey::modifier},
    {"MetaLeft", PcKey::modifier},
    {"MetaRight", PcKey::modifier},
    {"OSLeft", PcKey::modifier},
    {"OSRight", PcKey::modifier},
    {"CapsLock", PcKey::modifier},
    {"NumLock", PcKey::modifier},
    {"ScrollLock", PcKey::modifier},
    {"ContextMenu", PcKey::modifier},
    {"Fn", PcKey::modifier},
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "F1" to "F24": the number, 0 for anything else.
int function_number(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (const char c : code.substr(1)) {
        if (!is_digit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The one printable ASCII character `key` names, 0 for none ("Dead", "ArrowLeft", a
// character outside ASCII...).
char typed_char(std::string_view key) {
    if (key.size() != 1) return 0;
    const char c = key[0];
    return c >= 0x20 && c <= 0x7E ? c : 0;
}

}  // namespace

PcKey pc_key_of_code(std::string_view code) {
    if (const int f = function_number(code); f > 0)
        return f <= 10 ? static_cast<PcKey>(static_cast<int>(PcKey::f1) + f - 1) : PcKey::modifier;
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && is_digit(code[6]))
        return static_cast<PcKey>(static_cast<int>(PcKey::kp0) + (code[6] - '0'));
    for (const Named& n : kNamed)
        if (n.code == code) return n.key;
    return PcKey::typing;
}

WebKey map_key_event(std::string_view code, std::string_view key, EventMods mods) {
    const char c = typed_char(key);
    PcMods m;
    m.shift = mods.left_shift || mods.right_shift;
    m.ctrl = mods.ctrl;
    m.alt = mods.left_alt;
    // The browser has applied Num Lock and Shift already: a keypad key that types a
    // digit or the point is in its digit state.
    m.pad_digits = is_digit(c) || c == '.' || c == ',';
    char letter = 0;
    if (c >= 'a' && c <= 'z') letter = c;
    if (c >= 'A' && c <= 'Z') letter = static_cast<char>(c - 'A' + 'a');
    const KeyDown d = map_pc_key(pc_key_of_code(code), letter, m);
    WebKey k;
    k.code = d.text ? ascii_key(c) : d.code;
    k.shift = pc_shift_byte(mods.left_shift, mods.right_shift);
    k.game_key = k.code != 0 && !mods.ctrl && !mods.left_alt;
    return k;
}

}  // namespace plat::web
