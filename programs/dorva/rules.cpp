// The three-cushion rules: a point needs both object balls and three cushions
// before the second one; a bank shot counts double; a player whose count has run
// out must finish with a bank shot.
#include <nlohmann/json.hpp>
#include <string>

#include "core/mapping.h"
#include "programs/dorva/dorva.h"
#include "screen/display.h"
#include "screen/panel.h"

namespace dorva {

using core::add16;
using core::i16;
using core::wrap16;

namespace {

constexpr const char* kFinishText = " GARAC";

}  // namespace

i16 starting_score(i16 num) {
    return static_cast<i16>(num / 20 * 10);
}

void Rules::match_start(core::Game& g) {
    g.m.win = 0;
    gara = {0, 0};
    g.m.order = 0;
    for (int p = 0; p < 2; ++p) {
        g.m.score[p] = starting_score(g.m.num[p]);
        core::score_field(g, p, std::to_string(g.m.score[p]).c_str());
    }
}

void Rules::shot_start(core::Game& g) {
    cushionr = 0;
    ga = 0;
    colli = 0;
    end = 0;
    white = 0;
    red = 0;
    g.m.oscore = g.m.score;
}

void Rules::cushion_counter(core::Game& g, int i, bool corner) {
    if (i == g.m.order) add16(cushionr, corner ? 2 : 1);
}

void Rules::contact(core::Game& g, int i, int j) {
    if (end == 1) return;
    add16(colli, 1);
    const int o = g.m.order;
    if (i == o || j == o) {
        if (i == 2 || j == 2) {
            add16(red, 1);
        } else {
            add16(white, 1);
        }
        if (colli == 1 && cushionr != 0) ga = 1;
    }
    if (wrap16(static_cast<core::i64>(red) * white) != 0) {
        end = 1;
        if (cushionr >= 3) add16(g.m.score[o], ga == 1 ? -20 : -10);
    }
}

void Rules::end_of_shot(core::Game& g) {
    const int o = g.m.order;
    const auto pass = [&] { g.m.order = static_cast<i16>(1 - o); };
    if (g.m.score[o] == g.m.oscore[o]) {
        if (colli == 0) add16(g.m.score[o], 10);  // no ball touched
        pass();
    } else if (gara[o] != 1) {
        // a point: the same player again
    } else if (g.m.oscore[o] == g.m.score[o] + 10) {
        pass();  // an ordinary point does not finish
    } else {
        win_display(g, o);
    }
    core::trace_judged(g);
}

void win_display(core::Game& g, int p) {
    core::rising_tones(g, 21);
    core::invert_score_field(g, p);
    core::blink_win(g, p);
}

void Rules::score_display(core::Game& g) {
    core::score_panel(g, gara, kFinishText);
}

void Rules::trace_shot(const core::Game& g, nlohmann::json& ev) const {
    core::trace_match(g, gara, ev);
}

}  // namespace dorva
