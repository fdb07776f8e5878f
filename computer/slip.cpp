/*
 * Rates how hard a shot is and turns an intended setting into the one a hand plays. The caller
 * takes the approach from a simulated shot, gets the factors from difficulty(), multiplies them
 * with d256() and passes the product to slipped(), which widens the hand's spreads by it. Results
 * are then brought back within the controls' limits, so the setting can still be typed.
 */
#include "computer/slip.h"

#include <algorithm>
#include <cstdlib>

#include "computer/rng.h"
#include "controls/limits.h"
#include "core/mapping.h"

namespace computer {

namespace {

using core::i16;
using std::int64_t;

// One pixel nearer the centre; a coordinate already there stays put.
i16 towards(i16 v, i16 centre) {
    return static_cast<i16>(v + (v < centre) - (v > centre));
}

// The aim point on the edge of the aiming area that the cue's direction points to
// once turned by `turn` 65536ths of a radian about the cue ball's centre (bx, by).
void turned_aim(const core::Geometry& geo, int64_t bx, int64_t by, int64_t turn, Setting& s) {
    const int64_t vx = core::table_x(geo, s.ax) - bx, vy = core::table_y(geo, s.ay) - by;
    if (vx == 0 && vy == 0) return;
    // Small-angle rotation: the vector grows slightly, which is harmless because only its
    // direction is used.
    const int64_t wx = vx - turn * vy / 65536, wy = vy + turn * vx / 65536;
    // The farthest point of the turned line within the cushion lines: the nearest of
    // the crossings with the four, as a fraction num / den of (wx, wy).
    int64_t num = 1, den = 0;
    const auto crossing = [&](int64_t w, int64_t from, int64_t half) {
        if (w == 0) return;
        const int64_t n = w > 0 ? half - from : -half - from, d = w;
        const int64_t n1 = d > 0 ? n : -n, d1 = d > 0 ? d : -d;  // d1 > 0
        // Fractions are compared by cross-multiplying, which stays exact in integers; den == 0
        // means no crossing has been found yet.
        if (den == 0 || n1 * den < num * d1) {
            num = std::max<int64_t>(n1, 0);
            den = d1;
        }
    };
    crossing(wx, bx, core::kHalfX);
    crossing(wy, by, core::kHalfY);
    if (den == 0) return;
    const int64_t ex = bx + wx * num / den, ey = by + wy * num / den;
    // Mapping back to pixels can round past the edge, and the cursor must stay within recx..recxf.
    s.ax = static_cast<i16>(
        std::clamp<int64_t>(core::screen_x(geo, static_cast<core::i32>(ex)), geo.recx, geo.recxf));
    s.ay = static_cast<i16>(
        std::clamp<int64_t>(core::screen_y(geo, static_cast<core::i32>(ey)), geo.recy, geo.recyf));
}

}  // namespace

int Difficulty::d256() const {
    int64_t d = distance;
    // Dividing after each factor keeps the product in 256ths: 512 then 384 gives 768, a difficulty
    // of 3.
    for (const int f : {cut, speed, spin, masse}) d = d * f / 256;
    return static_cast<int>(d);
}

Difficulty difficulty(const ControlSnapshot& c, const Setting& set, const Approach& a) {
    Difficulty d;
    constexpr int64_t kLength = 2 * core::kHalfX;
    // The path counts up to four table lengths, so this factor ends at 1280, or 5.
    d.distance = 256 + static_cast<int>(256 * std::min<int64_t>(a.path, 4 * kLength) / kLength);
    d.cut = 256 + std::clamp(a.thin256, 0, 256);
    d.speed = 256 + 128 * std::clamp<int>(set.px, 0, 310) / 310;
    if (set.masse) {
        d.masse = 640;
    } else {
        const core::Geometry& geo = c.geo;
        const int wide = std::max(1, (geo.spxf - geo.spx) / 2),
                  high = std::max(1, (geo.spyf - geo.spy) / 2);
        // The larger of the two axis offsets counts, not their sum.
        const int off = std::max(256 * std::abs(set.sx - controls::spin_centre_x(geo)) / wide,
                                 256 * std::abs(set.sy - controls::spin_centre_y(geo)) / high);
        d.spin = 256 + std::min(off, 256) / 2;
    }
    return d;
}

Setting slipped(const Position& pos, const Setting& set, const Hand& h, int d256,
                std::uint64_t seed) {
    if (h.perfect()) return set;
    Rng r(seed);
    const ControlSnapshot& c = pos.controls;
    const core::Geometry& geo = c.geo;
    // The spreads at this difficulty, in sixteenths of a step (of a 65536th of a radian
    // for the direction).
    const auto spread = [&](int sd) { return static_cast<int>(int64_t{sd} * d256 / 256); };
    Setting out = set;
    // Whole steps of 10 match the gauge's keys.
    out.px = static_cast<i16>(std::clamp(set.px + 10 * r.slip(spread(h.force16)), 0, 310));
    const int marker = spread(h.spin16);
    if (set.masse) {
        out.scx = static_cast<i16>(set.scx + r.slip(marker));
        out.scy = static_cast<i16>(set.scy + r.slip(marker));
        // Relies on the ball's centre passing the test, since that is where the walk ends.
        while (!controls::inner_on_ball(geo, c.mbx, c.mby, out.scx, out.scy)) {
            out.scx = towards(out.scx, c.mbx);
            out.scy = towards(out.scy, c.mby);
        }
        // Even offsets keep the parity that two-pixel keys need; an axis out of limits returns to
        // its intended place.
        out.lcx = static_cast<i16>(set.lcx + 2 * r.slip(marker));
        out.lcy = static_cast<i16>(set.lcy + 2 * r.slip(marker));
        if (!controls::outer_x_within(geo, c.mbx, out.lcx)) out.lcx = set.lcx;
        if (!controls::outer_y_within(geo, c.mby, out.lcy)) out.lcy = set.lcy;
        return out;
    }
    const int cue = pos.cue();
    // The aim spread is in whole 65536ths, hence the 16 for a draw that takes sixteenths. Draw
    // order matters: changing it changes what a seed gives.
    const int turn = r.slip(16 * spread(h.aim));
    if (turn != 0) turned_aim(geo, pos.st.b.bx[cue], pos.st.b.by[cue], turn, out);
    out.sx = static_cast<i16>(set.sx + r.slip(marker));
    out.sy = static_cast<i16>(set.sy + r.slip(marker));
    const i16 mx = controls::spin_centre_x(geo), my = controls::spin_centre_y(geo);
    while (!controls::spin_inside(geo, out.sx, out.sy)) {
        out.sx = towards(out.sx, mx);
        out.sy = towards(out.sy, my);
    }
    return out;
}

}  // namespace computer
