// "G : MASCEI": the massé set-up. The inner marker (the hit point) stays on the cue
// ball's image and moves in 1-pixel steps while a Shift key is held; the outer
// marker (the cue point) stays within ten ball radii and moves in 2-pixel steps.
#include "controls/controls.h"
#include "controls/keymap.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "session/input.h"

namespace controls {

using core::ext;
using core::i16;

namespace {

constexpr int kInner = 0, kOuter = 1;

struct Markers {
    std::array<i16, 2> x{}, y{};      // current positions, 0 inner, 1 outer
    std::array<i16, 2> sox{}, soy{};  // last accepted positions
};

void put_marker(session::Run& g, const plat::Image& img, i16 x, i16 y) {
    const core::Geometry& geo = g.geo;
    const int left = x - geo.rr / 2;
    const int top = core::trunc32(static_cast<ext>(y) - static_cast<ext>(geo.rry) / 2);
    g.io.gfx().put_image(left, top, img, plat::PutMode::exclusive_or);
}

// Send a marker that has left its limits back to its last accepted place: the inner
// one as a whole when off the ball's outline, the outer one per axis when past ten
// radii.
void limit(const core::Geometry& geo, Markers& m, i16 mbx, i16 mby) {
    if (!inner_on_ball(geo, mbx, mby, m.x[kInner], m.y[kInner])) {
        m.x[kInner] = m.sox[kInner];
        m.y[kInner] = m.soy[kInner];
    }
    if (!outer_x_within(geo, mbx, m.x[kOuter])) m.x[kOuter] = m.sox[kOuter];
    if (!outer_y_within(geo, mby, m.y[kOuter])) m.y[kOuter] = m.soy[kOuter];
}

}  // namespace

int masse(session::Run& g, const std::array<const plat::Image*, 2>& masor) {
    core::ShotSettings& s = g.s;
    const core::Geometry& geo = g.geo;

    const int c = g.cue();
    const i16 mbx = core::wrap16(core::screen_x(geo, g.b.obx[c]));
    const i16 mby = core::wrap16(core::screen_y(geo, g.b.oby[c]));

    core::Where& w = g.where;
    const bool again = entered_again(g);
    w.place = core::Place::masse;
    w.player = g.m.order;
    if (g.prog.masse_gate && g.m.num[c] < 200) return AIM;

    // The fresh places: the inner marker on the ball's centre, the outer one a radius
    // right of and below it. They are also the last accepted places on every entry,
    // so a stored marker that no longer fits the ball (moved by hand in the practice
    // program) falls back to them.
    Markers m;
    const MasseStart fresh = masse_start(geo, mbx, mby);
    m.sox = {fresh.ix, fresh.ox};
    m.soy = {fresh.iy, fresh.oy};
    if (again) {
        // Left for a key the run answered: the markers as they stood, within their limits.
        m.x = w.masse_x;
        m.y = w.masse_y;
    } else if (s.macci == 0) {
        m.x = m.sox;
        m.y = m.soy;
    } else {
        m.x = {s.scx, s.lcx};
        m.y = {s.scy, s.lcy};
    }
    s.macci = 1;

    int active = again ? w.masse_moving : kOuter;
    int mod = again ? w.masse_shift : 0;  // shift state of the previous key
    // The limits are applied before the inactive marker is first drawn, so that a
    // marker sent back is never erased away from where it was drawn.
    limit(geo, m, mbx, mby);
    put_marker(g, *masor[1 - active], m.x[1 - active], m.y[1 - active]);

    for (;;) {
        limit(geo, m, mbx, mby);
        put_marker(g, *masor[active], m.x[active], m.y[active]);
        w.masse_x = m.x;
        w.masse_y = m.y;
        w.masse_moving = active;
        w.masse_shift = mod;

        const std::uint16_t ch = session::read_key(g);
        if (run_takes(g, ch)) {
            // The run answers the key with both markers off the screen.
            put_marker(g, *masor[active], m.x[active], m.y[active]);
            put_marker(g, *masor[1 - active], m.x[1 - active], m.y[1 - active]);
            return RUN;
        }
        const int modo = mod;
        mod = g.io.key_shift();
        if (shift_held(mod) == shift_held(modo)) {
            put_marker(g, *masor[active], m.x[active], m.y[active]);
        } else {
            // The active marker stays drawn: it becomes the inactive one.
            put_marker(g, *masor[1 - active], m.x[1 - active], m.y[1 - active]);
        }
        active = shift_held(mod) ? kInner : kOuter;
        m.sox = m.x;
        m.soy = m.y;

        const int code = command_or_move(&m.x[active], &m.y[active], ch, active == kInner ? 1 : 2);
        if (code != 0) {
            put_marker(g, *masor[1 - active], m.x[1 - active], m.y[1 - active]);
            s.scx = m.x[kInner];
            s.scy = m.y[kInner];
            s.lcx = m.x[kOuter];
            s.lcy = m.y[kOuter];
            return code;
        }
    }
}

}  // namespace controls
