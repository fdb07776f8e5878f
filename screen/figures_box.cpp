/*
 * Centres a block of text on the cloth and sizes it to the longest line it keeps. Lines too many
 * for the cloth's height are dropped from the end, and the drawing colour is left at the mode's
 * highest.
 */
#include "screen/figures_box.h"

#include <algorithm>

namespace screen {

namespace {

constexpr int kLine = 10;   // pixels from one line of 8 x 8 text to the next
constexpr int kMargin = 8;  // inside the border
constexpr int kCharW = 8;

}  // namespace

void draw_figures_box(session::Run& g, std::span<const std::string> lines) {
    plat::Framebuffer& fb = g.io.gfx();
    const core::Geometry& geo = g.geo;
    // At least one line is kept, however low the cloth.
    const int room = std::max(1, (geo.recyf - geo.recy - 2 * kMargin) / kLine);
    const std::size_t n = std::min(lines.size(), static_cast<std::size_t>(room));
    std::size_t widest = 0;
    for (std::size_t k = 0; k < n; ++k) widest = std::max(widest, lines[k].size());
    const int w = static_cast<int>(widest) * kCharW + 2 * kMargin;
    // The last line needs no gap below it, hence the 2 off: three lines give 30 + 16 - 2 = 44
    // pixels.
    const int h = static_cast<int>(n) * kLine + 2 * kMargin - 2;
    const int left = std::max(0, (geo.recx + geo.recxf) / 2 - w / 2);
    const int top = std::max(0, (geo.recy + geo.recyf) / 2 - h / 2);
    const int right = std::min(fb.max_x(), left + w - 1),
              bottom = std::min(fb.max_y(), top + h - 1);
    fb.set_colour(0);
    for (int y = top; y <= bottom; ++y) fb.line(left, y, right, y);
    fb.set_colour(fb.maxcolour());
    fb.rectangle(left, top, right, bottom);
    fb.rectangle(left + 2, top + 2, right - 2, bottom - 2);
    for (std::size_t k = 0; k < n; ++k)
        fb.draw_text(left + kMargin, top + kMargin + static_cast<int>(k) * kLine, lines[k].c_str());
}

}  // namespace screen
