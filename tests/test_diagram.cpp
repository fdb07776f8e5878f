// Shot diagrams: paths, start and end, numbered contact marks and the caption, drawn
// over the table; the colours of the balls' pictures; the numbers of marks at one point
// apart; the outcome's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/shot_diagram.h"
#include "core/mapping.h"
#include "platform/adapter.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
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
        for (int x = 0; x < w; ++x) fb.put_pixel(x, y, c);
    fb.put_pixel(0, 0, odd);
    return fb.get_image(0, 0, w - 1, h - 1);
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

// Numbers of marks at one point, or close together, are never drawn over each other:
// each in its own place beside its mark, on the screen.
TEST(Diagram, NumbersOfMarksAtOnePointStandApart) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 2>> marks;
        int per_row;  // the places beside a mark in each row: 4, fewer at the screen's edge
    };
    std::vector<Case> cases = {
        {"one mark", {{300, 200}}, 4},
        {"a corner's two cushions", {{300, 200}, {300, 200}}, 4},
        {"a contact and a cushion a pixel apart", {{300, 200}, {301, 200}, {300, 201}}, 4},
        {"marks three pixels apart in a row", {{300, 200}, {303, 200}, {306, 200}, {309, 200}}, 2},
        {"in the top right corner", {{637, 2}, {637, 2}, {637, 2}}, 1},
        {"in the bottom left corner", {{1, 478}, {1, 478}, {1, 478}}, 1},
    };
    Case many{"twelve at one point", {}, 4};
    for (int k = 0; k < 12; ++k) many.marks.push_back({320, 240});
    cases.push_back(many);
    for (const Case& c : cases) {
        const auto places = screen::number_places(c.marks, 640, 480);
        ASSERT_EQ(places.size(), c.marks.size()) << c.what;
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        for (std::size_t k = 0; k < places.size(); ++k) {
            const int w = 8 * static_cast<int>(std::to_string(k + 1).size());
            boxes.push_back({places[k].x, places[k].y, places[k].x + w - 1, places[k].y + 7});
        }
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const Box& b = boxes[k];
            EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 < 640 && b.y1 < 480)
                << c.what << ": number " << k + 1 << " off the screen";
            // Beside its mark, 4 pixels from it, in the nearest row of places left.
            const int mx = c.marks[k][0], my = c.marks[k][1];
            EXPECT_LE(std::max(b.x0 - mx, mx - b.x1), 5) << c.what << ": number " << k + 1;
            EXPECT_LE(std::max(b.y0 - my, my - b.y1), 3 + 10 * static_cast<int>(k) / c.per_row)
                << c.what << ": number " << k + 1;
            for (std::size_t j = 0; j < k; ++j) {
                const Box& o = boxes[j];
                const bool apart =
                    b.x0 > o.x1 + 1 || o.x0 > b.x1 + 1 || b.y0 > o.y1 + 1 || o.y0 > b.y1 + 1;
                EXPECT_TRUE(apart)
                    << c.what << ": numbers " << j + 1 << " and " << k + 1 << " touch";
            }
        }
    }
    // A lone mark's number stands up and to the right of it.
    const auto one = screen::number_places({{300, 200}}, 640, 480);
    EXPECT_EQ(one[0].x, 304);
    EXPECT_EQ(one[0].y, 190);
}

// Drawn: two contacts at one point show their mark and both numbers whole, no pixel of
// one number on the other.
TEST(Diagram, TwoContactsAtOnePointShowBothNumbers) {
    const auto lit = [](const plat::Framebuffer& fb) {
        int n = 0;
        for (const std::uint8_t p : fb.pixels()) n += p == 11;
        return n;
    };
    const auto text = [&](const char* s) {
        Vga v;
        v.fb.set_colour(11);
        v.fb.draw_text(100, 100, s);
        return lit(v.fb);
    };
    Vga v;
    screen::Diagram d;
    d.contacts = {{0, -1, 452800, 0}, {0, -1, 452800, 0}};  // a corner: two cushions at once
    screen::draw_diagram(v.fb, v.geo, d, {15, 14, 4, 4}, 11);
    EXPECT_EQ(lit(v.fb), 16 + text("1") + text("2"));  // the 5 x 5 square's 16 pixels
}

// The outcome caption counts in words that agree with their number: "1 CUSHION
// CONTACT", "2 CUSHION CONTACTS", "0 CUSHIONS". With no match kept it counts contacts
// and cushions; a judged shot says its verdict, and in the three-cushion game the
// shooter's cushions before his ball met the second ball.
TEST(Diagram, OutcomeCaptionCountsAgreeWithTheirNouns) {
    using core::contact_event;
    using core::cushion_event;
    const core::Rules practice;
    const dorva::Rules three_cushion;
    const qorin3::Rules four_ball;
    struct Case {
        const core::Rules* rules;
        core::Verdict v;  // of player 1 (ball 0)
        std::vector<core::ShotEvent> events;
        const char* caption;
    };
    core::Verdict point, bank_win, no_point, foul;
    point.judged = point.point = true;
    bank_win = point;
    bank_win.bank = bank_win.win = true;
    no_point.judged = true;
    foul.judged = foul.foul = true;
    const core::ShotEvent c01 = contact_event(5, 0, 1, true), c02 = contact_event(9, 0, 2, true);
    const core::ShotEvent c21 = contact_event(7, 2, 1, true);
    const core::ShotEvent cush = cushion_event(3, 0, false), corner = cushion_event(4, 0, true);
    const core::ShotEvent red_cushion = cushion_event(6, 2, false);
    const Case cases[] = {
        {&practice, {}, {}, "0 BALL CONTACTS, 0 CUSHION CONTACTS"},
        {&practice, {}, {c01, cush}, "1 BALL CONTACT, 1 CUSHION CONTACT"},
        {&practice, {}, {cush, c01, cush, c02, cush}, "2 BALL CONTACTS, 3 CUSHION CONTACTS"},
        {&three_cushion, point, {cush, c01, c02}, "POINT, 1 CUSHION BEFORE THE SECOND BALL"},
        {&three_cushion,
         point,
         {corner, c01, cush, c02},
         "POINT, 3 CUSHIONS BEFORE THE SECOND BALL"},
        {&three_cushion, point, {c01, c02}, "POINT, 0 CUSHIONS BEFORE THE SECOND BALL"},
        // The red's own contact and cushion, and the cushion after the second ball, are
        // not the shooter's cushions before it.
        {&three_cushion,
         bank_win,
         {cush, c02, c21, red_cushion, corner, c01, cush},
         "POINT, BANK SHOT, MATCH WON, 3 CUSHIONS BEFORE THE SECOND BALL"},
        {&three_cushion, no_point, {cush, c02, cush}, "NO POINT, THE SECOND BALL NOT REACHED"},
        {&four_ball, point, {cush, c02, contact_event(9, 0, 3, true)}, "POINT"},
        {&four_ball, foul, {c01}, "FOUL"},
    };
    const core::Program prog;
    for (const Case& c : cases) {
        rig::Game t(prog, *c.rules);
        EXPECT_EQ(app::outcome_caption(t.g, c.v, c.events), c.caption);
    }
}
