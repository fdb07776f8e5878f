// The markers' limits, in the arithmetic the controls have always used: the spin
// marker within an ellipse inside the picture's outline, the inner massé marker
// within the ball's outline, the outer one within ten radii per axis.
#include "controls/limits.h"

namespace controls {

using core::ext;
using core::i16;
using core::i64;

i16 spin_centre_x(const core::Geometry& geo) {
    return core::wrap16((geo.spx + geo.spxf) / 2);
}

i16 spin_centre_y(const core::Geometry& geo) {
    return core::wrap16((geo.spy + geo.spyf) / 2);
}

bool spin_inside(const core::Geometry& geo, i16 x, i16 y) {
    // The picture's radius in x pixels: the panel's half-height over the aspect ratio.
    const ext ratio = geo.ratio;
    const ext r = static_cast<ext>((geo.spyf - geo.spy) / 2) / ratio;
    const ext ax = r - geo.rr;                     // horizontal semi-axis
    const ext ay = r - static_cast<ext>(geo.rry);  // vertical one, before the aspect
    const i64 dx = x - spin_centre_x(geo), dy = y - spin_centre_y(geo);
    const i64 dx2 = dx * dx, dy2 = dy * dy;
    return !(static_cast<ext>(dx2) / (ax * ax) +
                 static_cast<ext>(dy2) / (ay * ay * (ratio * ratio)) >
             1);
}

bool inner_on_ball(const core::Geometry& geo, i16 mbx, i16 mby, i16 x, i16 y) {
    const ext rry = geo.rry;
    const i64 dx = x - mbx, dy = y - mby;
    return !(static_cast<ext>(dx * dx) / (geo.rr * geo.rr) +
                 static_cast<ext>(dy * dy) / (rry * rry) >
             1);
}

bool outer_x_within(const core::Geometry& geo, i16 mbx, i16 x) {
    const core::i32 ox = x - mbx;
    return !(ox > 10 * geo.rr || ox < -10 * geo.rr);
}

bool outer_y_within(const core::Geometry& geo, i16 mby, i16 y) {
    const ext rry = geo.rry;
    const ext oy = y - mby;
    return !(oy > 10 * rry || oy < -10 * rry);
}

MasseStart masse_start(const core::Geometry& geo, i16 mbx, i16 mby) {
    return {mbx, mby, core::wrap16(mbx + geo.rr),
            core::trunc16(static_cast<ext>(mby) + static_cast<ext>(geo.rry))};
}

core::i32 gauge_force(i16 px) {
    return core::trunc32(static_cast<ext>(px + 10) * 24000 / 300);
}

}  // namespace controls
