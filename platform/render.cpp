// The screens as RGB pictures: the text screen in the console font, the graphics in
// the mode's colours, and the text cursor.
#include "platform/render.h"

#include <algorithm>

#include "platform/fonts.h"

namespace plat {

std::vector<Rgb> render_text(const TextScreen& t) {
    constexpr int kW = kTextW, kH = kTextH;
    const Rgb fg = kPalette16[7], bg = kPalette16[0];
    std::vector<Rgb> out(static_cast<std::size_t>(kW) * kH, bg);
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        for (int col = 1; col <= TextScreen::kCols; ++col) {
            const std::uint8_t* g = glyph8x16(static_cast<unsigned char>(t.cell(col, row)));
            for (int j = 0; j < 16; ++j) {
                // The start of pixel row j of this cell within the row-by-row picture: row 1,
                // column 2, j = 3 gives 3 * 640 + 8 = 1928.
                Rgb* line = &out[static_cast<std::size_t>((row - 1) * 16 + j) * kW + (col - 1) * 8];
                // The highest bit of a glyph byte is its leftmost pixel; clear bits keep the
                // background the picture was filled with.
                for (int i = 0; i < 8; ++i)
                    if ((g[j] >> (7 - i)) & 1) line[i] = fg;
            }
        }
    }
    return out;
}

std::vector<Rgb> render_graphics(const Framebuffer& fb, const Adapter& a) {
    const std::vector<Rgb> pal = mode_palette(a);
    std::vector<Rgb> out;
    out.reserve(fb.pixels().size());
    // Only the low four bits choose the colour, so a pixel of 17 shows as colour 1.
    for (const std::uint8_t c : fb.pixels()) out.push_back(pal[c & 15]);
    return out;
}

CursorBar text_cursor(const TextScreen& t) {
    // A column outside the screen is drawn at the nearest edge: 81 counts as 80, giving x = 632.
    const int cx = (std::clamp(t.col(), 1, TextScreen::kCols) - 1) * 8;
    const int cy = (std::clamp(t.row(), 1, TextScreen::kRows) - 1) * 16;
    return {cx, cy + 13, 8, 2};
}

}  // namespace plat
