// The keymap every control shares: command keys, movement keys and the keys it
// ignores, each a whole 16-bit BIOS key code.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/keymap.h"

using controls::command_or_move;
using core::i16;

namespace {

struct CommandCase {
    std::uint16_t ch;
    int code;
};

TEST(KeymapCommands, EveryCommandKeyGivesItsCodeAndLeavesThePoint) {
    const CommandCase cases[] = {
        {0x011B, 1},                            // Esc
        {0x2064, 2}, {0x2044, 2}, {0x5100, 2},  // d D PgDn
        {0x1F73, 3}, {0x1F53, 3}, {0x4900, 3},  // s S PgUp
        {0x1C0D, 4}, {0x0F09, 4},               // Enter Tab
        {0x2166, 5}, {0x2146, 5}, {0x4700, 5},  // f F Home
        {0x1372, 6}, {0x1352, 6}, {0x5300, 6},  // r R Del
        {0x2267, 7}, {0x2247, 7}, {0x5200, 7},  // g G Ins
    };
    for (const CommandCase& c : cases) {
        i16 x = 100, y = 200;
        EXPECT_EQ(command_or_move(&x, &y, c.ch, 12), c.code) << std::hex << c.ch;
        EXPECT_EQ(x, 100) << std::hex << c.ch;
        EXPECT_EQ(y, 200) << std::hex << c.ch;
    }
}

struct MoveCase {
    std::uint16_t ch;
    int dx, dy;
};

TEST(KeymapMovement, EveryMovementKeyMovesThePointByTheStep) {
    const MoveCase cases[] = {
        {0x4B00, -1, 0}, {0x4B34, -1, 0}, {0x246A, -1, 0}, {0x244A, -1, 0},  // left
        {0x4D00, 1, 0},  {0x4D36, 1, 0},  {0x266C, 1, 0},  {0x264C, 1, 0},   // right
        {0x4800, 0, -1}, {0x4838, 0, -1}, {0x1769, 0, -1}, {0x1749, 0, -1},  // up
        {0x5000, 0, 1},  {0x5032, 0, 1},  {0x256B, 0, 1},  {0x254B, 0, 1},   // down
    };
    for (const MoveCase& c : cases) {
        i16 x = 100, y = 200;
        EXPECT_EQ(command_or_move(&x, &y, c.ch, 7), 0) << std::hex << c.ch;
        EXPECT_EQ(x, 100 + 7 * c.dx) << std::hex << c.ch;
        EXPECT_EQ(y, 200 + 7 * c.dy) << std::hex << c.ch;
    }
}

TEST(KeymapIgnored, OtherCodesReturnZeroAndChangeNothing) {
    const std::uint16_t cases[] = {
        0x0B30, 0x0231, 0x0332, 0x0534, 0x0736, 0x0938,  // main-row digits 0 1 2 4 6 8
        0x3920,                                          // Space
        0x2004, 0x2000, 0x1F13, 0x1F00,                  // Ctrl-D, Alt-D, Ctrl-S, Alt-S
        0x7300, 0x7400, 0x9B00,                          // Ctrl-Left, Ctrl-Right, Alt-Left
        0x4737, 0x5133, 0x4939, 0x5230, 0x532E,          // keypad 7 3 9 0 . with Num Lock
        0x4C35, 0x4C00,                                  // keypad 5
        0x0E08, 0x3B00, 0x4F00, 0x0000, 0xFFFF,          // Backspace, F1, End, odd codes
        0x1C0A, 0x0F00, 0x0164,                          // Ctrl-Enter, Shift-Tab, 'd' char
    };
    for (const std::uint16_t ch : cases) {
        i16 x = 100, y = 200;
        EXPECT_EQ(command_or_move(&x, &y, ch, 12), 0) << std::hex << ch;
        EXPECT_EQ(x, 100) << std::hex << ch;
        EXPECT_EQ(y, 200) << std::hex << ch;
    }
}

TEST(KeymapCase, UpperAndLowerCaseAgree) {
    const std::uint16_t pairs[][2] = {
        {0x2064, 0x2044}, {0x1F73, 0x1F53}, {0x2166, 0x2146}, {0x1372, 0x1352}, {0x2267, 0x2247},
        {0x246A, 0x244A}, {0x266C, 0x264C}, {0x1769, 0x1749}, {0x256B, 0x254B},
    };
    for (const auto& p : pairs) {
        i16 x1 = 10, y1 = 20, x2 = 10, y2 = 20;
        EXPECT_EQ(command_or_move(&x1, &y1, p[0], 3), command_or_move(&x2, &y2, p[1], 3))
            << std::hex << p[0];
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
    }
}

TEST(KeymapLimits, ThePointIsNeverLimitedAndWrapsIn16Bits) {
    i16 x = -5, y = 0;
    EXPECT_EQ(command_or_move(&x, &y, 0x4B00, 12), 0);  // past any left edge
    EXPECT_EQ(x, -17);
    EXPECT_EQ(command_or_move(&x, &y, 0x4800, 1000), 0);
    EXPECT_EQ(y, -1000);

    i16 wx = 32767, wy = -32768;
    command_or_move(&wx, &wy, 0x4D00, 1);
    command_or_move(&wx, &wy, 0x4800, 1);
    EXPECT_EQ(wx, -32768);
    EXPECT_EQ(wy, 32767);
}

}  // namespace
