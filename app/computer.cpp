#include "app/computer.h"

#include <nlohmann/json.hpp>

#include "app/recorded_turn.h"
#include "computer/hint.h"
#include "computer/rng.h"
#include "computer/search.h"
#include "computer/simulate.h"
#include "computer/typing.h"
#include "controls/limits.h"
#include "platform/keys.h"
#include "session/input.h"

namespace app {

using core::Geometry;
using session::Run;

namespace {

constexpr int kPaceMs = 50;               // twenty keys a second
constexpr std::int64_t kSlice = 400'000;  // ball-steps between two looks at the window

nlohmann::json setting_json(const Geometry& geo, const computer::Setting& s) {
    if (s.masse)
        return {{"macci", 1},   {"px", s.px},   {"scx", s.scx},
                {"scy", s.scy}, {"lcx", s.lcx}, {"lcy", s.lcy}};
    return {{"macci", 0},
            {"cx", s.ax},
            {"cy", s.ay},
            {"px", s.px},
            {"sp", s.sx - controls::spin_centre_x(geo)},
            {"ro", s.sy - controls::spin_centre_y(geo)}};
}

computer::Pool& pool_of(Opponent& o) {
    if (!o.pool) o.pool = std::make_unique<computer::Pool>(0);
    return *o.pool;
}

computer::Position position_of(const Run& g, computer::Goal goal) {
    return computer::position_of(g.prog, g.rules, g, goal);
}

computer::Goal search_goal(core::HintAim aim) {
    switch (aim) {
        case core::HintAim::point:
            return computer::Goal::point;
        case core::HintAim::cushion_point:
            return computer::Goal::cushion_point;
        case core::HintAim::match:
            break;
    }
    return computer::Goal::match;
}

// A hint's press: how often it was asked for at this position before (0 for the first
// press; -1: the computer's own turn), and the key asked with.
struct HintPress {
    int again = -1;
    const char* key = "";
};

// Thinks about `pos` at `lv`, looking at the window between slices; then traces the
// choice and hands its keys to the controls.
void play(Run& g, Opponent& o, const computer::Position& pos, const computer::Level& lv,
          HintPress hint = {}) {
    const bool is_hint = hint.again >= 0;
    // A record played holds the keys of this turn: they are typed again.
    std::vector<plat::KeyRead> recorded;
    const bool from_record = g.io.recorded_own_keys(&recorded);
    if (from_record && !o.search_again) {
        trace_recorded_turn(g, pos.cue(), is_hint, lv.number, recorded);
        g.seats[static_cast<std::size_t>(session::seat_at_turn(g))].typed.type(std::move(recorded),
                                                                               kPaceMs);
        return;
    }
    const std::uint64_t seed =
        computer::hint_seed(computer::mix(o.seed, static_cast<std::uint64_t>(g.shots)), hint.again);
    g.io.wait_keys_dropped(0, true);
    computer::Search search(pos, lv, seed, pool_of(o));
    while (!search.step(kSlice)) g.io.wait_keys_dropped(0, true);
    g.io.wait_keys_dropped(0, true);
    const computer::Choice& c = search.choice();
    std::vector<plat::KeyRead> keys = computer::keys_for(pos.controls, c.played, !is_hint);
    if (g.io.trace.on()) {
        nlohmann::json ev = {{"ev", "computer"},
                             {"player", pos.cue()},
                             {"hint", is_hint},
                             {"level", lv.number},
                             {"chosen", setting_json(g.geo, c.intended)},
                             {"typed", setting_json(g.geo, c.played)},
                             {"keys", computer::script_text(keys)},
                             {"k", c.k},
                             {"n", c.n}};
        if (is_hint) {
            // Whether it found a point, and which press at this position it was.
            ev["point"] = c.point;
            ev["press"] = hint.again + 1;
            ev["seed"] = seed;
            ev["budget"] = lv.budget;
        }
        g.io.trace.write(ev);
    }
    if (is_hint && !c.point)
        g.io.notice(std::string("no point found: the safest shot is set up; ") + hint.key +
                    " again looks further");
    if (from_record) check_search(g, is_hint, keys, recorded);
    o.searched = o.searched || !from_record;
    g.seats[static_cast<std::size_t>(session::seat_at_turn(g))].typed.type(std::move(keys),
                                                                           kPaceMs);
}

}  // namespace

void computer_turn(Run& g, Opponent& o) {
    play(g, o, position_of(g, computer::Goal::match), computer::level(o.level));
}

computer::Position hint_position(const Run& g, bool cushions) {
    // What the key asks for is the rules' to say.
    const core::HintGoal goal = g.rules.hint_goal(cushions);
    computer::Position pos = position_of(g, search_goal(goal.aim));
    if (goal.finish) pos.st.m.finish[static_cast<std::size_t>(g.m.order)] = 1;
    return pos;
}

void hint(Run& g, Opponent& o, bool cushions) {
    const computer::Position pos = hint_position(g, cushions);
    // Asked again at the same position, it searches on.
    const std::uint64_t at = computer::mix(computer::hint_key(pos), cushions);
    o.hint_again = o.hint_again >= 0 && at == o.hint_at ? o.hint_again + 1 : 0;
    o.hint_at = at;
    play(g, o, pos, computer::hint_level(o.hint_again),
         {o.hint_again, cushions ? "Shift+F2" : "F2"});
}

bool ComputerHooks::takes_key(const Run& g, std::uint16_t ch) const {
    return ch == plat::key::F2 || ch == plat::key::ShiftF(2) || next_.takes_key(g, ch);
}

int ComputerHooks::run_key(Run& g, std::uint16_t ch) {
    if (ch == plat::key::F2 || ch == plat::key::ShiftF(2)) {
        if (!o_.remote[static_cast<std::size_t>(session::seat_at_turn(g))])
            hint(g, o_, ch == plat::key::ShiftF(2));
        return core::AIM;  // the hint's keys begin in the aiming cursor
    }
    return next_.run_key(g, ch);
}

void ComputerHooks::turn(Run& g) {
    const auto p = static_cast<std::size_t>(g.m.order);
    if (!g.prog.practice && o_.plays[p] && !o_.remote[p]) computer_turn(g, o_);
}

void ComputerHooks::shot_ended(Run& g) {
    next_.shot_ended(g);
    if (g.m.win != 1) turn(g);  // after a win the next match begins first
}

void ComputerHooks::match_begins(Run& g) {
    next_.match_begins(g);
    turn(g);
}

}  // namespace app
