/*
 * Replays a shot over a saved copy of the screen. Paths accumulate in a ball-free base picture,
 * and each display step copies that base whole and puts the balls on top, so no ball has to be
 * erased singly. A path drawn by trace reaches the screen at the next show.
 */
#include "screen/replay_picture.h"

#include <algorithm>

#include "core/mapping.h"

namespace screen {

using core::Balls;
using core::Geometry;
using core::i32;
using core::kMaxBalls;
using core::screen_x;
using core::screen_y;
using core::sprite_left;
using core::sprite_top;
using session::Run;

namespace {

void put(plat::Framebuffer& fb, const Geometry& geo, const plat::Image* img, i32 x, i32 y) {
    if (img)
        fb.put_image(sprite_left(geo, screen_x(geo, x)), sprite_top(geo, screen_y(geo, y)), *img,
                     plat::PutMode::exclusive_or);
}

}  // namespace

// Exclusive-or puts cancel themselves: the same image at the same place a second time gives back
// the cloth, so g.b must still match the screen here.
ReplayPicture::ReplayPicture(Run& g, const Balls& start, const std::array<int, kMaxBalls>& colour)
    : g_(g), colour_(colour), before_(g.io.gfx()), base_(g.io.gfx()) {
    // The balls off the table: each put again where it is drawn, in the picture it has.
    for (int i = 0; i < g.b.n; ++i) put(base_, g.geo, g.spr.balls[i], g.b.obx[i], g.b.oby[i]);
    for (int i = 0; i < start.n; ++i) last_[i] = {start.bx[i], start.by[i]};
    show(start);
}

void ReplayPicture::trace(const Balls& b) {
    for (int i = 0; i < b.n; ++i) {
        base_.set_colour(colour_[i]);
        base_.line(screen_x(g_.geo, last_[i][0]), screen_y(g_.geo, last_[i][1]),
                   screen_x(g_.geo, b.bx[i]), screen_y(g_.geo, b.by[i]));
        last_[i] = {b.bx[i], b.by[i]};
    }
}

void ReplayPicture::show(const Balls& b) {
    plat::Framebuffer& fb = g_.io.gfx();
    fb = base_;
    for (int i = 0; i < b.n; ++i) {
        // Integer division picks ball 0's frame: a counter of 7 gives 0, 10 gives 1, and 25 gives
        // 2, clamped to 1.
        const plat::Image* img =
            i == 0 ? g_.spr.pointball[std::clamp(b.him / 10, 0, 1)] : g_.spr.balls[i];
        put(fb, g_.geo, img, b.obx[i], b.oby[i]);
    }
}

void ReplayPicture::restore() {
    g_.io.gfx() = before_;
}

}  // namespace screen
