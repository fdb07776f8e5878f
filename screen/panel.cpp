/*
 * Shows both players' counts, sounds the tones, blinks the win and puts match state in the trace.
 * The caller's finish flags carry over between score_panel calls: once a count reaches 0 or below,
 * the tone sounds once and the label replaces the count.
 */
#include "screen/panel.h"

#include <nlohmann/json.hpp>
#include <string>

#include "core/mapping.h"

namespace core {

void score_panel(Game& g, std::array<i16, 2>& finish, const char* label) {
    auto& fb = g.io.gfx();
    std::array<std::string, 2> text;
    for (int p = 0; p < 2; ++p) {
        fb.putimage(score_field_x(g.geo, p), score_field_y(g.geo), *g.spr.eraser, plat::COPY_PUT);
        text[p] = std::to_string(g.m.score[p]);
        // The finish phase begins with the first count at or below 0: a bank shot
        // can take the count from 10 to -10, and a handicap that is not a multiple
        // of 10 steps over 0. The field stays blank during the tone.
        if (g.m.score[p] <= 0 && finish[p] == 0) {
            g.io.sound(500);
            g.io.delay(250);
            g.io.nosound();
            g.io.delay(500);
            finish[p] = 1;
        }
        // Tested apart from the step above, so a flag set in an earlier call still shows the
        // label.
        if (finish[p] == 1) text[p] = label;
        fb.outtextxy(score_text_x(g.geo, p), score_text_y(g.geo), text[p].c_str());
    }
    if (g.io.trace.on()) {
        g.io.trace.write({{"ev", "panel"},
                          {"score", {g.m.score[0], g.m.score[1]}},
                          {g.prog.finish_field, {finish[0], finish[1]}},
                          {"text", {text[0], text[1]}}});
    }
}

// A count of 3 plays 50, 150 and 250 Hz, 50 ms each.
void rising_tones(Game& g, int count) {
    for (int k = 0; k < count; ++k) {
        g.io.sound(100 * k + 50);
        g.io.delay(50);
    }
    g.io.nosound();
}

void blink_win(Game& g, int p) {
    auto& fb = g.io.gfx();
    const int x = design_x(g.geo, 180 + 260 * p);
    const int y = score_field_y(g.geo) + 3;
    // The key is looked for once per 900 ms cycle, after the text is painted out in colour 0.
    while (!g.io.kbhit()) {
        fb.setcolor(15);
        fb.outtextxy(x, y, "WIN !");
        g.io.delay(400);
        fb.setcolor(0);
        fb.outtextxy(x, y, "WIN !");
        g.io.delay(500);
    }
    g.m.win = 1;
    // Takes the key that ended the blink, so the next read does not get it.
    g.io.bioskey_read();
}

void trace_judged(Game& g) {
    if (!g.io.trace.on()) return;
    g.io.trace.write({{"ev", "judged"},
                      {"score", {g.m.score[0], g.m.score[1]}},
                      {"order", g.m.order},
                      {"win", g.m.win}});
}

// Adds fields to the caller's event and writes nothing itself.
void trace_match(const Game& g, const std::array<i16, 2>& finish, nlohmann::json& ev) {
    ev["order"] = g.m.order;
    ev["num"] = {g.m.num[0], g.m.num[1]};
    ev["score"] = {g.m.score[0], g.m.score[1]};
    ev[g.prog.finish_field] = {finish[0], finish[1]};
}

}  // namespace core
