// Shot diagrams: paths, start and end, numbered contact marks and the caption, drawn
// over the table; the colours of the balls' pictures.
#include <gtest/gtest.h>

#include "core/mapping.h"
#include "platform/adapter.h"
#include "screen/diagram.h"
#include "tests/support/rig.h"

namespace {

struct Vga {
    plat::Framebuffer fb;
    core::Geometry geo;
    Vga() {
        fb.init(*plat::find_adapter("vga"));
        geo = rig::vga_geometry();
    }
};

// A block w x h of colour c, with one pixel of colour `odd`, for the mode `a`.
plat::Image block(const plat::Adapter& a, int w, int h, int c, int odd) {
    plat::Framebuffer fb;
    fb.init(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fb.putpixel(x, y, c);
    fb.putpixel(0, 0, odd);
    return fb.getimage(0, 0, w - 1, h - 1);
}

}  // namespace

TEST(Diagram, BallColoursAreThePicturesOverTheCloth) {
    const plat::Adapter& vga = *plat::find_adapter("vga");
    // The red ball's picture holds 4 ^ 2 = 6 where it shows red on the green cloth.
    EXPECT_EQ(screen::ball_colour(block(vga, 21, 21, 4 ^ 2, 15), vga), 4);
    EXPECT_EQ(screen::ball_colour(block(vga, 21, 21, 14 ^ 2, 0), vga), 14);
    const plat::Adapter& ega64 = *plat::find_adapter("ega64");
    EXPECT_EQ(screen::ball_colour(block(ega64, 21, 15, 1, 3), ega64), 3);
    // Yellow (14 ^ 2 = 12) lacks in four colours: on the cloth only its rim (here the
    // odd pixel, 15 ^ 2 = 13) shows, in 13 & 3 ^ 2 = 3.
    EXPECT_EQ(screen::ball_colour(block(ega64, 21, 15, 14 ^ 2, 15 ^ 2), ega64), 3);
    for (const char* mono : {"egamono", "herc"}) {
        const plat::Adapter& a = *plat::find_adapter(mono);
        EXPECT_EQ(screen::ball_colour(block(a, 23, 17, 1, 0), a), 1) << mono;
        EXPECT_EQ(screen::mark_colour(a), 1) << mono;
    }
    EXPECT_EQ(screen::mark_colour(vga), 11);
    EXPECT_EQ(screen::mark_colour(ega64), 3);
}

TEST(Diagram, SettingsCaption) {
    core::ShotSettings s;
    s.cx = 340;
    s.cy = 250;
    s.fx = 12800;
    s.sp = -8;
    s.ro = 4;
    EXPECT_EQ(screen::settings_caption(s), "AIM 340,250  FORCE 12800  SPIN -8,4  MASSE NO");
    s.macci = 1;
    s.scx = 160;
    s.scy = 290;
    s.lcx = 170;
    s.lcy = 300;
    EXPECT_EQ(screen::settings_caption(s),
              "AIM 340,250  FORCE 12800  SPIN -8,4  MASSE 160,290 CUE 170,300");
}

TEST(Diagram, PathsMarksAndCaption) {
    Vga v;
    screen::Diagram d;
    d.nballs = 2;
    // Ball 0 runs right along y = 0, to a cushion contact and back a little; ball 1
    // stays where it is.
    for (core::i32 x = -300000; x <= 452800; x += 20000) d.path[0].push_back({x, 0});
    d.path[0].push_back({452800, 0});
    d.path[0].push_back({440000, 0});
    d.path[1] = {{0, 100000}, {0, 100000}};
    d.contacts.push_back({0, -1, 452800, 0});
    d.caption = {"SHOT 1", "POINT"};
    d.contacts.push_back({0, 1, 0, 0});
    screen::draw_diagram(v.fb, v.geo, d, {15, 14, 4, 4}, 11);

    const auto px = [&](core::i32 x, core::i32 y) {
        return v.fb.at(core::screen_x(v.geo, x), core::screen_y(v.geo, y));
    };
    // The path passes through every step, away from the marks and the end.
    for (const auto& p : d.path[0]) {
        const bool clear = p[0] < 400000 && (p[0] < -30000 || p[0] > 30000);
        if (clear) {
            EXPECT_EQ(px(p[0], p[1]), 15) << p[0];
        }
    }
    // A ring of the ball's radius where it started, a disc where it stopped.
    const int sx = core::screen_x(v.geo, -300000), sy = core::screen_y(v.geo, 0);
    EXPECT_EQ(v.fb.at(sx, sy - v.geo.rr), 15);
    EXPECT_EQ(v.fb.at(sx, sy - v.geo.rr + 2), 0);  // inside the ring: the cloth (here black)
    const int ex = core::screen_x(v.geo, 440000), ey = core::screen_y(v.geo, 0);
    EXPECT_EQ(v.fb.at(ex, ey + 5), 15);
    EXPECT_EQ(px(0, 100000), 14);  // ball 1 did not move: its disc
    // Square marks, numbered in order: "1" at the cushion, "2" at the ball contact.
    const int mx = core::screen_x(v.geo, 452800);
    EXPECT_EQ(v.fb.at(mx - 2, ey - 2), 11);
    EXPECT_EQ(v.fb.at(mx + 2, ey + 2), 11);
    const auto text_pixels = [&](int x, int y) {
        int n = 0;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) n += v.fb.at(x + i, y + j) == 11;
        return n;
    };
    EXPECT_GT(text_pixels(mx + 4, ey - 10), 0);
    EXPECT_GT(text_pixels(core::screen_x(v.geo, 0) + 4, ey - 10), 0);
    // The caption above the table.
    EXPECT_GT(text_pixels(8, 4), 0);
    EXPECT_GT(text_pixels(8, 14), 0);
    EXPECT_EQ(text_pixels(8, 24), 0);
}
