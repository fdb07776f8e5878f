/*
 * Draws the players' score fields and runs the winner's tones and blinking text, all through the
 * run's console, whose delays pace them. The calls block until their tones and waits are over.
 */
#include "screen/score_panel.h"

#include <string>

#include "core/mapping.h"
#include "screen/display.h"
#include "session/input.h"

namespace screen {

using core::Verdict;

using session::Run;

std::array<std::string, 2> show_scores(Run& g, const Verdict& v) {
    auto& fb = g.io.gfx();
    std::array<std::string, 2> text;
    for (int p = 0; p < 2; ++p) {
        // The eraser must be loaded: load_sprites sets it only when the program has ten sprite
        // blocks.
        fb.put_image(score_field_x(g.geo, p), score_field_y(g.geo), *g.spr.eraser,
                     plat::PutMode::copy);
        text[p] = std::to_string(g.m.score[p]);
        if (v.finish_entered[p]) {  // the field stays blank during the tone
            g.io.sound(500);
            g.io.delay(250);
            g.io.silence();
            g.io.delay(500);
        }
        // Chosen after the tone, so a player just entering the phase waits 750 ms before his label
        // appears.
        if (g.m.finish[p] == 1) text[p] = g.prog.finish_label;
        fb.draw_text(score_text_x(g.geo, p), score_text_y(g.geo), text[p].c_str());
    }
    return text;
}

void rising_tones(Run& g, int count) {
    for (int k = 0; k < count; ++k) {
        g.io.sound(100 * k + 50);
        g.io.delay(50);
    }
    g.io.silence();
}

void blink_win(Run& g, int p) {
    auto& fb = g.io.gfx();
    const int x = design_x(g.geo, 180 + 260 * p);
    const int y = score_field_y(g.geo) + 3;
    // The key is looked for once per 900 ms cycle, after the text was redrawn in colour 0, so the
    // loop never ends with it lit.
    while (!session::key_waiting(g)) {
        fb.set_colour(15);
        fb.draw_text(x, y, "WIN !");
        g.io.delay(400);
        fb.set_colour(0);
        fb.draw_text(x, y, "WIN !");
        g.io.delay(500);
    }
    // Takes the key the loop found, which would otherwise answer the next read.
    session::read_key(g);
}

void win_fanfare(Run& g, int p) {
    if (g.prog.win_invert_first) invert_score_field(g, p);
    rising_tones(g, g.prog.win_tones);
    if (!g.prog.win_invert_first) invert_score_field(g, p);
}

}  // namespace screen
