// The 80 x 25 text screen: cursor placement, wrapping, scrolling, clearing.
#include <gtest/gtest.h>

#include <string>

#include "platform/textscreen.h"

using plat::TextScreen;

// Checks the text screen by putting strings at chosen places and reading back rows, cells and the
// cursor. Rows and columns count from 1, and each put goes on from where the cursor was left, so
// the order of calls within a test matters. line() returns a row without its trailing blanks,
// which is why an untouched row compares equal to an empty string.
TEST(TextScreen, StartsBlankWithTheCursorHome) {
    TextScreen t;
    EXPECT_EQ(t.col(), 1);
    EXPECT_EQ(t.row(), 1);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.line(r), "");
}

// Each coordinate is clamped on its own: (0, 99) becomes (1, 25) and (200, -3) becomes (80, 1).
TEST(TextScreen, GotoxyCountsFromOneAndClamps) {
    TextScreen t;
    t.move_cursor(10, 5);
    t.put("WELCOME");
    EXPECT_EQ(t.cell(10, 5), 'W');
    EXPECT_EQ(t.line(5), std::string(9, ' ') + "WELCOME");
    EXPECT_EQ(t.col(), 17);
    t.move_cursor(0, 99);
    EXPECT_EQ(t.col(), 1);
    EXPECT_EQ(t.row(), 25);
    t.move_cursor(200, -3);
    EXPECT_EQ(t.col(), 80);
    EXPECT_EQ(t.row(), 1);
}

TEST(TextScreen, NewlineGoesToColumnOneOfTheNextRow) {
    TextScreen t;
    t.move_cursor(30, 3);
    t.put("ab\ncd");
    EXPECT_EQ(t.line(3), std::string(29, ' ') + "ab");
    EXPECT_EQ(t.line(4), "cd");
    EXPECT_EQ(t.col(), 3);
    EXPECT_EQ(t.row(), 4);
}

TEST(TextScreen, AFullRowWraps) {
    TextScreen t;
    t.move_cursor(75, 2);
    // Columns 75 to 80 take six characters; the other four go on the next row.
    t.put("0123456789");
    EXPECT_EQ(t.line(2), std::string(74, ' ') + "012345");
    EXPECT_EQ(t.line(3), "6789");
    EXPECT_EQ(t.col(), 5);
    EXPECT_EQ(t.row(), 3);
    // Exactly filling a row leaves the cursor at the start of the next one.
    t.move_cursor(1, 10);
    t.put(std::string(80, 'x'));
    EXPECT_EQ(t.col(), 1);
    EXPECT_EQ(t.row(), 11);
}

TEST(TextScreen, ScrollsAtRowTwentyFive) {
    TextScreen t;
    t.put("top");
    t.move_cursor(1, 2);
    t.put("second");
    t.move_cursor(1, 25);
    t.put("last\nnew");
    EXPECT_EQ(t.line(1), "second");
    EXPECT_EQ(t.line(24), "last");
    EXPECT_EQ(t.line(25), "new");
    EXPECT_EQ(t.row(), 25);
    EXPECT_EQ(t.col(), 4);
    // Wrapping off the last row scrolls too.
    t.move_cursor(78, 25);
    t.put("ABCD");
    EXPECT_EQ(t.line(23), "last");
    // The row is exactly full: 3 letters, 74 blanks and ABC in columns 78 to 80. D then wraps and
    // scrolls.
    EXPECT_EQ(t.line(24), "new" + std::string(74, ' ') + "ABC");
    EXPECT_EQ(t.line(25), "D");
    EXPECT_EQ(t.line(1), "");
}

TEST(TextScreen, ClreolBlanksToTheEndOfTheRowAndKeepsTheCursor) {
    TextScreen t;
    t.move_cursor(1, 12);
    t.put("PLAYER 1 (from 30 to 500) : 120");
    t.move_cursor(1, 13);
    t.put("below");
    t.move_cursor(8, 12);
    t.clear_to_line_end();
    // Column 8 held the player's digit; the blank left in column 7 is trimmed by line().
    EXPECT_EQ(t.line(12), "PLAYER");
    EXPECT_EQ(t.line(13), "below");
    EXPECT_EQ(t.col(), 8);
    EXPECT_EQ(t.row(), 12);
    t.move_cursor(1, 12);
    t.clear_to_line_end();
    EXPECT_EQ(t.line(12), "");
}

TEST(TextScreen, LineDropsOnlyTrailingBlanks) {
    TextScreen t;
    t.move_cursor(3, 7);
    t.put("a  b   ");
    EXPECT_EQ(t.line(7), "  a  b");
    // Rows outside 1 to 25 read as empty.
    EXPECT_EQ(t.line(0), "");
    EXPECT_EQ(t.line(26), "");
}

TEST(TextScreen, ControlCharacters) {
    TextScreen t;
    t.put("abc\rX");  // back to column 1
    EXPECT_EQ(t.line(1), "Xbc");
    // X left the cursor in column 2, so the first backspace reaches column 1 and the second has no
    // effect.
    t.put("\b\bY");  // one column left (stops at column 1)
    EXPECT_EQ(t.line(1), "Ybc");
    t.put("\x01\x07\t");  // not shown, the cursor stays
    EXPECT_EQ(t.col(), 2);
    EXPECT_EQ(t.line(1), "Ybc");
    t.clear_screen();
    EXPECT_EQ(t.line(1), "");
    EXPECT_EQ(t.col(), 1);
}
