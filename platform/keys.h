// BIOS key codes: scan code in the high byte, ASCII character in the low byte. The one
// table of them: the key scripts, the window's and the page's keyboards and the game's
// keymap all take their codes from here.
#pragma once

#include <cstdint>

namespace plat {

namespace key {

constexpr std::uint16_t Esc = 0x011B, Enter = 0x1C0D, Tab = 0x0F09, Space = 0x3920,
                        Backspace = 0x0E08, Left = 0x4B00, Right = 0x4D00, Up = 0x4800,
                        Down = 0x5000, Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100,
                        Ins = 0x5200, Del = 0x5300, F11 = 0x8500, F12 = 0x8600;

// Function key n, 1 to 10: alone, with Shift, with Ctrl, with Alt.
constexpr std::uint16_t F(int n) {
    return static_cast<std::uint16_t>(0x3B00 + ((n - 1) << 8));
}
constexpr std::uint16_t ShiftF(int n) {
    return static_cast<std::uint16_t>(0x5400 + ((n - 1) << 8));
}
constexpr std::uint16_t CtrlF(int n) {
    return static_cast<std::uint16_t>(0x5E00 + ((n - 1) << 8));
}
constexpr std::uint16_t AltF(int n) {
    return static_cast<std::uint16_t>(0x6800 + ((n - 1) << 8));
}
constexpr std::uint16_t F1 = F(1), F2 = F(2), F3 = F(3), F4 = F(4), F10 = F(10),
                        ShiftF3 = ShiftF(3);

// The keypad's keys 0 to 9 and its point: the code as a digit (Num Lock on) and as
// the movement key it doubles for (0 for none: the 5).
struct Pad {
    std::uint16_t digit, move;
};
constexpr Pad kPad[11] = {
    {0x5230, Ins},   {0x4F31, End},  {0x5032, Down}, {0x5133, PgDn}, {0x4B34, Left}, {0x4C35, 0},
    {0x4D36, Right}, {0x4737, Home}, {0x4838, Up},   {0x4939, PgUp}, {0x532E, Del},
};
constexpr std::uint16_t KpPlus = 0x4E2B, KpMinus = 0x4A2D, KpMultiply = 0x372A, KpDivide = 0x352F;

}  // namespace key

// Shift state bits of the BIOS shift byte.
constexpr int kRightShift = 1, kLeftShift = 2;

// The keys key scripts name.
struct NamedKey {
    const char* name;
    std::uint16_t code;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"Esc", key::Esc},
    {"Enter", key::Enter},
    {"Tab", key::Tab},
    {"Space", key::Space},
    {"Backspace", key::Backspace},
    {"Left", key::Left},
    {"Right", key::Right},
    {"Up", key::Up},
    {"Down", key::Down},
    {"Home", key::Home},
    {"End", key::End},
    {"PgUp", key::PgUp},
    {"PgDn", key::PgDn},
    {"Ins", key::Ins},
    {"Del", key::Del},
    {"KP0", key::kPad[0].digit},
    {"KP1", key::kPad[1].digit},
    {"KP2", key::kPad[2].digit},
    {"KP3", key::kPad[3].digit},
    {"KP4", key::kPad[4].digit},
    {"KP5", key::kPad[5].digit},
    {"KP6", key::kPad[6].digit},
    {"KP7", key::kPad[7].digit},
    {"KP8", key::kPad[8].digit},
    {"KP9", key::kPad[9].digit},
    {"F1", key::F(1)},
    {"F2", key::F(2)},
    {"F3", key::F(3)},
    {"F4", key::F(4)},
    {"F5", key::F(5)},
    {"F6", key::F(6)},
    {"F7", key::F(7)},
    {"F8", key::F(8)},
    {"F9", key::F(9)},
    {"F10", key::F(10)},
    {"F11", key::F11},
    {"F12", key::F12},
};

namespace detail {

struct KeyCap {
    char plain, shifted;
    std::uint8_t scan;
};

// Every key of the main block of a US keyboard that types a character, with and
// without Shift (scan code set 1).
inline constexpr KeyCap kCaps[] = {
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11},
    {'e', 'E', 0x12},  {'r', 'R', 0x13},  {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F},  {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23},  {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34},  {'/', '?', 0x35},  {' ', ' ', 0x39},
};

}  // namespace detail

// The code of a printable ASCII character typed on the main block of a US keyboard
// (with Shift where the character needs it); 0 for anything else.
constexpr std::uint16_t ascii_key(char c) {
    for (const detail::KeyCap& k : detail::kCaps)
        if (c == k.plain || c == k.shifted)
            return static_cast<std::uint16_t>(k.scan << 8 | static_cast<unsigned char>(c));
    return 0;
}

}  // namespace plat
