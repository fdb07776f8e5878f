// The spin panel (the cue ball's face with its cross-hairs) and the force gauge, as
// the display set-up draws them once.
#include "core/mapping.h"
#include "screen/display.h"

namespace screen {

using core::ext;
using core::gauge_cell_x;
using core::Geometry;
using core::i32;
using core::trunc32;

using session::Run;

void draw_spin_panel(Run& g) {
    plat::Framebuffer& fb = g.io.gfx();
    const Geometry& geo = g.geo;
    // The panel's frame.
    fb.set_fill_style(plat::SOLID_FILL, 15);
    fb.rectangle(geo.spx, geo.spy, geo.spxf, geo.spyf);
    // A white disc spanning the panel's height, round on the screen.
    const int cx = (geo.spx + geo.spxf) / 2, cy = (geo.spy + geo.spyf) / 2;
    const int half = (geo.spyf - geo.spy) / 2;
    fb.circle(cx, cy, trunc32(static_cast<ext>(half) / static_cast<ext>(geo.ratio)));
    fb.flood_fill(cx, cy, 15);
    // Black from here on; the cross-hairs through the ball's centre.
    fb.set_colour(0);
    fb.line(cx, geo.spy, cx, geo.spyf);
    fb.line(geo.spx, cy, geo.spxf, cy);
    // The spin marker at the centre.
    g.s.sx = cx;
    g.s.sy = cy;
}

void show_force_level(Run& g) {
    plat::Framebuffer& fb = g.io.gfx();
    const Geometry& geo = g.geo;
    const i32 y = gauge_top(geo);
    for (i32 p = 0; p <= 310; p += 10)
        fb.put_image(gauge_cell_x(geo, p), y, p <= g.s.px ? *g.spr.fcursor2 : *g.spr.fcursor1,
                     plat::PutMode::copy);
}

void draw_force_gauge(Run& g) {
    g.s.px = 150;
    show_force_level(g);
    g.s.fx = trunc32(static_cast<ext>(150) * 24000 / 300);
    g.io.delay(2);
}

}  // namespace screen
