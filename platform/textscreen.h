// The 80 x 25 text screen shown before graphics and after it is closed.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plat {

class TextScreen {
  public:
    static constexpr int kCols = 80;
    static constexpr int kRows = 25;

    TextScreen() { clear_screen(); }
    // Blank screen, cursor at column 1, row 1.
    void clear_screen();
    // Cursor to column `col`, row `row`, both counted from 1; out-of-range values are clamped.
    void move_cursor(int col, int row);
    // Blank from the cursor to the end of its row; the cursor stays.
    void clear_to_line_end();
    // Write text at the cursor: '\n' goes to column 1 of the next row, a full row wraps,
    // writing past row 25 scrolls the screen up one row. Bytes below 0x20 other than
    // '\n' and '\r' are not shown; '\r' goes to column 1; '\b' moves one column left.
    void put(std::string_view text);
    int col() const { return col_; }
    int row() const { return row_; }
    char cell(int col, int row) const { return cells_[row - 1][col - 1]; }
    // Row `row` (1..25) with trailing blanks dropped.
    std::string line(int row) const;

  private:
    void newline();
    std::array<std::array<char, kCols>, kRows> cells_{};
    int col_ = 1, row_ = 1;
};

}  // namespace plat
