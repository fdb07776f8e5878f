// The turn loop: each command code starts its control or action, until Esc.
#include "app/turnloop.h"

#include <string>

#include "app/shot.h"
#include "controls/controls.h"
#include "controls/keymap.h"
#include "screen/display.h"

namespace app {

using core::ResetKind;
using session::Run;

void match_start(Run& g) {
    g.rules.match_start(g.m);  // scores, turn and flags
    if (g.rules.keeps_score())
        for (int p = 0; p < 2; ++p) screen::score_field(g, p, std::to_string(g.m.score[p]).c_str());
    screen::place_balls(g);
    if (g.hooks) g.hooks->match_begins(g);
}

void clear_match(Run& g) {
    for (int i = 0; i < g.b.n; ++i) screen::put_ball(g, i);  // XOR again: the balls disappear
    screen::invert_score_field(g, 0);
    screen::invert_score_field(g, 1);
}

namespace {

// The command code that opens the shot control at `p` again.
int control_at(core::Place p) {
    switch (p) {
        case core::Place::force:
            return controls::FORCE;
        case core::Place::spin:
            return controls::SPIN;
        case core::Place::masse:
            return controls::MASSE;
        default:
            return controls::AIM;
    }
}

// A key the run answers from a shot control (the hint, the instant replay, the
// take-back, the figures): what it asks for next, else the control it came from,
// entered again as it was left.
int run_command(Run& g) {
    const int next = g.hooks ? g.hooks->run_key(g, g.where.command_key) : 0;
    if (next > 0) {
        g.where.command_key = 0;
        return next;
    }
    g.where.resumed = true;
    return control_at(g.where.place);
}

}  // namespace

void turn_loop(Run& g) {
    match_start(g);
    int flag = controls::AIM;
    while (true) {
        switch (flag) {
            case controls::QUIT:
                g.io.leave_graphics();
                return;
            case controls::SPIN:
                flag = controls::spin(g, *g.spr.cursor);
                break;
            case controls::FORCE:
                flag = controls::force(g, *g.spr.fcursor1, *g.spr.fcursor2);
                break;
            case controls::MASSE:
                flag = controls::masse(g, g.spr.masor);
                break;
            case controls::SHOOT:
                if (g.hooks) g.hooks->shot_begins(g);
                app::shoot(g);
                if (g.hooks) g.hooks->shot_ended(g);
                flag = g.m.win == 1 ? controls::RESET : controls::AIM;
                break;
            case controls::RESET:
                if (g.prog.reset == ResetKind::new_match) {
                    clear_match(g);
                    match_start(g);
                    flag = controls::AIM;
                } else {
                    flag = controls::ball_setting_mode(g);
                    if (g.hooks) g.hooks->balls_set(g);
                }
                break;
            case controls::RUN:
                flag = run_command(g);
                break;
            default:  // aiming; also any code no control gives
                flag = controls::aim(g, *g.spr.cursor);
                break;
        }
    }
}

}  // namespace app
