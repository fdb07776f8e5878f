// The launch: the cue ball's velocity and spins from the shot settings.
#include "core/mapping.h"
#include "physics/physics.h"

namespace physics {

using core::ext;
using core::i32;
using core::i64;
using core::sub32;
using core::trunc32;
using core::wrap32;

namespace {

// A normal shot towards the aim point, with side spin and top or back spin from
// the hit point on the spin selector.
void normal_shot(core::State& st, const core::Program& prog, int o) {
    core::Balls& b = st.b;
    const core::ShotSettings& s = st.s;
    const i32 cxx = core::table_x(st.geo, s.cx);
    const i32 cyy = core::table_y(st.geo, s.cy);
    const i32 ax = sub32(cxx, b.bx[o]);  // cue ball centre to the aim point
    const i32 ay = sub32(cyy, b.by[o]);
    const ext ex = ax, ey = ay;
    float squa = static_cast<float>(core::root(ex * ex + ey * ey));
    if (squa == 0) squa = 1;
    const ext sq = squa;

    // The force is kept to a multiple of 100 first; the product wraps in 32 bits.
    const i32 f100 = s.fx / 100;
    b.dx[o] = trunc32(static_cast<ext>(wrap32(static_cast<i64>(f100) * ax)) / sq * 100);
    b.dy[o] = trunc32(static_cast<ext>(wrap32(static_cast<i64>(f100) * ay)) / sq * 100);

    const ext num = st.m.num[o];
    const bool full_strength = !prog.handicap_weakens_launch;
    const bool full_spin = full_strength || st.m.num[o] >= 300;
    if (full_spin) {
        b.spn[o] = trunc32(static_cast<ext>(wrap32(static_cast<i64>(s.sp) * 16000)) /
                           static_cast<ext>(4.2));
    } else {
        b.spn[o] =
            trunc32((num / 500 + static_cast<ext>(0.4)) * s.sp * 16000 / static_cast<ext>(4.2));
    }

    const ext force_term =
        static_cast<ext>(s.fx) * static_cast<ext>(0.3) / 24000 + static_cast<ext>(0.55);
    const ext roll = full_strength ? force_term + static_cast<ext>(0.35)
                                   : num / 500 * force_term + static_cast<ext>(0.35);
    const ext k = roll * s.ro * 16000 / (static_cast<ext>(st.geo.ratio) * 4);
    b.rlx[o] = trunc32(k * static_cast<ext>(sub32(b.by[o], cyy)) / sq);
    b.rly[o] = trunc32(k * static_cast<ext>(sub32(cxx, b.bx[o])) / sq);
}

// A massé: the cue from the cue point to the hit point, the curve from the hit
// point's offset from the ball centre. No side spin.
void masse_shot(core::State& st, const core::Program& prog, int o) {
    core::Balls& b = st.b;
    const core::ShotSettings& s = st.s;
    const i32 scxx = core::table_x(st.geo, s.scx);
    const i32 scyy = core::table_y(st.geo, s.scy);
    const i32 lcxx = core::table_x(st.geo, s.lcx);
    const i32 lcyy = core::table_y(st.geo, s.lcy);

    const ext f = static_cast<ext>(s.fx) / 128000;
    b.dx[o] = trunc32((static_cast<ext>(sub32(b.bx[o], scxx)) * static_cast<ext>(0.8) +
                       static_cast<ext>(sub32(scxx, lcxx))) *
                      f);
    b.dy[o] = trunc32((static_cast<ext>(sub32(b.by[o], scyy)) * static_cast<ext>(0.8) +
                       static_cast<ext>(sub32(scyy, lcyy))) *
                      f);

    const ext m = static_cast<ext>(s.fx) * 10 / 16000;
    const ext h =
        prog.handicap_weakens_launch
            ? static_cast<ext>(st.m.num[o]) * static_cast<ext>(0.7) / 500 + static_cast<ext>(0.3)
            : static_cast<ext>(1);
    b.rlx[o] = trunc32(static_cast<ext>(sub32(scyy, b.by[o])) * m * h);
    b.rly[o] = trunc32(static_cast<ext>(sub32(b.bx[o], scxx)) * m * h);
}

}  // namespace

void launch(core::State& st, const core::Program& prog) {
    const int o = core::cue_ball(prog, st.m);
    if (st.s.macci == 0)
        normal_shot(st, prog, o);
    else
        masse_shot(st, prog, o);
}

}  // namespace physics
