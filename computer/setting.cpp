// The settings a shot leaves for the launch, and which ones the controls can reach.
#include "computer/setting.h"

#include "controls/limits.h"
#include "core/mapping.h"

namespace computer {

using core::i16;

ControlSnapshot controls_of(const core::Geometry& geo, const core::ShotSettings& s,
                            const core::Balls& b, const core::Program& prog, const core::Match& m,
                            int cue) {
    ControlSnapshot c;
    c.geo = geo;
    c.s = s;
    c.mbx = core::wrap16(core::screen_x(geo, b.obx[cue]));
    c.mby = core::wrap16(core::screen_y(geo, b.oby[cue]));
    c.masse_open = !prog.masse_gate || m.num[cue] >= 200;
    return c;
}

core::ShotSettings settled(const ControlSnapshot& from, const Setting& set) {
    core::ShotSettings s = from.s;
    s.px = set.px;
    s.fx = controls::gauge_force(set.px);
    if (set.masse) {
        // The aiming cursor, left at once, keeps its place as the aim point.
        s.cx = s.x;
        s.cy = s.y;
        s.macci = 1;
        s.scx = set.scx;
        s.scy = set.scy;
        s.lcx = set.lcx;
        s.lcy = set.lcy;
    } else {
        s.macci = 0;
        s.x = s.cx = set.ax;
        s.y = s.cy = set.ay;
        s.sx = set.sx;
        s.sy = set.sy;
        s.sp = set.sx - controls::spin_centre_x(from.geo);
        s.ro = set.sy - controls::spin_centre_y(from.geo);
    }
    return s;
}

bool reachable(const ControlSnapshot& from, const Setting& set) {
    const core::Geometry& geo = from.geo;
    if (set.px < 0 || set.px > 310 || set.px % 10 != 0) return false;
    if (!set.masse)
        return set.ax >= geo.recx && set.ax <= geo.recxf && set.ay >= geo.recy &&
               set.ay <= geo.recyf && controls::spin_inside(geo, set.sx, set.sy);
    if (!from.masse_open) return false;
    // The outer marker moves two pixels a key from its fresh place.
    const controls::MasseStart m = controls::masse_start(geo, from.mbx, from.mby);
    return controls::inner_on_ball(geo, from.mbx, from.mby, set.scx, set.scy) &&
           controls::outer_x_within(geo, from.mbx, set.lcx) &&
           controls::outer_y_within(geo, from.mby, set.lcy) && (set.lcx - m.ox) % 2 == 0 &&
           (set.lcy - m.oy) % 2 == 0;
}

}  // namespace computer
