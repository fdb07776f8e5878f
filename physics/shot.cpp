// The shot: shot start, launch, the step loop until every ball is at rest (or the
// observer stops it) and the spin marker back to its centre; and the redraw of a
// moving ball.
#include "core/mapping.h"
#include "physics/physics.h"
#include "physics/step.h"

namespace physics {

namespace {

// The step counter is a 16-bit int: after step 32767 it wraps to -32768, and the
// loop, which runs while it is below 30, goes on until it is back at 30, in step
// 65566. A shot whose balls still move then would never rest (two balls held
// together against a cushion can feed each other rolling spin at every contact):
// it ends there, every ball stopped.
constexpr int kForcedEnd = 65536 + 30;

}  // namespace

void shot_start(core::Balls& b) {
    for (int i = 0; i < b.n; ++i) {
        b.flag[i] = 0;
        b.spn[i] = 0;
        b.dx[i] = 0;
        b.dy[i] = 0;
        b.rlx[i] = 0;
        b.rly[i] = 0;
    }
    b.her = 0;
}

void redraw(Roll& r, int i) {
    core::Balls& b = r.st.b;
    const Drawn was{b.obx[i], b.oby[i], b.him};
    b.obx[i] = b.bx[i];
    b.oby[i] = b.by[i];
    if (i == 0) b.him = b.him == 0 ? 19 : b.him - 1;
    b.scrx[i] = static_cast<core::i16>(core::screen_x(r.st.geo, b.obx[i]));
    b.scry[i] = static_cast<core::i16>(core::screen_y(r.st.geo, b.oby[i]));
    if (r.obs) r.obs->redraw(r.st, i, was);
}

bool step(Roll& r) {
    core::Balls& b = r.st.b;
    if (r.obs) r.obs->step_wait();
    b.flagmove = 0;
    r.time = core::wrap16(r.time + 1);
    ++r.step;
    b.her = static_cast<core::i16>(1 - b.her);
    if (r.obs) r.obs->drop_key();  // keys during the roll are lost
    for (int i = 0; i < b.n; ++i) move(r, i);
    if (r.obs) r.obs->step_done(r.st, r.step);
    if (r.step == kForcedEnd && b.flagmove != 0) {
        for (int i = 0; i < b.n; ++i) b.dx[i] = b.dy[i] = 0;
        return false;
    }
    return r.time < 30 || b.her == 1 || b.flagmove != 0;
}

namespace {

// The one loop of a shot. `obs` hears every point of it, `asked` only whether to stop;
// either may be null.
ShotResult run(core::State& st, const core::Program& prog, ShotObserver* obs, ShotObserver* asked) {
    ShotResult out;
    shot_start(st.b);
    if (obs) obs->shot_start(st);
    launch(st, prog);
    if (obs) obs->launched(st);

    Roll r{st, obs, out};
    if (asked != nullptr && !asked->may_stop()) asked = nullptr;
    bool stopped = false;
    // The silent shot's loop, and the loop of an observer that never stops a shot, ask
    // nothing: with the question inside it, the physics alone of the headless benchmark
    // ran about 5 % slower.
    if (asked == nullptr) {
        while (step(r)) {
        }
    } else {
        while (step(r)) {
            if (asked->stop(st, out.events, r.step)) {
                stopped = true;
                break;
            }
        }
    }
    out.steps = r.step;
    if (stopped) {
        out.end = ShotEnd::stopped;
        return out;
    }
    // A shot that ended with a ball still moving was ended by the step counter.
    out.end = st.b.flagmove != 0 ? ShotEnd::forced : ShotEnd::rested;
    if (obs) obs->rest(st, r.step);

    st.s.sp = 0;
    st.s.ro = 0;
    st.s.sx = (st.geo.spxf + st.geo.spx) / 2;
    st.s.sy = (st.geo.spyf + st.geo.spy) / 2;
    return out;
}

}  // namespace

ShotResult shoot(core::State& st, const core::Program& prog, ShotObserver& obs, Told told) {
    return run(st, prog, told == Told::all ? &obs : nullptr, &obs);
}

ShotResult shoot(core::State& st, const core::Program& prog) {
    return run(st, prog, nullptr, nullptr);
}

}  // namespace physics
