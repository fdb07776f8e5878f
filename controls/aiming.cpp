// "D : DIRECTION": the aiming cursor. A ball-sized cursor moves over the playing
// surface and a dotted guide runs from the cue ball's centre to the cursor's centre;
// the cursor's centre becomes the aim point when the control is left.
#include <cstdlib>

#include "controls/controls.h"
#include "controls/keymap.h"
#include "core/mapping.h"
#include "session/input.h"

namespace controls {

using core::i16;
using core::i32;
using core::i64;
using core::wrap32;

void guide(plat::Framebuffer& fb, int lxi, int lyi, int lxf, int lyf) {
    // All in 32-bit integers; the walk is in hundredths of a pixel.
    const i32 ddx = wrap32(static_cast<i64>(lxf) - lxi);
    const i32 ddy = wrap32(static_cast<i64>(lyf) - lyi);
    const i32 sum = wrap32(static_cast<i64>(ddx) * ddx + static_cast<i64>(ddy) * ddy);
    i32 csq = core::trunc32(core::root(static_cast<core::ext>(sum)));
    if (csq == 0) csq = 1;
    // Dots 4 pixels apart along the line.
    const i32 qxi = wrap32(static_cast<i64>(wrap32(static_cast<i64>(ddx) * 400)) / csq);
    const i32 qyi = wrap32(static_cast<i64>(wrap32(static_cast<i64>(ddy) * 400)) / csq);
    const i32 xend = wrap32(static_cast<i64>(lxf) * 100);
    const i32 yend = wrap32(static_cast<i64>(lyf) * 100);
    i32 lx = wrap32(static_cast<i64>(lxi) * 100);
    i32 ly = wrap32(static_cast<i64>(lyi) * 100);
    // Stop at the right end's column or within one pixel of its row.
    while (lx < xend && std::llabs(static_cast<i64>(ly) - yend) > 100) {
        const int px = lx / 100, py = ly / 100;
        fb.put_pixel(px, py, 15 - fb.get_pixel(px, py));
        lx = wrap32(static_cast<i64>(lx) + qxi);
        ly = wrap32(static_cast<i64>(ly) + qyi);
    }
}

namespace {

// The guide between the cue ball and the cursor, ordered left to right (the cursor
// first when it is in the ball's column or left of it).
void guide_to(plat::Framebuffer& fb, int cbx, int cby, int x, int y) {
    if (x > cbx)
        guide(fb, cbx, cby, x, y);
    else
        guide(fb, x, y, cbx, cby);
}

}  // namespace

int aim(session::Run& g, const plat::Image& cursor) {
    core::ShotSettings& s = g.s;
    const core::Geometry& geo = g.geo;
    plat::Framebuffer& fb = g.io.gfx();

    entered_again(g);  // the cursor's centre is the shot's aim point: nothing to take up
    g.where.place = core::Place::aiming;
    g.where.player = g.m.order;
    s.macci = 0;
    const int c = g.cue();
    const i16 cbx = core::wrap16(core::screen_x(geo, g.b.obx[c]));
    const i16 cby = core::wrap16(core::screen_y(geo, g.b.oby[c]));

    for (;;) {
        const int left = core::sprite_left(geo, s.x), top = core::sprite_top(geo, s.y);
        guide_to(fb, cbx, cby, s.x, s.y);
        fb.put_image(left, top, cursor, plat::PutMode::exclusive_or);

        const std::uint16_t ch = session::read_key(g);
        const int shift = g.io.key_shift();

        // Inverting the same dots and putting the sprite again restores the picture.
        guide_to(fb, cbx, cby, s.x, s.y);
        fb.put_image(left, top, cursor, plat::PutMode::exclusive_or);
        if (run_takes(g, ch)) return RUN;

        const i16 step = shift_held(shift) ? 1 : 12;
        const int code = command_or_move(&s.x, &s.y, ch, step);
        if (code != 0) {
            s.cx = s.x;
            s.cy = s.y;
            return code;
        }
        // Keep the cursor's centre on the playing surface: undo the one step that
        // took it off.
        if (s.x < geo.recx)
            s.x = core::wrap16(s.x + step);
        else if (s.x > geo.recxf)
            s.x = core::wrap16(s.x - step);
        else if (s.y < geo.recy)
            s.y = core::wrap16(s.y + step);
        else if (s.y > geo.recyf)
            s.y = core::wrap16(s.y - step);
    }
}

}  // namespace controls
