// The key legend and the credit lines above the table, and the labels of the score
// fields below it (the practice table has its own lines there).
#include "screen/legend.h"

#include "core/mapping.h"
#include "platform/keys.h"
#include "screen/display.h"

namespace screen {

using core::design_x;
using core::design_y;
using core::ext;
using core::Geometry;
using core::score_text_y;

using session::Run;

std::vector<LegendText> legend_texts(const Geometry& geo, bool practice) {
    namespace k = plat::key;
    using plat::ascii_key;
    std::vector<LegendText> out;
    auto put = [&](ext x, ext y, const char* text, std::uint16_t key) {
        out.push_back({design_x(geo, x), design_y(geo, y), text, key});
    };
    put(30, 4, "ESC : QUIT", k::Esc);
    if (!practice) put(150, 4, "R : RESET", ascii_key('r'));
    put(30, 20, "S : SPIN", ascii_key('s'));
    put(150, 20, "F : FORCE", ascii_key('f'));
    put(30, 54, "D : DIRECTION", ascii_key('d'));
    put(30, 37, "TAB : SHOOT", k::Tab);
    put(150, 37, "G : MASCEI", ascii_key('g'));
    put(160, 54, "SHIFT : ADJUST", 0);
    // The score labels share the line of the score texts.
    const int label_y = score_text_y(geo);
    if (practice) {
        // Pixels as they are, not scaled to the screen.
        out.push_back({20, label_y, "R : BALL SETTING", ascii_key('r')});
        out.push_back({220, label_y, "SPACE BAR : CHANGE BALLS IN SETTING MODE", k::Space});
    } else {
        out.push_back({design_x(geo, 50), label_y, "SCORE 1 : ", 0});
        out.push_back({design_x(geo, 320), label_y, "SCORE 2 : ", 0});
    }
    put(260, 4, "BY THE VUZUVIVI TEAM", 0);
    put(260, 20, "2026 VUZUVIVI PROJECT", 0);
    return out;
}

void draw_legend(Run& g) {
    plat::Framebuffer& fb = g.io.gfx();
    for (const LegendText& t : legend_texts(g.geo, g.prog.practice)) fb.draw_text(t.x, t.y, t.text);
}

}  // namespace screen
