// The key legend and the credit lines above the table, and the labels of the score
// fields below it (the practice table has its own lines there).
#include "core/mapping.h"
#include "screen/display.h"

namespace screen {

using core::design_x;
using core::design_y;
using core::ext;
using core::Geometry;
using core::score_text_y;

using session::Run;

void draw_legend(Run& g) {
    plat::Framebuffer& fb = g.io.gfx();
    const Geometry& geo = g.geo;
    // The score labels share the line of the score texts.
    const int label_y = score_text_y(geo);
    auto put = [&](ext x, ext y, const char* text) {
        fb.draw_text(design_x(geo, x), design_y(geo, y), text);
    };
    const bool practice = g.prog.practice;

    put(30, 4, "ESC : QUIT");
    if (!practice) put(150, 4, "R : RESET");
    put(30, 20, "S : SPIN");
    put(150, 20, "F : FORCE");
    put(30, 54, "D : DIRECTION");
    put(30, 37, "TAB : SHOOT");
    put(150, 37, "G : MASCEI");
    put(160, 54, "SHIFT : ADJUST");
    if (practice) {
        // Pixels as they are, not scaled to the screen.
        fb.draw_text(20, label_y, "R : BALL SETTING");
        fb.draw_text(220, label_y, "SPACE BAR : CHANGE BALLS IN SETTING MODE");
    } else {
        fb.draw_text(design_x(geo, 50), label_y, "SCORE 1 : ");
        fb.draw_text(design_x(geo, 320), label_y, "SCORE 2 : ");
    }
    put(260, 4, "BY THE VUZUVIVI TEAM");
    put(260, 20, "2026 VUZUVIVI PROJECT");
}

}  // namespace screen
