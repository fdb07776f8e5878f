// The 80 x 25 text screen: the console the programs write to before graphics and
// after it is closed.
#include "platform/textscreen.h"

#include <algorithm>

namespace plat {

void TextScreen::clear_screen() {
    for (auto& r : cells_) r.fill(' ');
    col_ = row_ = 1;
}

void TextScreen::move_cursor(int col, int row) {
    col_ = std::clamp(col, 1, kCols);
    row_ = std::clamp(row, 1, kRows);
}

void TextScreen::clear_to_line_end() {
    auto& r = cells_[row_ - 1];
    std::fill(r.begin() + (col_ - 1), r.end(), ' ');
}

void TextScreen::put(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            newline();
        } else if (c == '\r') {
            col_ = 1;
        } else if (c == '\b') {
            if (col_ > 1) --col_;
        } else if (c >= 0x20) {
            cells_[row_ - 1][col_ - 1] = ch;
            if (++col_ > kCols) newline();
        }
    }
}

std::string TextScreen::line(int row) const {
    if (row < 1 || row > kRows) return {};
    const auto& r = cells_[row - 1];
    std::string s(r.begin(), r.end());
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Column 1 of the next row; from the last row the whole screen moves up one row and
// the last row comes up blank.
void TextScreen::newline() {
    col_ = 1;
    if (row_ < kRows) {
        ++row_;
        return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_[kRows - 1].fill(' ');
}

}  // namespace plat
