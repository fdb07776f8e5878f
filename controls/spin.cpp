// "S : SPIN": a marker over the picture of the cue ball in the side panel chooses
// where the cue strikes; its offset from the picture's centre is the spin setting.
#include "controls/controls.h"
#include "controls/keymap.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "session/input.h"

namespace controls {

using core::i16;

int spin(session::Run& g, const plat::Image& cursor) {
    core::ShotSettings& s = g.s;
    const core::Geometry& geo = g.geo;
    plat::Framebuffer& fb = g.io.gfx();

    core::Where& w = g.where;
    const bool again = entered_again(g);
    w.place = core::Place::spin;
    w.player = g.m.order;
    s.macci = 0;
    // Entered again, the marker is where it was left, which is inside the ellipse.
    i16 x = again ? w.spin_x : core::wrap16(s.sx);
    i16 y = again ? w.spin_y : core::wrap16(s.sy);
    i16 sox = 0, soy = 0;

    for (;;) {
        // Keep the marker's centre inside the ellipse that keeps the marker on the
        // picture; a step across it is undone.
        if (!spin_inside(geo, x, y)) {
            x = sox;
            y = soy;
        }
        w.spin_x = x;
        w.spin_y = y;
        const int left = core::sprite_left(geo, x), top = core::sprite_top(geo, y);
        fb.put_image(left, top, cursor, plat::PutMode::exclusive_or);
        const std::uint16_t ch = session::read_key(g);
        const int shift = g.io.key_shift();
        fb.put_image(left, top, cursor, plat::PutMode::exclusive_or);
        if (run_takes(g, ch)) return RUN;

        sox = x;
        soy = y;
        const int code = command_or_move(&x, &y, ch, shift_held(shift) ? 1 : 4);
        if (code != 0) {
            s.sx = x;
            s.sy = y;
            s.sp = s.sx - (geo.spx + geo.spxf) / 2;
            s.ro = s.sy - (geo.spy + geo.spyf) / 2;
            return code;
        }
    }
}

}  // namespace controls
