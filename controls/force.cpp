// "F : FORCE": the 32-cell force gauge above the table. Left and right empty or fill
// one cell; leaving sets the shot force from the level.
#include "controls/controls.h"
#include "controls/keymap.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "session/input.h"

namespace controls {

using core::i16;
using core::i32;

int force(session::Run& g, const plat::Image& fcursor1, const plat::Image& fcursor2) {
    core::ShotSettings& s = g.s;
    const core::Geometry& geo = g.geo;
    plat::Framebuffer& fb = g.io.gfx();

    entered_again(g);  // the gauge's level is the shot's: nothing to take up
    g.where.place = core::Place::force;
    g.where.player = g.m.order;
    const i32 top = core::gauge_top(geo);
    i16 x = s.px;
    i16 dummy = 0;  // takes the up and down keys

    for (;;) {
        s.px = x;
        const std::uint16_t ch = session::read_key(g);
        if (run_takes(g, ch)) return RUN;
        const int code = command_or_move(&x, &dummy, ch, 10);
        if (code != 0) {
            s.fx = gauge_force(s.px);
            return code;
        }
        if (x > s.px && s.px <= 300)
            fb.put_image(core::gauge_cell_x(geo, x), top, fcursor2, plat::PutMode::copy);
        else if (x < s.px && s.px >= 10)
            fb.put_image(core::gauge_cell_x(geo, s.px), top, fcursor1, plat::PutMode::copy);
        else
            x = s.px;
    }
}

}  // namespace controls
