// The shot: shot start, launch, the step loop until every ball is at rest, the
// spin marker back to its centre and the end-of-shot rule; and the redraw of a
// moving ball by exclusive-or.
#include <nlohmann/json.hpp>

#include "core/mapping.h"
#include "physics/physics.h"
#include "screen/display.h"

namespace physics {

namespace {

using nlohmann::json;

// The step counter is a 16-bit int: after step 32767 it wraps to -32768, and the
// loop, which runs while it is below 30, goes on until it is back at 30, in step
// 65566. A shot whose balls still move then would never rest (two balls held
// together against a cushion can feed each other rolling spin at every contact):
// it ends there, every ball stopped.
constexpr int kForcedEnd = 65536 + 30;

void trace_shot(core::Game& g) {
    const core::Balls& b = g.b;
    const core::ShotSettings& s = g.s;
    json balls = json::array();
    for (int i = 0; i < b.n; ++i) balls.push_back({b.bx[i], b.by[i]});
    json ev = {{"ev", "shot"}, {"n", g.shots}, {"cue", g.cue()}, {"cx", s.cx},       {"cy", s.cy},
               {"fx", s.fx},   {"sp", s.sp},   {"ro", s.ro},     {"macci", s.macci}, {"scx", s.scx},
               {"scy", s.scy}, {"lcx", s.lcx}, {"lcy", s.lcy},   {"balls", balls}};
    g.rules.trace_shot(g, ev);
    g.io.trace.write(ev);
}

void trace_launch(core::Game& g) {
    const core::Balls& b = g.b;
    const int o = g.cue();
    g.io.trace.write({{"ev", "launch"},
                      {"dx", b.dx[o]},
                      {"dy", b.dy[o]},
                      {"spn", b.spn[o]},
                      {"rlx", b.rlx[o]},
                      {"rly", b.rly[o]}});
}

void trace_step(core::Game& g) {
    const core::Balls& b = g.b;
    json all = json::array();
    for (int i = 0; i < b.n; ++i)
        all.push_back({b.bx[i], b.by[i], b.dx[i], b.dy[i], b.spn[i], b.rlx[i], b.rly[i]});
    g.io.trace.write({{"ev", "step"}, {"t", g.step}, {"b", all}});
}

void trace_rest(core::Game& g, int steps) {
    const core::Balls& b = g.b;
    json all = json::array();
    for (int i = 0; i < b.n; ++i) all.push_back({b.bx[i], b.by[i], b.obx[i], b.oby[i]});
    g.io.trace.write({{"ev", "rest"}, {"steps", steps}, {"b", all}});
}

}  // namespace

void shot_start(core::Game& g) {
    core::Balls& b = g.b;
    for (int i = 0; i < b.n; ++i) {
        b.flag[i] = 0;
        b.spn[i] = 0;
        b.dx[i] = 0;
        b.dy[i] = 0;
        b.rlx[i] = 0;
        b.rly[i] = 0;
    }
    b.her = 0;
    g.rules.shot_start(g);
}

void redraw(core::Game& g, int i) {
    core::Balls& b = g.b;
    core::Sprites& spr = g.spr;
    const core::Geometry& geo = g.geo;
    spr.balls[0] = spr.pointball[b.him / 10];  // the frame last drawn for ball 0
    const core::i16 him = i != 0 ? b.him : b.him == 0 ? 19 : static_cast<core::i16>(b.him - 1);
    const core::i32 ox = core::screen_x(geo, b.obx[i]), oy = core::screen_y(geo, b.oby[i]);
    const core::i32 nx = core::screen_x(geo, b.bx[i]), ny = core::screen_y(geo, b.by[i]);
    // With the same image on the same pixel, the erase and the draw by exclusive-or
    // would give back the very screen they found: only the ball's state moves on.
    const bool unchanged =
        (i != 0 || spr.pointball[him / 10] == spr.balls[0]) && ox == nx && oy == ny;
    if (!unchanged) core::put_ball_at(g, i, ox, oy);  // erase
    b.obx[i] = b.bx[i];
    b.oby[i] = b.by[i];
    b.him = him;
    spr.balls[0] = spr.pointball[b.him / 10];
    if (!unchanged) {
        core::put_ball_at(g, i, nx, ny);  // draw
    } else {
        b.scrx[i] = static_cast<core::i16>(nx);
        b.scry[i] = static_cast<core::i16>(ny);
    }
}

void ball(core::Game& g) {
    core::Balls& b = g.b;
    shot_start(g);
    ++g.shots;
    const bool tracing = g.io.trace.on();
    if (tracing) trace_shot(g);
    launch(g);
    if (tracing) trace_launch(g);

    core::i16 time = 0;
    int steps = 0;  // the steps of this shot, for the trace and the forced end
    do {
        g.io.delay(g.dt + g.prog.step_extra_ms);
        b.flagmove = 0;
        time = core::wrap16(time + 1);
        ++steps;
        b.her = static_cast<core::i16>(1 - b.her);
        g.step = steps;
        if (g.io.kbhit()) g.io.bioskey_read();  // keys during the roll are lost
        for (int i = 0; i < b.n; ++i) move(g, i);
        if (tracing && g.io.trace.steps) trace_step(g);
        if (steps == kForcedEnd && b.flagmove != 0) {
            for (int i = 0; i < b.n; ++i) b.dx[i] = b.dy[i] = 0;
            break;
        }
    } while (time < 30 || b.her == 1 || b.flagmove != 0);
    if (tracing) trace_rest(g, steps);

    g.s.sp = 0;
    g.s.ro = 0;
    g.s.sx = (g.geo.spxf + g.geo.spx) / 2;
    g.s.sy = (g.geo.spyf + g.geo.spy) / 2;
    g.rules.end_of_shot(g);
}

}  // namespace physics
