// Display set-up: the refused adapters, the missing sprite file, and the table, panel,
// gauge, legend, score fields and balls as they come out on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/mapping.h"
#include "platform/fonts.h"
#include "screen/display.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace fs = std::filesystem;

namespace {

struct Harness {
    explicit Harness(const char* adapter, bool practice = false) {
        io = std::make_unique<session::Console>(rig::headless(), *plat::find_adapter(adapter));
        prog.name = "test";
        prog.refused_tail = "            are not available for testing.";
        prog.missing_mono = " \n\n\n         There isn't  mono.dat  file . ";
        prog.missing_color = " \n\n\n         There isn't  color.dat  file .";
        prog.practice = practice;
        prog.sprite_blocks = practice ? 9 : 10;
        prog.opening = {{{-247200, 17600}, {370800, 0}, {-247200, -17600}, {247200, 0}}};
        g = std::make_unique<session::Run>(*io, prog, rules);
        g->dt = 24;
    }
    plat::Framebuffer& fb() { return io->gfx(); }
    std::unique_ptr<session::Console> io;
    core::Program prog;
    core::Rules rules;
    std::unique_ptr<session::Run> g;
};

// An image block decoded from its own layout: plane k holds bit k, leftmost in bit 7.
struct Pixels {
    int w = 0, h = 0;
    std::vector<int> c;
    int at(int x, int y) const { return c[static_cast<std::size_t>(y) * w + x]; }
};

Pixels decode(const plat::Image& b, int planes) {
    Pixels p;
    p.w = (b[0] | b[1] << 8) + 1;
    p.h = (b[2] | b[3] << 8) + 1;
    const int bpl = (p.w + 7) / 8;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int v = 0;
            for (int k = 0; k < planes; ++k)
                if (b[4 + (y * planes + k) * bpl + x / 8] & (0x80 >> (x % 8))) v |= 1 << k;
            p.c.push_back(v);
        }
    return p;
}

// Whether `text` is drawn at (x, y) in colour `ink` on a background of `paper`.
::testing::AssertionResult text_at(const plat::Framebuffer& fb, int x, int y,
                                   const std::string& text, int ink, int paper = 0) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::uint8_t* glyph = plat::glyph8x8(static_cast<unsigned char>(text[k]));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int px = x + static_cast<int>(k) * 8 + c, py = y + r;
                const int want = (glyph[r] & (0x80 >> c)) ? ink : paper;
                if (fb.get_pixel(px, py) != want)
                    return ::testing::AssertionFailure()
                           << '"' << text << "\" at " << x << "," << y << ": pixel " << px << ","
                           << py << " is " << fb.get_pixel(px, py) << ", not " << want;
            }
    }
    return ::testing::AssertionSuccess();
}

// --- refusals ------------------------------------------------------------------------

TEST(DisplayRefusal, UnsupportedAdaptersGetTheThreeLines) {
    for (const char* a : {"cga", "mcga", "ibm8514", "att400", "pc3270"}) {
        Harness h(a);
        EXPECT_FALSE(screen::display_setup(*h.g)) << a;
        EXPECT_FALSE(h.io->graphics()) << a;
        const plat::TextScreen& t = h.io->text();
        EXPECT_EQ(t.line(1), "") << a;
        EXPECT_EQ(t.line(2), "     Sorry...") << a;
        EXPECT_EQ(t.line(3), "       CGA & MCGA & ATT400 & IBM8514 & PC3270") << a;
        EXPECT_EQ(t.line(4), "            are not available for testing.") << a;
        EXPECT_EQ(h.g->dt, 24) << a;  // no colour correction before the refusal
    }
}

// The sprite file is also looked for next to the program, so the refusal for a missing
// file is seen from a copy of this test binary in a folder of its own: run with
// MISSING_CHILD set, the child test below does the checks.
TEST(DisplayMissingFile, MessageOnTheTextScreen) {
    if (std::getenv("MISSING_CHILD")) GTEST_SKIP() << "this is the child run";
    const fs::path root = fs::temp_directory_path() / ("h5_missing_" + std::to_string(::getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "cwd");
    const fs::path exe = root / "bin" / "unit_tests";
    std::error_code ec;
    fs::create_hard_link(fs::read_symlink("/proc/self/exe"), exe, ec);
    if (ec) fs::copy_file(fs::read_symlink("/proc/self/exe"), exe);
    const std::string cmd = "cd '" + (root / "cwd").string() + "' && MISSING_CHILD=1 '" +
                            exe.string() + "' --gtest_filter='DisplayMissingFileChild.*' >'" +
                            (root / "out").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::string out;
    if (FILE* f = std::fopen((root / "out").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    fs::remove_all(root);
    if (out.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "the sprite files are installed where every program finds them";
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(DisplayMissingFileChild, ColourAndMonochrome) {
    if (!std::getenv("MISSING_CHILD")) GTEST_SKIP() << "run by DisplayMissingFile";
    if (screen::find_sprite_file("color.dat", *plat::find_adapter("vga")) ||
        screen::find_sprite_file("mono.dat", *plat::find_adapter("herc")))
        GTEST_SKIP() << "installed sprite files";
    {
        Harness h("vga");
        ASSERT_FALSE(screen::display_setup(*h.g));
        EXPECT_FALSE(h.io->graphics());
        EXPECT_EQ(h.io->text().line(4), "         There isn't  color.dat  file .");
        EXPECT_EQ(h.g->dt, 22);  // a colour display: corrected before the file is looked for
    }
    {
        Harness h("herc");
        ASSERT_FALSE(screen::display_setup(*h.g));
        EXPECT_EQ(h.io->text().line(4), "         There isn't  mono.dat  file .");
        EXPECT_EQ(h.io->text().row(), 4);
        EXPECT_EQ(h.io->text().col(), 1 + 9 + 30);  // the message's last blank is written too
        EXPECT_EQ(h.g->dt, 24);
    }
}

// --- the drawing on 640 x 480 -----------------------------------------------------

class DisplayVga : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen::display_setup(*h.g));
        ASSERT_TRUE(h.io->graphics());
    }
    Harness h{"vga"};
};

TEST_F(DisplayVga, GeometryDtAndShotSettings) {
    const core::Geometry& geo = h.g->geo;
    EXPECT_EQ(geo.maxx, 640);
    EXPECT_EQ(geo.maxy, 480);
    EXPECT_EQ(geo.recx, 24);
    EXPECT_EQ(geo.recyf, 420);
    EXPECT_EQ(h.g->dt, 22);
    EXPECT_EQ(h.g->gd, 9);
    EXPECT_EQ(h.g->gm, 2);
    EXPECT_EQ(h.g->s.px, 150);
    EXPECT_EQ(h.g->s.fx, 12000);
    EXPECT_EQ(h.g->s.sx, 505);
    EXPECT_EQ(h.g->s.sy, 59);
    EXPECT_EQ(h.fb().colour(), 0);  // black from the cross-hairs on
}

TEST_F(DisplayVga, RailsAndCushions) {
    const plat::Framebuffer& fb = h.fb();
    struct {
        int l, t, r, b;
    } frames[] = {{1, 118, 622, 442}, {14, 131, 610, 430}, {22, 139, 602, 422}};
    for (const auto& f : frames)
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{
                 {f.l, f.t}, {f.r, f.t}, {f.l, f.b}, {f.r, f.b}})
            EXPECT_EQ(fb.get_pixel(x, y), 15) << x << "," << y;
    // Outside the rail black, the rail brown, inside the cushions green.
    EXPECT_EQ(fb.get_pixel(0, 118), 0);
    EXPECT_EQ(fb.get_pixel(1, 117), 0);
    EXPECT_EQ(fb.get_pixel(2, 119), 6);
    EXPECT_EQ(fb.get_pixel(300, 125), 6);
    EXPECT_EQ(fb.get_pixel(20, 132), 2);  // between the cushion's back and its nose
    EXPECT_EQ(fb.get_pixel(23, 140), 2);  // the cloth
    EXPECT_EQ(fb.get_pixel(300, 280), 2);
    // The corner line from (14, 131) to (22, 139).
    EXPECT_EQ(fb.get_pixel(18, 135), 15);
}

TEST_F(DisplayVga, Diamonds) {
    const plat::Framebuffer& fb = h.fb();
    std::vector<std::pair<int, int>> centres;
    for (int x : {83, 159, 235, 311, 387, 463, 539})
        for (int y : {124, 435}) centres.push_back({x, y});
    for (int x : {7, 615})
        for (int y : {202, 279, 356}) centres.push_back({x, y});
    for (const auto& [x, y] : centres) {
        EXPECT_EQ(fb.get_pixel(x, y), 13) << x << "," << y;
        EXPECT_EQ(fb.get_pixel(x + 2, y), 15) << x << "," << y;  // radius 2
        EXPECT_EQ(fb.get_pixel(x + 3, y), 6) << x << "," << y;
        EXPECT_EQ(fb.get_pixel(x, y - 3), 6) << x << "," << y;
    }
}

TEST_F(DisplayVga, SpinPanel) {
    const plat::Framebuffer& fb = h.fb();
    EXPECT_EQ(fb.get_pixel(440, 3), 15);  // the frame
    EXPECT_EQ(fb.get_pixel(570, 115), 15);
    EXPECT_EQ(fb.get_pixel(445, 10), 0);             // inside the frame, outside the disc
    EXPECT_EQ(fb.get_pixel(505 + 20, 59 + 20), 15);  // the disc
    EXPECT_EQ(fb.get_pixel(505 + 39, 59 - 39), 15);  // radius 56: still inside
    EXPECT_EQ(fb.get_pixel(505 + 41, 59 - 41), 0);   // just outside
    EXPECT_EQ(fb.get_pixel(505, 59), 0);             // the cross-hairs' crossing
    for (int y : {3, 30, 115}) EXPECT_EQ(fb.get_pixel(505, y), 0) << y;
    for (int x : {440, 470, 570}) EXPECT_EQ(fb.get_pixel(x, 59), 0) << x;
}

TEST_F(DisplayVga, GaugeAtLevel150) {
    const plat::Framebuffer& fb = h.fb();
    const Pixels empty = decode(*h.g->spr.fcursor1, 4), full = decode(*h.g->spr.fcursor2, 4);
    ASSERT_EQ(full.w, 11);
    ASSERT_EQ(full.h, 16);
    const int y = 141 - 55;
    for (int p = 0; p <= 310; p += 10) {
        const int x = 24 + (p + 40);
        const Pixels& cell = p <= 150 ? full : empty;
        // A cell's last column lies under the next cell's first.
        const int cols = p == 310 ? cell.w : cell.w - 1;
        for (int r = 0; r < cell.h; ++r)
            for (int c = 0; c < cols; ++c)
                ASSERT_EQ(fb.get_pixel(x + c, y + r), cell.at(c, r))
                    << "level " << p << " at " << x + c << "," << y + r;
    }
    // The two cell images differ, so the levels are told apart.
    EXPECT_NE(empty.c, full.c);
}

TEST_F(DisplayVga, LegendAndCredits) {
    const plat::Framebuffer& fb = h.fb();
    EXPECT_TRUE(text_at(fb, 30, 4, "ESC : QUIT", 15));
    EXPECT_TRUE(text_at(fb, 150, 4, "R : RESET", 15));
    EXPECT_TRUE(text_at(fb, 30, 20, "S : SPIN", 15));
    EXPECT_TRUE(text_at(fb, 150, 20, "F : FORCE", 15));
    EXPECT_TRUE(text_at(fb, 30, 54, "D : DIRECTION", 15));
    EXPECT_TRUE(text_at(fb, 30, 37, "TAB : SHOOT", 15));
    EXPECT_TRUE(text_at(fb, 150, 37, "G : MASCEI", 15));
    EXPECT_TRUE(text_at(fb, 160, 54, "SHIFT : ADJUST", 15));
    EXPECT_TRUE(text_at(fb, 50, 452, "SCORE 1 : ", 15));
    EXPECT_TRUE(text_at(fb, 320, 452, "SCORE 2 : ", 15));
    EXPECT_TRUE(text_at(fb, 260, 4, "BY THE VUZUVIVI TEAM", 15));
    EXPECT_TRUE(text_at(fb, 260, 20, "2026 VUZUVIVI PROJECT", 15));
}

TEST_F(DisplayVga, BallsAtTheOpeningAndScoreFields) {
    session::Run& g = *h.g;
    screen::place_balls(g);
    const plat::Framebuffer& fb = h.fb();
    const int centres[4][2] = {{160, 292}, {539, 280}, {160, 268}, {463, 280}};
    EXPECT_EQ(g.spr.balls[0], g.spr.pointball[0]);  // him = 2
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.b.bx[i], g.prog.opening[i][0]);
        EXPECT_EQ(g.b.oby[i], g.prog.opening[i][1]);
        EXPECT_EQ(g.b.scrx[i], centres[i][0]) << i;
        EXPECT_EQ(g.b.scry[i], centres[i][1]) << i;
        // The image's centre pixel put by XOR over the green cloth.
        const Pixels img = decode(*g.spr.balls[i], 4);
        const int want = 2 ^ img.at(10, 10);
        EXPECT_NE(want, 2) << i;
        EXPECT_EQ(fb.get_pixel(centres[i][0], centres[i][1]), want) << i;
        // And its top-left corner at (x - rr, y - rry).
        EXPECT_EQ(fb.get_pixel(centres[i][0] - 10, centres[i][1] - 10), 2 ^ img.at(0, 0)) << i;
    }

    const Pixels field = decode(*g.spr.eraser, 4);
    ASSERT_EQ(field.w, 101);
    ASSERT_EQ(field.h, 17);
    for (int p = 0; p < 2; ++p) {
        const int x = p == 0 ? 160 : 420;
        screen::score_field(g, p, "");
        for (int r = 0; r < field.h; ++r)
            for (int c = 0; c < field.w; ++c)
                ASSERT_EQ(fb.get_pixel(x + c, 448 + r), field.at(c, r))
                    << p << ": " << c << "," << r;
        screen::invert_score_field(g, p);
        for (int r = 0; r < field.h; ++r)
            for (int c = 0; c < field.w; ++c)
                ASSERT_EQ(fb.get_pixel(x + c, 448 + r), 15 - field.at(c, r))
                    << p << ": " << c << "," << r;
    }
    // The text in the drawing colour (black) over the field.
    screen::score_field(g, 1, "120");
    const std::string text = "120";
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::uint8_t* glyph = plat::glyph8x8(static_cast<unsigned char>(text[k]));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int x = 430 + static_cast<int>(k) * 8 + c, y = 452 + r;
                const int want = (glyph[r] & (0x80 >> c)) ? 0 : field.at(x - 420, y - 448);
                ASSERT_EQ(fb.get_pixel(x, y), want) << x << "," << y;
            }
    }

    // A second put of each ball takes it off again.
    for (int i = 0; i < 4; ++i) screen::put_ball(g, i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fb.get_pixel(centres[i][0], centres[i][1]), 2) << i;
}

TEST(DisplayLegend, PracticeTableHasItsOwnLines) {
    Harness h("vga", /*practice=*/true);
    ASSERT_TRUE(screen::display_setup(*h.g));
    const plat::Framebuffer& fb = h.fb();
    EXPECT_TRUE(text_at(fb, 20, 452, "R : BALL SETTING", 15));
    EXPECT_TRUE(text_at(fb, 220, 452, "SPACE BAR : CHANGE BALLS IN SETTING MODE", 15));
    // No "R : RESET": its place stays black.
    EXPECT_TRUE(text_at(fb, 150, 4, "         ", 15));
    EXPECT_TRUE(text_at(fb, 30, 4, "ESC : QUIT", 15));
    EXPECT_TRUE(text_at(fb, 260, 20, "2026 VUZUVIVI PROJECT", 15));
    EXPECT_EQ(h.g->spr.eraser, nullptr);
}

// Hercules: 720 x 348; unscaled practice pixels and the scaled legend part ways.
TEST(DisplayLegend, ScaledOnHercules) {
    Harness h("herc");
    ASSERT_TRUE(screen::display_setup(*h.g));
    const plat::Framebuffer& fb = h.fb();
    // 30 x 720 / 640 = 33.75, 54 x 348 / 480 = 39.15.
    EXPECT_TRUE(text_at(fb, 33, 39, "D : DIRECTION", 1));
    // y = recyf + 348 x 32 / 480 = 304 + 23.2.
    EXPECT_TRUE(text_at(fb, 56, 327, "SCORE 1 : ", 1));
    EXPECT_TRUE(text_at(fb, 360, 327, "SCORE 2 : ", 1));
}

TEST(DisplayMono, RailGetsThePatternAndNoColourFills) {
    Harness h("egamono");
    ASSERT_TRUE(screen::display_setup(*h.g));
    const plat::Framebuffer& fb = h.fb();
    EXPECT_EQ(h.g->dt, 24);  // no colour correction
    // 640 x 350: recy 102, rry 7.75; the rail's top runs from y 84 to the cushion back at 94.
    int set = 0, clear = 0;
    for (int y = 86; y <= 92; ++y)
        for (int x = 100; x < 200; ++x) (fb.get_pixel(x, y) ? set : clear)++;
    EXPECT_GT(set, 100);
    EXPECT_GT(clear, 100);
    EXPECT_EQ(fb.get_pixel(300, 200), 0);  // no green cloth
    EXPECT_EQ(fb.get_pixel(83, 89), 1);    // a diamond is filled on both kinds
}

TEST(DisplayColour, EgaRailIsSolidBrown) {
    Harness h("ega");
    ASSERT_TRUE(screen::display_setup(*h.g));
    const plat::Framebuffer& fb = h.fb();
    for (int y = 86; y <= 92; ++y)
        for (int x = 100; x < 150; ++x) ASSERT_EQ(fb.get_pixel(x, y), 6) << x << "," << y;
    EXPECT_EQ(fb.get_pixel(300, 200), 2);
}

}  // namespace
