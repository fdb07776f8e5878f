// The ball setting mode of the practice table: a marker over the selected ball, the
// space bar moving it on to the next ball, the movement keys moving the ball itself.
#include <nlohmann/json.hpp>

#include "controls/controls.h"
#include "controls/keymap.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "session/input.h"

namespace controls {

using core::ext;
using core::i16;

namespace {

// An image by XOR centred where ball w is drawn.
void put_at_ball(session::Run& g, int w, const plat::Image& img) {
    g.io.gfx().put_image(core::sprite_left(g.geo, g.b.scrx[w]),
                         core::sprite_top(g.geo, g.b.scry[w]), img, plat::PutMode::exclusive_or);
}

void marker(session::Run& g, int w) {
    put_at_ball(g, w, *g.spr.cursor);
}
void ball_image(session::Run& g, int w) {
    put_at_ball(g, w, *g.spr.balls[w]);
}

void trace_setting(session::Run& g) {
    if (!g.io.trace.on()) return;
    nlohmann::json b = nlohmann::json::array();
    for (int i = 0; i < g.b.n; ++i) b.push_back({g.b.bx[i], g.b.by[i]});
    g.io.trace.write({{"ev", "setting"}, {"b", b}});
}

}  // namespace

void fix_ball_from_screen(session::Run& g, int w) {
    const core::Geometry& s = g.geo;
    // In floating point, truncated only at the end: not the table mapping, which
    // truncates its division first.
    const core::i32 x = core::trunc32(static_cast<ext>(g.b.scrx[w] - s.recx) * (2 * core::kHalfX) /
                                          static_cast<ext>(s.recxf - s.recx) -
                                      core::kHalfX + 1);
    const core::i32 y = core::trunc32(static_cast<ext>(g.b.scry[w] - s.recy) * (2 * core::kHalfY) /
                                          static_cast<ext>(s.recyf - s.recy) -
                                      core::kHalfY + 1);
    g.b.bx[w] = g.b.obx[w] = x;
    g.b.by[w] = g.b.oby[w] = y;
}

int ball_setting_key(session::Run& g, int w, std::uint16_t ch, int mod) {
    const i16 st = shift_held(mod) ? 1 : 12;
    marker(g, w);
    ball_image(g, w);
    const int rt = command_or_move(&g.b.scrx[w], &g.b.scry[w], ch, st);
    if (rt != 0) {
        ball_image(g, w);
        fix_ball_from_screen(g, w);
        return rt;  // the marker goes with the setting mode
    }
    // The centre stays on the playing surface: a step over its edge is undone.
    i16& x = g.b.scrx[w];
    i16& y = g.b.scry[w];
    const core::Geometry& s = g.geo;
    if (x < s.recx) {
        x = static_cast<i16>(x + st);
    } else if (x > s.recxf) {
        x = static_cast<i16>(x - st);
    } else if (y < s.recy) {
        y = static_cast<i16>(y + st);
    } else if (y > s.recyf) {
        y = static_cast<i16>(y - st);
    }
    ball_image(g, w);
    marker(g, w);
    return 0;
}

int ball_setting_mode(session::Run& g) {
    g.where.place = core::Place::ball_setting;
    g.where.player = 0;
    int w = 0;
    marker(g, w);
    for (;;) {
        g.where.setting_ball = w;
        const std::uint16_t ch = session::read_key(g);
        const int mod = g.io.key_shift();
        if (ch == plat::key::Space) {
            fix_ball_from_screen(g, w);
            marker(g, w);
            w = (w + 1) % g.b.n;
            marker(g, w);
            continue;
        }
        const int rt = ball_setting_key(g, w, ch, mod);
        if (rt != 0) {
            trace_setting(g);
            return rt;
        }
    }
}

}  // namespace controls
