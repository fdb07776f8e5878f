// The BIOS codes of the keys that give theirs by place, with Shift, Ctrl and Alt.
#include "platform/pc_keys.h"

#include "platform/keys.h"

namespace plat {
namespace {

// A key that never types text: its code alone, with Shift, with Ctrl, with Alt
// (0 where the BIOS read gives nothing).
struct Special {
    PcKey key;
    std::uint16_t plain, shift, ctrl, alt;
};

constexpr Special kSpecials[] = {
    {PcKey::esc, key::Esc, key::Esc, key::Esc, 0},
    {PcKey::enter, key::Enter, key::Enter, 0x1C0A, 0},
    {PcKey::kp_enter, key::Enter, key::Enter, 0x1C0A, 0},
    {PcKey::tab, key::Tab, 0x0F00, 0, 0},
    {PcKey::backspace, key::Backspace, key::Backspace, 0x0E7F, 0},
    {PcKey::left, key::Left, key::Left, 0x7300, 0},
    {PcKey::right, key::Right, key::Right, 0x7400, 0},
    {PcKey::up, key::Up, key::Up, 0, 0},
    {PcKey::down, key::Down, key::Down, 0, 0},
    {PcKey::home, key::Home, key::Home, 0x7700, 0},
    {PcKey::end, key::End, key::End, 0x7500, 0},
    {PcKey::pgup, key::PgUp, key::PgUp, 0x8400, 0},
    {PcKey::pgdn, key::PgDn, key::PgDn, 0x7600, 0},
    {PcKey::ins, key::Ins, key::Ins, 0, 0},
    {PcKey::del, key::Del, key::Del, 0, 0},
};

// Keypad keys whose code is the same whatever the lock state.
struct PadFixed {
    PcKey key;
    std::uint16_t code;
};

constexpr PadFixed kPadFixed[] = {
    {PcKey::kp_plus, key::KpPlus},
    {PcKey::kp_minus, key::KpMinus},
    {PcKey::kp_multiply, key::KpMultiply},
    {PcKey::kp_divide, key::KpDivide},
};

int index_in(PcKey key, PcKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

}  // namespace

KeyDown map_pc_key(PcKey pc, char letter, PcMods m) {
    for (const Special& s : kSpecials) {
        if (s.key != pc) continue;
        if (m.alt) return {s.alt, false};
        if (m.ctrl) return {s.ctrl, false};
        return {m.shift ? s.shift : s.plain, false};
    }
    if (pc >= PcKey::f1 && pc <= PcKey::f10) {
        const int n = index_in(pc, PcKey::f1) + 1;
        if (m.alt) return {key::AltF(n), false};
        if (m.ctrl) return {key::CtrlF(n), false};
        if (m.shift) return {key::ShiftF(n), false};
        return {key::F(n), false};
    }
    if (pc >= PcKey::kp0 && pc <= PcKey::kp_period) {
        if (m.alt || m.ctrl) return {0, false};
        const key::Pad& p = key::kPad[index_in(pc, PcKey::kp0)];
        return {m.pad_digits ? p.digit : p.move, false};
    }
    for (const PadFixed& p : kPadFixed) {
        if (p.key == pc) return {(m.alt || m.ctrl) ? std::uint16_t{0} : p.code, false};
    }
    if (pc == PcKey::modifier) return {0, false};
    if (m.ctrl || m.alt) {
        if (letter >= 'a' && letter <= 'z') {
            // The letter's scan code on the main block of a US keyboard.
            const auto scan = static_cast<std::uint16_t>(ascii_key(letter) & 0xFF00);
            if (m.alt) return {scan, false};
            return {static_cast<std::uint16_t>(scan | (letter - 'a' + 1)), false};
        }
        return {0, false};
    }
    return {0, true};
}

std::uint8_t pc_shift_byte(bool left, bool right) {
    std::uint8_t b = 0;
    if (right) b |= kRightShift;
    if (left) b |= kLeftShift;
    return b;
}

}  // namespace plat
