// The four-ball rules: a point (both reds before the other cue ball) counts 10
// down, a foul or a miss 10 up; a player whose count has run out must finish with a
// point made after three cushions.
#include <nlohmann/json.hpp>
#include <string>

#include "core/mapping.h"
#include "programs/qorin3/qorin3.h"
#include "screen/display.h"
#include "screen/panel.h"

namespace qorin3 {

using core::add16;
using core::i16;

namespace {

constexpr const char* kFinishText = "3 CUSHION";

}  // namespace

void Rules::match_start(core::Game& g) {
    cush = {0, 0};
    g.m.win = 0;
    g.m.order = 0;
    g.m.score = g.m.num;
    for (int p = 0; p < 2; ++p) core::score_field(g, p, std::to_string(g.m.score[p]).c_str());
}

void Rules::shot_start(core::Game& g) {
    swit = 1;
    swit2 = 1;
    ored = 0;
    g.m.oscore = g.m.score;
    cushionr = {0, 0};
    cushion = {0, 0};
    colli = {0, 0};
}

void Rules::contact(core::Game& g, int i, int j) {
    const int p = g.m.order;
    if (swit == 0 || (i != p && j != p)) return;
    if (i + j == 1) {  // the two cue balls: a foul, and nothing counts after it
        swit = 0;
        add16(g.m.score[p], swit2 == 1 ? 10 : 20);
        return;
    }
    const int r = (i == p) ? j : i;  // a red ball
    if (swit2 == 0) return;
    colli[p] = 1;
    if (ored == 0) {
        ored = static_cast<i16>(r);
    } else if (r != ored) {  // the other red: the point
        swit2 = 0;
        add16(g.m.score[p], -10);
        cushion[p] = cushionr[p];
    }
}

void Rules::cushion_counter(core::Game& g, int i, bool corner) {
    if (i == g.m.order) add16(cushionr[g.m.order], corner ? 2 : 1);
}

void Rules::end_of_shot(core::Game& g) {
    const int p = g.m.order;
    const auto pass = [&] { g.m.order = static_cast<i16>(1 - p); };
    if (g.m.score[p] == g.m.oscore[p]) {
        if (colli[p] == 0) add16(g.m.score[p], 10);  // a miss
        pass();
    } else if (g.m.score[p] > g.m.oscore[p]) {  // a foul, or a point taken back
        pass();
    } else if (cush[p] != 1) {
        // a point: the same player again
    } else if (cushion[p] < 3) {
        pass();
    } else {
        win_display(g, p);
    }
    core::trace_judged(g);
}

void win_display(core::Game& g, int p) {
    core::invert_score_field(g, p);
    core::rising_tones(g, 26);
    core::blink_win(g, p);
}

void Rules::score_display(core::Game& g) {
    core::score_panel(g, cush, kFinishText);
}

void Rules::trace_shot(const core::Game& g, nlohmann::json& ev) const {
    core::trace_match(g, cush, ev);
}

}  // namespace qorin3
