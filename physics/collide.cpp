// A ball contact: ball i put back to the touching point, the match told, and for
// approaching balls the click, the marks, the side-spin share, the velocity
// exchange of two equal masses with its losses and the rolling-spin transfer.
#include <algorithm>

#include "core/table.h"
#include "physics/step.h"
#include "physics/table_edge.h"

namespace physics {

using core::ext;
using core::i32;
using core::i64;
using core::mul32;
using core::sub32;
using core::trunc32;
using core::wrap32;

namespace {

// The fraction of ball i's step, in 1/10000, at which it first touches ball j
// standing still; negative when they already overlap.
i32 contact_point(float a, float b, i32 rx, i32 ry) {
    if (a == 0 && b == 0) return 0;
    const ext A = a, B = b;
    const ext c = A * ry / 16000 - B * rx / 16000;
    ext arg = 4 * (A * A + B * B) - c * c;
    if (arg < 0) arg = 0;  // rounding only: the search found the balls within reach
    return trunc32((-(A * rx + B * ry) - 16000 * core::root(arg)) / (A * A + B * B) * 10000);
}

}  // namespace

void collide(Roll& r, int i, int j) {
    core::Balls& b = r.st.b;
    {
        const i32 rx = sub32(b.bx[i], b.bx[j]);
        const i32 ry = sub32(b.by[i], b.by[j]);
        const float tmpdx = static_cast<float>(b.dx[i]);
        const float tmpdy = static_cast<float>(b.dy[i]);
        const i32 nn = contact_point(tmpdx, tmpdy, rx, ry);
        // Balls that already overlap, ball i slow or moving away from ball j, have
        // their earlier touching point far back along ball i's path, on the far
        // side of ball j; near a cushion that point can lie off the playing area.
        // Ball i then stops on the edge of the playing area. A ball placed by hand
        // one unit beyond the far edge line is not carried further out.
        b.bx[i] = kept_on_table(wrap32(static_cast<i64>(b.bx[i]) + mul32(b.dx[i], nn) / 10000),
                                b.bx[i], core::kHalfX);
        b.by[i] = kept_on_table(wrap32(static_cast<i64>(b.by[i]) + mul32(b.dy[i], nn) / 10000),
                                b.by[i], core::kHalfY);
    }

    const i32 rx = sub32(b.bx[i], b.bx[j]);
    const i32 ry = sub32(b.by[i], b.by[j]);
    const i32 rdx = sub32(b.dx[i], b.dx[j]);
    const i32 rdy = sub32(b.dy[i], b.dy[j]);
    const i64 innerp = -(static_cast<i64>(rx) * rdx + static_cast<i64>(ry) * rdy);

    const core::ShotEvent ev = core::contact_event(r.step, i, j, innerp >= 0);
    r.out.events.push_back(ev);
    if (r.obs) r.obs->contact(r.st, ev);
    if (innerp < 0) return;  // moving apart

    if (innerp >= 85333333 && r.obs) r.obs->click();
    b.flag[i] = 1;
    b.flag[j] = 1;

    const i32 share = wrap32(static_cast<i64>(b.spn[i]) + b.spn[j]) / 6;
    b.spn[i] = sub32(b.spn[i], share);
    b.spn[j] = sub32(b.spn[j], share);

    const i32 square = wrap32(static_cast<i64>(rx) * rx + static_cast<i64>(ry) * ry);
    const i64 X = rx, Y = ry, DX = rdx, DY = rdy;
    const i32 q = square / 30000;
    if (q != 0) {  // centres closer than about 173 units: no exchange
        const i64 djx = b.dx[j], djy = b.dy[j];
        b.dx[i] = wrap32(djx + (DX * Y - DY * X) / q * Y / 30000);
        b.dy[i] = wrap32(djy + (DY * X - DX * Y) / q * X / 30000);
        b.dx[j] = wrap32(djx + (DX * X + DY * Y) / q * X / 30000);
        b.dy[j] = wrap32(djy + (DY * Y + DX * X) / q * Y / 30000);
        b.dx[i] = mul32(b.dx[i], 85) / 100;
        b.dy[i] = mul32(b.dy[i], 85) / 100;
        b.dx[j] = mul32(b.dx[j], 80) / 100;
        b.dy[j] = mul32(b.dy[j], 80) / 100;
    }

    const i32 q2 = square / 160000;
    if (q2 != 0) {  // centres closer than about 400 units: no transfer
        const i64 tmps = static_cast<i64>(sub32(b.rly[i], b.rly[j]) / 10) * X -
                         static_cast<i64>(sub32(b.rlx[i], b.rlx[j]) / 10) * Y;
        const i64 u = tmps / 160000;
        const i64 cx = u * Y / q2, cy = u * X / q2;
        b.rlx[i] = wrap32(b.rlx[i] + cx);
        b.rlx[j] = wrap32(b.rlx[j] + cx);
        b.rly[i] = wrap32(b.rly[i] - cy);
        b.rly[j] = wrap32(b.rly[j] - cy);
    }
}

}  // namespace physics
