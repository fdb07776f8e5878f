// A rig for the tests of the shot controls: a platform in graphics over the recording
// backend (the screen kept at every key read), a game with the mode's geometry, a
// patterned screen and small test sprites, and keys typed with an optional Shift.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "controls/controls.h"
#include "core/command.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "session/run.h"
#include "tests/support/recording.h"

namespace controls_rig {

using Pixels = std::vector<std::uint8_t>;

// The run's screen in graphics with the mode's geometry, and blank sprites of the sizes
// the controls draw: the cue ball's picture, a massé marker, a gauge cell.
inline void enter_blank_screen(session::Run& g, plat::Image& ball, plat::Image& marker,
                               plat::Image& cell) {
    g.io.enter_graphics();
    int xasp = 0, yasp = 0;
    g.io.gfx().aspect_ratio(&xasp, &yasp);
    core::compute_geometry(g.geo, g.io.gfx().width(), g.io.gfx().height(), xasp, yasp);
    ball = g.io.gfx().get_image(0, 0, 2 * g.geo.rr, 2 * g.geo.rr);
    marker = g.io.gfx().get_image(0, 0, g.geo.rr, g.geo.rr);
    cell = g.io.gfx().get_image(0, 0, 8, 13);
}

// The turn loop's dispatch over the shot controls from `flag` (and the ball setting on
// the practice table), until a code none of them handles; returns that code. The cue
// ball's picture is `ball`, both massé markers `marker`, the gauge's cells `cell`.
inline int run_controls(session::Run& g, int flag, const plat::Image& ball,
                        const plat::Image& marker, const plat::Image& cell) {
    const std::array<const plat::Image*, 2> masor{&marker, &marker};
    for (;;) {
        switch (flag) {
            case core::AIM:
                flag = controls::aim(g, ball);
                break;
            case core::FORCE:
                flag = controls::force(g, cell, cell);
                break;
            case core::SPIN:
                flag = controls::spin(g, ball);
                break;
            case core::MASSE:
                flag = controls::masse(g, masor);
                break;
            case core::RESET:
                if (!g.prog.practice) return flag;
                flag = controls::ball_setting_mode(g);
                break;
            default:
                return flag;
        }
    }
}

struct K {
    std::uint16_t code;
    bool shift = false;
};
inline K S(std::uint16_t code) {
    return {code, true};
}

struct Rig {
    explicit Rig(const char* adapter = "vga")
        : io(rig::recording(&be), *plat::find_adapter(adapter)), g(io, prog, rules) {
        io.enter_graphics();
        plat::Framebuffer& fb = io.gfx();
        int xasp = 0, yasp = 0;
        fb.aspect_ratio(&xasp, &yasp);
        core::compute_geometry(g.geo, fb.width(), fb.height(), xasp, yasp);
        const int rr = g.geo.rr, ry = core::trunc32(g.geo.rry);
        cursor = sprite(2 * rr, 2 * ry, 9);
        inner = sprite(rr / 2 * 2, ry / 2 * 2, 3);
        outer = sprite(rr / 2 * 2, ry / 2 * 2, 12);
        cell_empty = sprite(9, 14, 1);
        cell_full = sprite(9, 14, 14);
        // A background in which every colour occurs, so that a wrong inversion or a
        // stray sprite shows.
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.put_pixel(x, y, (x / 3 + y) % 16);
        base = fb.pixels();
    }

    // A w x h block with a frame of colour c and a diagonal of colour c ^ 5.
    plat::Image sprite(int w, int h, int c) {
        plat::Framebuffer& fb = io.gfx();
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                fb.put_pixel(x, y, (x == 0 || y == 0 || x == w || y == h) ? c : x == y ? c ^ 5 : 0);
        return fb.get_image(0, 0, w, h);
    }

    void type(std::initializer_list<K> ks) {
        for (const K& k : ks)
            be->keys.push_back({k.code, static_cast<std::uint8_t>(k.shift ? plat::kLeftShift : 0)});
    }
    void type_n(int n, K k) {
        for (int i = 0; i < n; ++i) type({k});
    }
    void restore_base() { copy_in(base); }
    void copy_in(const Pixels& p) {
        plat::Framebuffer& fb = io.gfx();
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                fb.put_pixel(x, y, p[static_cast<std::size_t>(y) * fb.width() + x]);
    }

    rig::Recording* be = nullptr;
    core::Program prog;
    core::Rules rules;
    session::Console io;
    session::Run g;
    plat::Image cursor, inner, outer, cell_empty, cell_full;
    Pixels base;
};

// Pixels of `a` that differ from `b`.
inline int differing(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Cue ball i at the table centre: screen (312, 280) on VGA, (312, 204) on EGA.
inline void centre_cue(session::Run& g, int i) {
    g.b.obx[i] = 0;
    g.b.oby[i] = 0;
}

}  // namespace controls_rig
