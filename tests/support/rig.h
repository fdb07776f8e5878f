// The shared test rig: a headless backend typing keys, a game on a VGA screen with
// the geometry of 640 x 480, and small ball images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mapping.h"
#include "platform/backend.h"
#include "session/console.h"
#include "session/keyscript.h"
#include "session/run.h"

namespace rig {

// Every key of a script, in order.
inline std::vector<session::ScriptKey> keys_of(const session::KeyScript& script) {
    std::vector<session::ScriptKey> keys;
    for (auto r = script.reader(); !r.done(); r.pop()) keys.push_back(r.peek());
    return keys;
}

// The headless backend with `keys` to type into it.
inline session::ScriptedMachine headless(std::vector<session::ScriptKey> keys = {}) {
    plat::BackendOptions o;
    o.name = "headless";
    return {plat::open_backend(o).value(), session::KeyScript(std::move(keys))};
}

// The headless backend with a key script (which must parse) to type into it.
inline session::ScriptedMachine headless(const std::string& script) {
    auto keys = session::parse_keyscript(script);
    EXPECT_TRUE(keys) << keys.refusal().what << " " << keys.refusal().token;
    return headless(keys ? *keys : std::vector<session::ScriptKey>{});
}

// The geometry of a 640 x 480 screen with square pixels (VGA).
inline core::Geometry vga_geometry() {
    core::Geometry geo;
    core::compute_geometry(geo, 640, 480, 10000, 10000);
    return geo;
}

// A block of w x h pixels of one colour, four planes.
inline plat::Image solid(int w, int h, int colour) {
    const int row = (w + 7) / 8;
    std::vector<std::uint8_t> img(6 + 4 * row * h, 0);
    img[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
    img[1] = static_cast<std::uint8_t>((w - 1) >> 8);
    img[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
    img[3] = static_cast<std::uint8_t>((h - 1) >> 8);
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < 4; ++k)
            if (colour & (1 << k))
                for (int x = 0; x < w; ++x)
                    img[4 + (y * 4 + k) * row + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
    return plat::Image(std::move(img), 4);
}

// Sprites for a game on a VGA screen in graphics mode: 21 x 21 square outlines for
// the balls (ball 0's two frames in colours 1 and 2, the others in colour 3), and a
// score field eraser of colour 7.
inline void sprites(session::Run& g) {
    plat::Framebuffer& fb = g.io.gfx();
    for (int k = 0; k < 3; ++k) {
        fb.set_colour(k + 1);
        fb.rectangle(0, 0, 20, 20);
        g.spr.block[k] = fb.get_image(0, 0, 20, 20);
    }
    fb.set_colour(0);
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 20; ++x) fb.put_pixel(x, y, 0);
    g.spr.pointball = {&g.spr.block[0], &g.spr.block[1]};
    g.spr.balls = {&g.spr.block[0], &g.spr.block[2], &g.spr.block[2], &g.spr.block[2]};
    g.spr.block[9] = solid(101, 17, 7);
    g.spr.eraser = &g.spr.block[9];
}

// A game of `prog` with `rules` on a headless VGA screen in graphics mode, no wait
// per step.
struct Game {
    Game(const core::Program& prog, const core::Rules& rules,
         session::ScriptedMachine machine = headless())
        : io(std::move(machine), *plat::find_adapter("vga")), g(io, prog, rules) {
        set_up();
    }
    Game(const core::Program& prog, const core::Rules& rules,
         std::unique_ptr<plat::Backend> backend)
        : io(std::move(backend), *plat::find_adapter("vga")), g(io, prog, rules) {
        set_up();
    }
    void set_up() {
        io.enter_graphics();
        g.geo = vga_geometry();
        g.dt = 0;
    }
    session::Console io;
    session::Run g;
};

}  // namespace rig
