// One step of one ball: the contact search, the cushion contact or the free
// advance, the cloth's friction and the stop test, the redraw, the side-spin decay.
#include <algorithm>

#include "core/table.h"
#include "physics/step.h"
#include "physics/table_edge.h"

namespace physics {

using core::add32;
using core::ext;
using core::i32;
using core::i64;
using core::mul32;
using core::sub32;
using core::trunc32;
using core::wrap32;

namespace {

using core::Cushion;
using core::kAtEnd;
using core::kAtSide;

constexpr i32 kNoContact = 2140000000;                     // the measure before any candidate
constexpr i32 kTouch = core::kDiameter * core::kDiameter;  // touching
constexpr i32 kReach = core::kDiameter;

// The cushion's measure: twice the distance of the look-ahead centre from the
// cushion edge, squared, in 32 bits as the game computes it.
i32 cushion_measure(i32 w) {
    return mul32(mul32(4, w), w);
}

// The nearest contact of ball i in this step: a ball index, a cushion's number
// (core::Cushion), or -1 for none.
int contact_search(core::Balls& b, int i) {
    int direc = 0;
    i32 min = kNoContact;
    for (int j = 0; j < b.n; ++j) {
        if (j == i) continue;
        if (b.flag[i] != 0 && b.flag[j] != 0) {  // the pair was just resolved
            b.flag[i] = 0;
            b.flag[j] = 0;
            continue;
        }
        const i32 rx = sub32(add32(b.bx[i], b.dx[i]), b.bx[j]);
        const i32 ry = sub32(add32(b.by[i], b.dy[i]), b.by[j]);
        if (rx >= -kReach && rx <= kReach && ry >= -kReach && ry <= kReach) {
            const i32 square = rx * rx + ry * ry;  // at most 2 * 32000^2: no overflow
            if (square < min) {
                min = square;
                direc = j;
            }
        }
    }
    const i32 px = add32(b.bx[i], b.dx[i]);
    const i32 py = add32(b.by[i], b.dy[i]);
    const i32 wall[4] = {add32(px, core::kHalfX), sub32(core::kHalfX, px), add32(py, core::kHalfY),
                         sub32(core::kHalfY, py)};
    for (int k = 0; k < 4; ++k) {
        const i32 w = wall[k];
        if (w > core::kRadius) continue;
        i32 v = cushion_measure(w);
        // A look-ahead centre more than a radius beyond the edge can give a measure
        // past the touching one (the 32-bit square is then no distance at all); the
        // ball would leave the table. The cushion is then a contact like any other.
        if (w < -core::kRadius && v > kTouch) v = kTouch;
        if (v < min) {
            min = v;
            direc = static_cast<int>(Cushion::left) + k;
        }
    }
    return min > kTouch ? -1 : direc;
}

// Friction, deceleration and the stop test. True while the ball moves.
bool friction(core::Balls& b, int i) {
    const i32 tmps = add32(b.rly[i], b.dx[i]);  // sliding velocity of the contact point
    const i32 tmpr = sub32(b.rlx[i], b.dy[i]);
    b.dx[i] = sub32(b.dx[i], tmps / 700);
    b.rly[i] = sub32(b.rly[i], mul32(tmps / 700, 5) / 3);
    b.rlx[i] = sub32(b.rlx[i], mul32(tmpr / 700, 5) / 3);
    b.dy[i] = add32(b.dy[i], tmpr / 700);

    // The sum of squares (up to 2^63) is exact in extended precision, as here.
    const std::uint64_t sum = static_cast<std::uint64_t>(static_cast<i64>(b.dx[i]) * b.dx[i]) +
                              static_cast<std::uint64_t>(static_cast<i64>(b.dy[i]) * b.dy[i]);
    const i32 squa2 = sum < (std::uint64_t{1} << 63)
                          ? core::root32(static_cast<i64>(sum))
                          : trunc32(core::root(static_cast<ext>(sum)));
    if (squa2 <= 27) {
        b.dx[i] = 0;
        b.dy[i] = 0;
        return false;
    }
    const i32 del = 272727;
    const i32 keep = 9999 - del / squa2;
    b.dx[i] = mul32(b.dx[i], keep) / 10000;
    b.dy[i] = mul32(b.dy[i], keep) / 10000;

    const i32 sx = b.rlx[i] / 10, sy = b.rly[i] / 10;
    const i32 square = core::root32(add32(mul32(sx, sx), mul32(sy, sy)));
    if (square > 54) {
        const i32 keep_r = 999 - (del / 10) / square;
        b.rlx[i] = mul32(b.rlx[i], keep_r) / 1000;
        b.rly[i] = mul32(b.rly[i], keep_r) / 1000;
    }
    return true;
}

// The rebound from a side (left/right) cushion, or with `end` an end (top/bottom)
// one: the roles of x and y exchanged.
void rebound(core::Balls& b, int i, bool end) {
    i32& across = end ? b.dy[i] : b.dx[i];
    i32& along = end ? b.dx[i] : b.dy[i];
    i32& roll = end ? b.rlx[i] : b.rly[i];
    i32& spn = b.spn[i];

    const ext check = (static_cast<ext>(spn) / static_cast<ext>(10.0)) * b.dx[i] * b.dy[i];
    if (end ? check > 0 : check < 0) {  // the side spin works against the motion
        b.dx[i] = mul32(b.dx[i], 75) / 100;
        b.dy[i] = mul32(b.dy[i], 75) / 100;
        spn = mul32(spn, 8) / 10;
    }
    if (across > 500 || across < -500) {
        // Left and bottom take the side spin off the speed along the cushion,
        // right and top add it.
        const bool adds = end ? b.by[i] <= -kAtEnd : b.bx[i] > -kAtSide;
        along = adds ? add32(along, spn / 20) : sub32(along, spn / 20);
        const i32 q = roll / across;
        if (q > 1)
            roll = sub32(roll, across);
        else if (q < -1)
            roll = add32(roll, across);
        else
            roll = 0;
    }
    across = mul32(across, -85) / 100;
}

}  // namespace

void cushion_contact(Roll& r, int i, Cushion c) {
    core::Balls& b = r.st.b;
    // Onto the contact line; the rest of the step is not travelled.
    const bool side = core::is_side(c);
    const i32 d = side ? b.dx[i] : b.dy[i];
    i32 x, y;
    if (d > 80 || d < -80) {
        const i32 line = side ? (c == Cushion::left ? -core::kCushionX : core::kCushionX)
                              : (c == Cushion::top ? -core::kCushionY : core::kCushionY);
        const i32 nn = mul32(sub32(line, side ? b.bx[i] : b.by[i]), 10000) / d;
        x = add32(b.bx[i], mul32(b.dx[i], nn) / 10000);
        y = add32(b.by[i], mul32(b.dy[i], nn) / 10000);
    } else {
        x = add32(b.bx[i], b.dx[i]);
        y = add32(b.by[i], b.dy[i]);
    }
    // A slow ball driven by its spin creeps past the contact line a little at every
    // contact; put back along its path from far beyond it, moving mostly along the
    // cushion, it could land off the playing area. It stops on its edge instead. A
    // ball placed by hand on the far edge line stands one unit beyond it: it is
    // left there, never carried further out.
    b.bx[i] = kept_on_table(x, b.bx[i], core::kHalfX);
    b.by[i] = kept_on_table(y, b.by[i], core::kHalfY);

    const bool at_side = b.bx[i] <= -kAtSide || b.bx[i] >= kAtSide;
    const bool at_end = b.by[i] <= -kAtEnd || b.by[i] >= kAtEnd;
    const bool corner = at_side && at_end;
    if (corner) {  // both components back at 70 %
        b.dx[i] = mul32(b.dx[i], -7) / 10;
        b.dy[i] = mul32(b.dy[i], -7) / 10;
        b.spn[i] /= 2;
        b.rlx[i] /= 2;
        b.rly[i] /= 2;
    }
    const core::ShotEvent ev = core::cushion_event(r.step, i, corner);
    r.out.events.push_back(ev);
    if (r.obs) r.obs->cushion(r.st, ev);
    if (corner) return;
    rebound(b, i, !at_side);
    b.spn[i] = mul32(b.spn[i], 9) / 10;
}

bool move_physics(Roll& r, int i) {
    core::Balls& b = r.st.b;
    const int direc = contact_search(b, i);
    if (direc < 0) {
        b.bx[i] = add32(b.bx[i], b.dx[i]);
        b.by[i] = add32(b.by[i], b.dy[i]);
    } else if (direc < static_cast<int>(Cushion::left)) {
        collide(r, i, direc);
    } else {
        cushion_contact(r, i, static_cast<Cushion>(direc));
    }
    return friction(b, i);
}

void spin_decay(core::Balls& b, int i) {
    b.spn[i] = mul32(b.spn[i], 991) / 1000;
}

void move(Roll& r, int i) {
    core::Balls& b = r.st.b;
    if (move_physics(r, i)) {
        if (b.her == 0) redraw(r, i);
        ++b.flagmove;
    }
    spin_decay(b, i);
}

}  // namespace physics
