// The screen's picture in 32-bit pixels, and the copy of what a view shows.
#include "platform/shown_screen.h"

namespace plat {

namespace {

// The graphics flag alone is not enough: without a mode or with an empty frame buffer the text
// page is shown. picture_size and paint_screen both ask here, so size and pixels agree.
bool graphics_shown(const Screen& s) {
    return s.graphics && s.mode != nullptr && s.fb.width() > 0;
}

}  // namespace

PictureSize picture_size(const Screen& s) {
    if (graphics_shown(s)) return {s.fb.width(), s.fb.height()};
    return {kTextW, kTextH};
}

// `pitch` counts pixels, not bytes, and may exceed the width: a texture row of 2560 bytes is a
// pitch of 640. `out` must hold picture_size's height in such rows.
void paint_screen(const Screen& s, bool cursor_on, std::uint32_t* out, std::size_t pitch,
                  std::uint32_t (*pack)(const Rgb&)) {
    const PictureSize size = picture_size(s);
    if (graphics_shown(s)) {
        std::uint32_t lut[16] = {};
        const std::vector<Rgb> pal = mode_palette(*s.mode);
        // Packs each colour once instead of once per pixel. Entries past a short palette stay 0,
        // and the mask below keeps the index inside the table: 18 reads entry 2.
        for (std::size_t i = 0; i < 16 && i < pal.size(); ++i) lut[i] = pack(pal[i]);
        const std::vector<std::uint8_t>& px = s.fb.pixels();
        for (int y = 0; y < size.h; ++y) {
            std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
            const std::uint8_t* in = px.data() + static_cast<std::size_t>(y) * size.w;
            for (int x = 0; x < size.w; ++x) row[x] = lut[in[x] & 15];
        }
        return;
    }
    const std::vector<Rgb> rgb = render_text(s.text);
    for (int y = 0; y < size.h; ++y) {
        std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
        const Rgb* in = rgb.data() + static_cast<std::size_t>(y) * size.w;
        for (int x = 0; x < size.w; ++x) row[x] = pack(in[x]);
    }
    // Drawn after the text, which would otherwise cover it; graphics have returned by now and get
    // no cursor.
    if (cursor_on) {
        const CursorBar bar = text_cursor(s.text);
        const std::uint32_t grey = pack(kPalette16[7]);
        for (int y = bar.y; y < bar.y + bar.h; ++y) {
            std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
            for (int x = bar.x; x < bar.x + bar.w; ++x) row[x] = grey;
        }
    }
}

bool ShownScreen::differs(const Screen& s, bool cursor_on) const {
    if (!valid_) return true;
    if (s.graphics != graphics_) return true;
    // The mode counts as well as the pixels, because the same indices look different under another
    // palette. The cursor phase is ignored here.
    if (s.graphics) return s.mode != mode_ || s.fb.pixels() != pixels_;
    if (s.text.col() != col_ || s.text.row() != row_) return true;
    if (cursor_on != cursor_on_) return true;
    // Cells are compared row by row, in the order take() stores them; the two loops must stay
    // alike.
    std::size_t k = 0;
    for (int r = 1; r <= TextScreen::kRows; ++r) {
        for (int c = 1; c <= TextScreen::kCols; ++c) {
            if (s.text.cell(c, r) != cells_[k++]) return true;
        }
    }
    return false;
}

void ShownScreen::take(const Screen& s, bool cursor_on) {
    graphics_ = s.graphics;
    mode_ = s.mode;
    // Only the half in use is copied. The other goes stale, but differs() checks graphics_ first,
    // so a switch of kind counts as a change before old cells or pixels are compared.
    if (s.graphics) {
        pixels_ = s.fb.pixels();
    } else {
        std::size_t k = 0;
        for (int r = 1; r <= TextScreen::kRows; ++r) {
            for (int c = 1; c <= TextScreen::kCols; ++c) cells_[k++] = s.text.cell(c, r);
        }
        col_ = s.text.col();
        row_ = s.text.row();
    }
    cursor_on_ = cursor_on;
    valid_ = true;
}

}  // namespace plat
