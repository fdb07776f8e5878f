/*
 * Plays one shot on the live run and tells what came of it. The physics moves the balls in the
 * run's own state and calls RunObserver back along the way, which turns those calls into waits,
 * redraws, tones and trace events. The rules then judge the collected events, the hooks hear the
 * verdict, and after that it is shown. Trace events are written only while the trace is on, but
 * the shot count and the score display go on without it.
 */
#include "app/shot.h"

#include <nlohmann/json.hpp>

#include "screen/display.h"
#include "screen/score_panel.h"
#include "session/input.h"

namespace app {

namespace {

using nlohmann::json;

json pair(const std::array<core::i16, 2>& v) {
    return {v[0], v[1]};
}

// The match fields of the "shot" event: order, num, score and the finish flags.
void add_match(const session::Run& g, json& ev) {
    const core::Match& m = g.m;
    ev["order"] = m.order;
    ev["num"] = pair(m.num);
    ev["score"] = pair(m.score);
    ev[g.prog.finish_field] = pair(m.finish);
}

void trace_judged(session::Run& g) {
    if (!g.io.trace.on()) return;
    g.io.trace.write(
        {{"ev", "judged"}, {"score", pair(g.m.score)}, {"order", g.m.order}, {"win", g.m.win}});
}

void trace_panel(session::Run& g, const std::array<std::string, 2>& text) {
    if (!g.io.trace.on()) return;
    g.io.trace.write({{"ev", "panel"},
                      {"score", pair(g.m.score)},
                      {g.prog.finish_field, pair(g.m.finish)},
                      {"text", {text[0], text[1]}}});
}

// The "step" event: every ball's motion as the step left it. Out of line, so that the
// test before it, at every step of a rolling shot, sets up no frame for the event.
[[gnu::noinline]] void trace_step(session::Run& g, const core::State& st, int step) {
    const core::Balls& b = st.b;
    json all = json::array();
    for (int i = 0; i < b.n; ++i)
        all.push_back({b.bx[i], b.by[i], b.dx[i], b.dy[i], b.spn[i], b.rlx[i], b.rly[i]});
    g.io.trace.write({{"ev", "step"}, {"t", step}, {"b", all}});
}

}  // namespace

void RunObserver::shot_start(const core::State& st) {
    // Counted before the trace test, so the number advances with the trace off too; ShotBook files
    // the shot under it, having used shots + 1 when the shot began.
    ++g_.shots;
    if (!g_.io.trace.on()) return;
    const core::Balls& b = st.b;
    const core::ShotSettings& s = st.s;
    json balls = json::array();
    for (int i = 0; i < b.n; ++i) balls.push_back({b.bx[i], b.by[i]});
    json ev = {{"ev", "shot"},     {"n", g_.shots}, {"cue", g_.cue()}, {"cx", s.cx},
               {"cy", s.cy},       {"fx", s.fx},    {"sp", s.sp},      {"ro", s.ro},
               {"macci", s.macci}, {"scx", s.scx},  {"scy", s.scy},    {"lcx", s.lcx},
               {"lcy", s.lcy},     {"balls", balls}};
    // The match is written as it stood before this shot, since judging comes after the roll.
    if (g_.rules.keeps_score()) add_match(g_, ev);
    g_.io.trace.write(ev);
}

void RunObserver::launched(const core::State& st) {
    if (!g_.io.trace.on()) return;
    const core::Balls& b = st.b;
    const int o = g_.cue();
    g_.io.trace.write({{"ev", "launch"},
                       {"dx", b.dx[o]},
                       {"dy", b.dy[o]},
                       {"spn", b.spn[o]},
                       {"rlx", b.rlx[o]},
                       {"rly", b.rly[o]}});
}

void RunObserver::step_wait() {
    g_.io.delay(g_.dt + g_.prog.step_extra_ms);
}

void RunObserver::drop_key() {
    // Takes at most one key per call, and asks first so that no read is made with nothing waiting.
    if (session::key_waiting(g_)) session::read_key(g_);
}

void RunObserver::redraw(const core::State&, int i, const physics::Drawn& was) {
    screen::redraw_ball(g_, i, was.x, was.y, was.him);
}

void RunObserver::contact(const core::State&, const core::ShotEvent& e) {
    if (!g_.io.trace.on()) return;
    g_.io.trace.write({{"ev", "contact"},
                       {"t", e.step},
                       {"i", e.ball},
                       {"j", e.other},
                       {"approach", e.approach}});
}

void RunObserver::cushion(const core::State&, const core::ShotEvent& e) {
    if (!g_.io.trace.on()) return;
    g_.io.trace.write({{"ev", "cushion"}, {"t", e.step}, {"ball", e.ball}, {"corner", e.corner}});
}

void click(session::Console& io) {
    for (int hz : {200, 170, 140, 110}) {
        io.sound(hz);
        io.delay(2);
    }
    io.silence();
}

void RunObserver::click() {
    // Qualified, because inside the class the plain name finds this member, which takes no
    // argument.
    app::click(g_.io);
}

void RunObserver::step_done(const core::State& st, int step) {
    // Step events need their own switch besides the trace, as one is written for each step with
    // seven numbers per ball.
    if (g_.io.trace.on() && g_.io.trace.steps) trace_step(g_, st, step);
}

void RunObserver::rest(const core::State& st, int steps) {
    if (!g_.io.trace.on()) return;
    const core::Balls& b = st.b;
    json all = json::array();
    for (int i = 0; i < b.n; ++i) all.push_back({b.bx[i], b.by[i], b.obx[i], b.oby[i]});
    g_.io.trace.write({{"ev", "rest"}, {"steps", steps}, {"b", all}});
}

void show_verdict(session::Run& g, const core::Verdict& v) {
    if (!v.judged) return;
    // The verdict is traced before the win display waits for its key, which may be the
    // last the run gets.
    if (v.win) screen::win_fanfare(g, v.shooter);
    trace_judged(g);
    if (v.win) {
        g.where.place = core::Place::win_display;
        screen::blink_win(g, v.shooter);
        g.where.place = core::Place::judged;
    }
    // show_scores is an argument, so it runs before trace_panel tests the trace: the scores are
    // displayed with the trace off, and the event's score is read after the display.
    trace_panel(g, screen::show_scores(g, v));
}

core::Verdict shoot(session::Run& g) {
    RunObserver obs(g);
    g.where.place = core::Place::rolling;
    // Taken before judge is handed the live match, so it names the player whose shot is rolling.
    g.where.player = g.cue();
    const physics::ShotResult r = physics::shoot(g, g.prog, obs);
    session::end_typing(g);  // a turn the computer played ends with its roll
    g.where.place = core::Place::judged;
    const core::Verdict v = g.rules.judge(g.m, r.events);
    // A hook may throw here, as ShotBook does when a winning shot's hash cannot be recorded; the
    // verdict is then not shown.
    if (g.hooks) g.hooks->shot_judged(g, v, r.events);
    show_verdict(g, v);
    return v;
}

}  // namespace app
