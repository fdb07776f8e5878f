// The four-ball rules: a point (both reds before the other cue ball) counts 10
// down, a foul or a miss 10 up; a player whose count has run out must finish with a
// point made after three cushions.
#include <string>

#include "core/display.h"
#include "core/mapping.h"
#include "programs/qorin3/qorin3.h"

namespace qorin3 {

using core::i16;
using core::wrap16;

namespace {

constexpr const char* kFinishText = "3 CUSHION";

void add(i16& v, int d) {
    v = wrap16(static_cast<core::i64>(v) + d);
}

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
    cushion_at_point = {0, 0};
    colli = {0, 0};
}

void Rules::contact(core::Game& g, int i, int j) {
    const int p = g.m.order;
    if (swit == 0 || (i != p && j != p)) return;
    if (i + j == 1) {  // the two cue balls: a foul, and nothing counts after it
        swit = 0;
        add(g.m.score[p], swit2 == 1 ? 10 : 20);
        return;
    }
    const int r = (i == p) ? j : i;  // a red ball
    if (swit2 == 0) return;
    colli[p] = 1;
    if (ored == 0) {
        ored = static_cast<i16>(r);
    } else if (r != ored) {  // the other red: the point
        swit2 = 0;
        add(g.m.score[p], -10);
        cushion_at_point[p] = cushionr[p];
    }
}

void Rules::cushion(core::Game& g, int i, bool corner) {
    if (i == g.m.order) add(cushionr[g.m.order], corner ? 2 : 1);
}

void Rules::end_of_shot(core::Game& g) {
    const int p = g.m.order;
    const auto pass = [&] { g.m.order = static_cast<i16>(1 - p); };
    if (g.m.score[p] == g.m.oscore[p]) {
        if (colli[p] == 0) add(g.m.score[p], 10);  // a miss
        pass();
    } else if (g.m.score[p] > g.m.oscore[p]) {  // a foul, or a point taken back
        pass();
    } else if (cush[p] != 1) {
        // a point: the same player again
    } else if (cushion_at_point[p] < 3) {
        pass();
    } else {
        win_display(g, p);
    }
    if (g.io.trace.on()) {
        g.io.trace.write({{"ev", "judged"},
                          {"score", {g.m.score[0], g.m.score[1]}},
                          {"order", g.m.order},
                          {"win", g.m.win}});
    }
}

void win_display(core::Game& g, int p) {
    auto& fb = g.io.gfx();
    fb.putimage(core::score_field_x(g.geo, p), core::score_field_y(g.geo), *g.spr.eraser,
                plat::NOT_PUT);
    for (int k = 0; k <= 25; ++k) {
        g.io.sound(100 * k + 50);
        g.io.delay(50);
    }
    g.io.nosound();
    const int x = core::design_x(g.geo, 180 + 260 * p);
    const int y = core::score_field_y(g.geo) + 3;
    while (!g.io.kbhit()) {
        fb.setcolor(15);
        fb.outtextxy(x, y, "WIN !");
        g.io.delay(400);
        fb.setcolor(0);
        fb.outtextxy(x, y, "WIN !");
        g.io.delay(500);
    }
    g.m.win = 1;
    g.io.bioskey_read();
}

void Rules::score_display(core::Game& g) {
    auto& fb = g.io.gfx();
    std::array<std::string, 2> text;
    for (int p = 0; p < 2; ++p) {
        fb.putimage(core::score_field_x(g.geo, p), core::score_field_y(g.geo), *g.spr.eraser,
                    plat::COPY_PUT);
        text[p] = std::to_string(g.m.score[p]);
        // The finish phase begins with the first count at or below 0: a handicap
        // that is not a multiple of 10 steps over 0 and must still reach it.
        if (g.m.score[p] <= 0 && cush[p] == 0) {
            g.io.sound(500);
            g.io.delay(250);
            g.io.nosound();
            g.io.delay(500);
            cush[p] = 1;
        }
        if (cush[p] == 1) text[p] = kFinishText;
        fb.outtextxy(core::score_text_x(g.geo, p), core::score_text_y(g.geo), text[p].c_str());
    }
    if (g.io.trace.on()) {
        g.io.trace.write({{"ev", "panel"},
                          {"score", {g.m.score[0], g.m.score[1]}},
                          {g.prog.finish_field, {cush[0], cush[1]}},
                          {"text", {text[0], text[1]}}});
    }
}

void Rules::trace_shot(const core::Game& g, nlohmann::json& ev) const {
    ev["order"] = g.m.order;
    ev["num"] = {g.m.num[0], g.m.num[1]};
    ev["score"] = {g.m.score[0], g.m.score[1]};
    ev[g.prog.finish_field] = {cush[0], cush[1]};
}

}  // namespace qorin3
