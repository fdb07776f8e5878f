// What a view (the window, the page's canvas) shows of the screen: a copy to tell
// when the screen must be shown anew, and the screen painted as 32-bit pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/render.h"

namespace plat {

// The size of the screen's picture: the mode's in graphics, 640 x 400 for the text.
struct PictureSize {
    int w, h;
};
PictureSize picture_size(const Screen& s);

// Paint the screen's picture into `out`, `pitch` pixels from one row to the next,
// each colour packed by `pack`; `cursor_on` shows the text cursor.
void paint_screen(const Screen& s, bool cursor_on, std::uint32_t* out, std::size_t pitch,
                  std::uint32_t (*pack)(const Rgb&));

class ShownScreen {
  public:
    // Whether `s` (with the cursor in that blink phase) differs from what is shown.
    bool differs(const Screen& s, bool cursor_on) const;
    // `s` is shown now.
    void take(const Screen& s, bool cursor_on);
    // What is shown is lost (the window was uncovered, resized...).
    void invalidate() { valid_ = false; }

  private:
    bool valid_ = false;
    bool graphics_ = false;
    const Adapter* mode_ = nullptr;
    std::vector<std::uint8_t> pixels_;
    std::array<char, TextScreen::kCols * TextScreen::kRows> cells_{};
    int col_ = 0, row_ = 0;
    bool cursor_on_ = false;
};

}  // namespace plat
