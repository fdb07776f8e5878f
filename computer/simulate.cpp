// A candidate shot through the physics' one door, told nothing but asked after each
// step whether to stop, and judged by the program's rules (the practice table's hint by
// its own judge). A shot whose judging can no longer change stops there, unless it must
// run to rest.
#include "computer/simulate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "computer/practice.h"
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
             int* gain, bool* point) {
    if (!pos.rules->keeps_score()) {
        *gain = 0;
        *point = practice_judge(events).point(pos.goal == Goal::cushion_point);
        return *point ? kKeep : kNeutral;
    }
    const int p = m.order;
    const core::i16 before = m.score[p];
    const core::Verdict v = pos.rules->judge(m, events);
    *gain = before - m.score[p];
    *point = v.point;
    if (v.win) return kWin;
    if (v.point && !v.passes) return kKeep;
    if (v.foul || v.miss) return kPenalty;
    return kNeutral;
}

std::int64_t whole_root(std::int64_t v) {
    if (v <= 0) return 0;
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// Follows the cue ball to the first ball it meets, from the events of each step.
class Follow {
  public:
    Follow(const core::Balls& b, int cue) : cue_(cue), x_(b.bx[cue]), y_(b.by[cue]) {}
    void events(const core::Balls& b, std::span<const core::ShotEvent> fresh, Approach& a) {
        for (const core::ShotEvent& e : fresh) {
            if (a.met) return;
            const bool contact = e.kind == core::ShotEvent::Kind::contact;
            if (e.ball != cue_ && !(contact && e.other == cue_)) continue;
            const std::int64_t dx = std::int64_t{b.bx[cue_]} - x_,
                               dy = std::int64_t{b.by[cue_]} - y_;
            const std::int64_t len = whole_root(dx * dx + dy * dy);
            a.path = static_cast<std::int32_t>(std::min<std::int64_t>(a.path + len, INT32_MAX));
            if (len > 0) {
                dx_ = dx;
                dy_ = dy;
                len_ = len;
            }
            x_ = b.bx[cue_];
            y_ = b.by[cue_];
            if (!contact) continue;
            const int other = e.ball == cue_ ? e.other : e.ball;
            const std::int64_t nx = std::int64_t{b.bx[other]} - x_,
                               ny = std::int64_t{b.by[other]} - y_;
            const std::int64_t n = whole_root(nx * nx + ny * ny);
            a.met = true;
            if (len_ > 0 && n > 0)
                a.thin256 = static_cast<int>(
                    std::min<std::int64_t>(256, 256 * std::abs(dx_ * ny - dy_ * nx) / (len_ * n)));
        }
    }
    // The path so far of a shot that met nothing.
    void end(const core::Balls& b, Approach& a) const {
        if (a.met) return;
        const std::int64_t dx = std::int64_t{b.bx[cue_]} - x_, dy = std::int64_t{b.by[cue_]} - y_;
        a.path = static_cast<std::int32_t>(
            std::min<std::int64_t>(a.path + whole_root(dx * dx + dy * dy), INT32_MAX));
    }

  private:
    int cue_;
    std::int64_t x_, y_;
    std::int64_t dx_ = 0, dy_ = 0, len_ = 0;  // the last piece of the path
};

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

namespace {

// Follows the cue ball after every step and says stop once the shot's value is
// settled, when it need not run to rest.
class Candidate final : public physics::ShotObserver {
  public:
    Candidate(const Position& pos, const core::Balls& start, Run run, Approach& approach)
        : pos_(pos), run_(run), approach_(approach), follow_(start, pos.cue()) {}

    bool stop(const core::State& st, std::span<const core::ShotEvent> events, int) override {
        follow(st.b, events);
        const std::size_t n = events.size();
        // The events the judging was last asked about. A settled shot stays settled, so
        // asking again only after every new event of the first few, and then only once
        // their number has doubled, stops it at most a few steps late and keeps the
        // asking in proportion: two balls held against a cushion meet in every step.
        if (run_ == Run::settle && n != looked_ && (n <= 16 || n >= 2 * looked_)) {
            looked_ = n;
            return decided(pos_, st.m, events);
        }
        return false;
    }
    // The cue ball's way through the events not yet followed, the balls as the step
    // that made them left them.
    void follow(const core::Balls& b, std::span<const core::ShotEvent> events) {
        const std::size_t n = events.size();
        if (n == followed_ || approach_.met) return;
        follow_.events(b, events.subspan(followed_), approach_);
        followed_ = n;
    }
    void end(const core::Balls& b) const { follow_.end(b, approach_); }

  private:
    const Position& pos_;
    Run run_;
    Approach& approach_;
    Follow follow_;
    std::size_t followed_ = 0, looked_ = 0;
};

}  // namespace

Outcome simulate(const Position& pos, const Setting& set, Run run) {
    Outcome out;
    core::State st = pos.st;
    st.s = settled(pos.controls, set);
    // The cue ball is followed from where it stands: the shot start and the launch
    // leave the balls' places as they are.
    Candidate candidate(pos, st.b, run, out.approach);
    const physics::ShotResult shot =
        physics::shoot(st, *pos.prog, candidate, physics::Told::stop_only);
    out.ball_steps = std::int64_t{shot.steps} * st.b.n;
    // The last step's events, when it ended the shot: the balls are where it left them.
    candidate.follow(st.b, shot.events);
    candidate.end(st.b);
    out.value = value_of(pos, st.m, shot.events, &out.gain, &out.point);
    if (shot.end != physics::ShotEnd::stopped) {
        out.at_rest = true;
        out.after = position_of(*pos.prog, *pos.rules, st, pos.goal);
    }
    return out;
}

}  // namespace computer
