// A candidate shot through the physics' one door, reported to no one, and judged by
// the program's rules (the practice table's hint by its own judge). A shot whose
// judging can no longer change stops there, unless it must run to rest.
#include "computer/simulate.h"

#include "computer/practice.h"
#include "controls/limits.h"
#include "physics/physics.h"

namespace computer {

namespace {

// The practice table's goal from the shot's events.
PracticeJudge practice_judge(std::span<const core::ShotEvent> events) {
    PracticeJudge j;
    for (const core::ShotEvent& e : events) {
        if (e.kind == core::ShotEvent::Kind::contact)
            j.contact(e.ball, e.other);
        else
            j.cushion(e.ball, e.corner);
    }
    return j;
}

bool decided(const Position& pos, const core::Match& m, std::span<const core::ShotEvent> events) {
    if (pos.rules->keeps_score()) return pos.rules->settled(m, events);
    return practice_judge(events).settled();
}

// The value of the shot's end for its player, and the match it leaves.
int value_of(const Position& pos, core::Match& m, std::span<const core::ShotEvent> events,
             int* gain) {
    if (!pos.rules->keeps_score()) {
        *gain = 0;
        return practice_judge(events).point(pos.goal == Goal::cushion_point) ? kKeep : kNeutral;
    }
    const int p = m.order;
    const core::i16 before = m.score[p];
    const core::Verdict v = pos.rules->judge(m, events);
    *gain = before - m.score[p];
    if (v.win) return kWin;
    if (v.point && !v.passes) return kKeep;
    if (v.foul || v.miss) return kPenalty;
    return kNeutral;
}

}  // namespace

Position position_of(const core::Program& prog, const core::Rules& rules, const core::State& st,
                     Goal goal) {
    Position pos;
    pos.prog = &prog;
    pos.rules = &rules;
    pos.st = st;
    pos.goal = goal;
    pos.controls = controls_of(st.geo, st.s, st.b, prog, st.m, pos.cue());
    return pos;
}

Outcome simulate(const Position& pos, const Setting& set, Run run) {
    Outcome out;
    core::State st = pos.st;
    st.s = settled(pos.controls, set);
    physics::ShotResult shot;
    physics::shot_start(st.b);
    physics::launch(st, *pos.prog);
    physics::Roll roll{st, nullptr, shot};  // reported to no one
    // The events the judging was last asked about. A settled shot stays settled, so
    // asking again only after every new event of the first few, and then only once
    // their number has doubled, stops it at most a few steps late and keeps the asking
    // in proportion: two balls held against a cushion meet in every step.
    std::size_t looked = 0;
    bool rolling = true;
    while (rolling) {
        rolling = physics::step(roll);
        out.ball_steps += st.b.n;
        const std::size_t n = shot.events.size();
        if (rolling && run == Run::settle && n != looked && (n <= 16 || n >= 2 * looked)) {
            looked = n;
            if (decided(pos, st.m, shot.events)) break;
        }
    }
    out.value = value_of(pos, st.m, shot.events, &out.gain);
    if (!rolling) {
        out.at_rest = true;
        // The end of the shot: the spin marker back to the panel's centre.
        st.s.sp = 0;
        st.s.ro = 0;
        st.s.sx = controls::spin_centre_x(st.geo);
        st.s.sy = controls::spin_centre_y(st.geo);
        out.after = position_of(*pos.prog, *pos.rules, st, pos.goal);
    }
    return out;
}

}  // namespace computer
