// The screens as RGB pictures: the text screen in the 8 x 16 font and the graphics in
// the mode's palette. The window, the page and the screenshots show them alike.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/adapter.h"
#include "platform/framebuffer.h"
#include "platform/palette.h"
#include "platform/textscreen.h"

namespace plat {

// The text screen's picture size: 80 x 25 cells of 8 x 16 pixels.
constexpr int kTextW = TextScreen::kCols * 8, kTextH = TextScreen::kRows * 16;
// RGB pixels of the text screen: 640 x 400, light grey on black, no cursor.
std::vector<Rgb> render_text(const TextScreen& t);
// RGB pixels of a framebuffer in its mode's palette.
std::vector<Rgb> render_graphics(const Framebuffer& fb, const Adapter& a);

// Where the text cursor shows: two pixel rows at the foot of its cell, in the text's
// colour (kPalette16[7]).
struct CursorBar {
    int x, y, w, h;
};
CursorBar text_cursor(const TextScreen& t);

}  // namespace plat
