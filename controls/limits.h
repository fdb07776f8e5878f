// What the controls allow and give: where the spin marker and the two massé markers
// may stand (the tests applied after every move), where the massé markers start, and
// the force a gauge level gives; shared with whoever plans moves of the controls.
#pragma once

#include "core/state.h"

namespace controls {

// The centre of the spin panel's picture of the cue ball.
core::i16 spin_centre_x(const core::Geometry& geo);
core::i16 spin_centre_y(const core::Geometry& geo);
// Whether the spin marker's centre at (x, y) keeps the marker within the picture.
bool spin_inside(const core::Geometry& geo, core::i16 x, core::i16 y);

// Whether the inner massé marker at (x, y) lies within the outline of the cue ball
// drawn at (mbx, mby).
bool inner_on_ball(const core::Geometry& geo, core::i16 mbx, core::i16 mby, core::i16 x,
                   core::i16 y);
// Whether the outer massé marker's x (or y) lies within ten ball radii of the cue
// ball's centre on that axis.
bool outer_x_within(const core::Geometry& geo, core::i16 mbx, core::i16 x);
bool outer_y_within(const core::Geometry& geo, core::i16 mby, core::i16 y);

// The massé markers where the control puts them when it opens afresh: the inner one
// on the ball's centre (mbx, mby), the outer one a radius right of and below it.
struct MasseStart {
    core::i16 ix, iy, ox, oy;
};
MasseStart masse_start(const core::Geometry& geo, core::i16 mbx, core::i16 mby);

// The shot force `fx` of gauge level `px` (800 a filled cell).
core::i32 gauge_force(core::i16 px);

}  // namespace controls
