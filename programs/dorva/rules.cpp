// The three-cushion rules: a point needs both object balls and three cushions
// before the second one; a bank shot counts double; a player whose count has run
// out must finish with a bank shot.
#include <string>

#include "core/display.h"
#include "core/mapping.h"
#include "programs/dorva/dorva.h"

namespace dorva {

using core::i16;
using core::wrap16;

namespace {

constexpr const char* kFinishText = " GARAC";

void add(i16& v, int d) {
    v = wrap16(static_cast<core::i64>(v) + d);
}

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

void Rules::cushion(core::Game& g, int i, bool corner) {
    if (i == g.m.order) add(cushionr, corner ? 2 : 1);
}

void Rules::contact(core::Game& g, int i, int j) {
    if (end == 1) return;
    add(colli, 1);
    const int o = g.m.order;
    if (i == o || j == o) {
        if (i == 2 || j == 2) {
            add(red, 1);
        } else {
            add(white, 1);
        }
        if (colli == 1 && cushionr != 0) ga = 1;
    }
    if (wrap16(static_cast<core::i64>(red) * white) != 0) {
        end = 1;
        if (cushionr >= 3) add(g.m.score[o], ga == 1 ? -20 : -10);
    }
}

void Rules::end_of_shot(core::Game& g) {
    const int o = g.m.order;
    const auto pass = [&] { g.m.order = static_cast<i16>(1 - o); };
    if (g.m.score[o] == g.m.oscore[o]) {
        if (colli == 0) add(g.m.score[o], 10);  // no ball touched
        pass();
    } else if (gara[o] != 1) {
        // a point: the same player again
    } else if (g.m.oscore[o] == g.m.score[o] + 10) {
        pass();  // an ordinary point does not finish
    } else {
        win_display(g, o);
    }
    if (g.io.trace.on()) {
        g.io.trace.write({{"ev", "judged"},
                          {"score", {g.m.score[0], g.m.score[1]}},
                          {"order", g.m.order},
                          {"win", g.m.win}});
    }
}

void win_display(core::Game& g, int p) {
    for (int i = 0; i <= 20; ++i) {
        g.io.sound(100 * i + 50);
        g.io.delay(50);
    }
    g.io.nosound();
    auto& fb = g.io.gfx();
    fb.putimage(core::score_field_x(g.geo, p), core::score_field_y(g.geo), *g.spr.eraser,
                plat::NOT_PUT);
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
        // At or below 0: a bank shot can take the count from 10 to -10.
        if (g.m.score[p] <= 0 && gara[p] == 0) {
            g.io.sound(500);
            g.io.delay(250);
            g.io.nosound();
            g.io.delay(500);
            gara[p] = 1;
        }
        if (gara[p] == 1) text[p] = kFinishText;
        fb.outtextxy(core::score_text_x(g.geo, p), core::score_text_y(g.geo), text[p].c_str());
    }
    if (g.io.trace.on()) {
        g.io.trace.write({{"ev", "panel"},
                          {"score", {g.m.score[0], g.m.score[1]}},
                          {g.prog.finish_field, {gara[0], gara[1]}},
                          {"text", {text[0], text[1]}}});
    }
}

void Rules::trace_shot(const core::Game& g, nlohmann::json& ev) const {
    ev["order"] = g.m.order;
    ev["num"] = {g.m.num[0], g.m.num[1]};
    ev["score"] = {g.m.score[0], g.m.score[1]};
    ev[g.prog.finish_field] = {gara[0], gara[1]};
}

}  // namespace dorva
