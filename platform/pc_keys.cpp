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
    {PcKey::esc, 0x011B, 0x011B, 0x011B, 0},
    {PcKey::enter, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {PcKey::kp_enter, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {PcKey::tab, 0x0F09, 0x0F00, 0, 0},
    {PcKey::backspace, 0x0E08, 0x0E08, 0x0E7F, 0},
    {PcKey::left, 0x4B00, 0x4B00, 0x7300, 0},
    {PcKey::right, 0x4D00, 0x4D00, 0x7400, 0},
    {PcKey::up, 0x4800, 0x4800, 0, 0},
    {PcKey::down, 0x5000, 0x5000, 0, 0},
    {PcKey::home, 0x4700, 0x4700, 0x7700, 0},
    {PcKey::end, 0x4F00, 0x4F00, 0x7500, 0},
    {PcKey::pgup, 0x4900, 0x4900, 0x8400, 0},
    {PcKey::pgdn, 0x5100, 0x5100, 0x7600, 0},
    {PcKey::ins, 0x5200, 0x5200, 0, 0},
    {PcKey::del, 0x5300, 0x5300, 0, 0},
};

// The keypad from 0 to 9 and its point: the code as a digit and as a movement key
// (0 for none).
struct Pad {
    std::uint16_t digit, move;
};

constexpr Pad kPad[] = {
    {0x5230, 0x5200}, {0x4F31, 0x4F00}, {0x5032, 0x5000}, {0x5133, 0x5100},
    {0x4B34, 0x4B00}, {0x4C35, 0},      {0x4D36, 0x4D00}, {0x4737, 0x4700},
    {0x4838, 0x4800}, {0x4939, 0x4900}, {0x532E, 0x5300},
};

// Keypad keys whose code is the same whatever the lock state.
struct PadFixed {
    PcKey key;
    std::uint16_t code;
};

constexpr PadFixed kPadFixed[] = {
    {PcKey::kp_plus, 0x4E2B},
    {PcKey::kp_minus, 0x4A2D},
    {PcKey::kp_multiply, 0x372A},
    {PcKey::kp_divide, 0x352F},
};

int index_in(PcKey key, PcKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

}  // namespace

KeyDown map_pc_key(PcKey key, char letter, PcMods m) {
    for (const Special& s : kSpecials) {
        if (s.key != key) continue;
        if (m.alt) return {s.alt, false};
        if (m.ctrl) return {s.ctrl, false};
        return {m.shift ? s.shift : s.plain, false};
    }
    if (key >= PcKey::f1 && key <= PcKey::f10) {
        const auto n = static_cast<std::uint16_t>(index_in(key, PcKey::f1) << 8);
        if (m.alt) return {static_cast<std::uint16_t>(0x6800 + n), false};
        if (m.ctrl) return {static_cast<std::uint16_t>(0x5E00 + n), false};
        if (m.shift) return {static_cast<std::uint16_t>(0x5400 + n), false};
        return {static_cast<std::uint16_t>(0x3B00 + n), false};
    }
    if (key >= PcKey::kp0 && key <= PcKey::kp_period) {
        if (m.alt || m.ctrl) return {0, false};
        const Pad& p = kPad[index_in(key, PcKey::kp0)];
        return {m.pad_digits ? p.digit : p.move, false};
    }
    for (const PadFixed& p : kPadFixed) {
        if (p.key == key) return {(m.alt || m.ctrl) ? std::uint16_t{0} : p.code, false};
    }
    if (key == PcKey::modifier) return {0, false};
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
