// The screen geometry of the three display kinds and the two mappings.
#include <gtest/gtest.h>

#include "core/mapping.h"

using namespace core;

namespace {

// Checks how a display's size and pixel aspect become a screen layout, and how table units become
// pixels and back. Each test builds its layout through geometry and passes it to the mapping,
// sprite or score functions. The table spans -468800 to 468800 across and -208000 to 208000 down,
// laid over recx to recxf and recy to recyf. The tests share no state.
Geometry geometry(int w, int h, int xasp) {
    Geometry g;
    // The aspect is taken against a fixed 10000, so an xasp of 7750 gives the ratio 0.775.
    compute_geometry(g, w, h, xasp, 10000);
    return g;
}

// The cases are filled by position, so a new field must go into all three at the same place. The
// vertical radius rry is rr times ratio: 11 * 0.75 = 8.25.
struct ModeCase {
    const char* name;
    int w, h, xasp;
    float ratio;
    int rr;
    float rry;
    int recx, recxf, recy, recyf, spx, spxf, spy, spyf;
};

// GoogleTest finds this by the namespace of ModeCase, so the two must stay together.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name << " " << c.w << " x " << c.h;
}

class GeometryTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GeometryTest, MatchesTheTableOfModes) {
    const ModeCase c = GetParam();
    const Geometry g = geometry(c.w, c.h, c.xasp);
    EXPECT_EQ(g.maxx, c.w);
    EXPECT_EQ(g.maxy, c.h);
    // There is no tolerance: the ratio must round to the same float as the literal.
    EXPECT_EQ(g.ratio, c.ratio);
    EXPECT_EQ(g.rr, c.rr);
    EXPECT_EQ(g.rry, c.rry);
    EXPECT_EQ(g.recx, c.recx);
    EXPECT_EQ(g.recxf, c.recxf);
    EXPECT_EQ(g.recy, c.recy);
    EXPECT_EQ(g.recyf, c.recyf);
    EXPECT_EQ(g.spx, c.spx);
    EXPECT_EQ(g.spxf, c.spxf);
    EXPECT_EQ(g.spy, c.spy);
    EXPECT_EQ(g.spyf, c.spyf);
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, GeometryTest,
                         ::testing::Values(ModeCase{"vga", 640, 480, 10000, 1.0f, 10, 10.0f, 24,
                                                    600, 141, 420, 440, 570, 3, 115},
                                           ModeCase{"ega", 640, 350, 7750, 0.775f, 10, 7.75f, 24,
                                                    600, 102, 306, 440, 570, 2, 83},
                                           ModeCase{"herc", 720, 348, 7500, 0.75f, 11, 8.25f, 27,
                                                    675, 102, 304, 495, 641, 2, 83}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mapping, CornersOfThePlayingAreaMapBothWays) {
    for (const Geometry& g :
         {geometry(640, 480, 10000), geometry(640, 350, 7750), geometry(720, 348, 7500)}) {
        EXPECT_EQ(screen_x(g, -468800), g.recx);
        EXPECT_EQ(screen_y(g, -208000), g.recy);
        EXPECT_EQ(screen_x(g, 468800), g.recxf);
        EXPECT_EQ(screen_y(g, 208000), g.recyf);
        EXPECT_EQ(table_x(g, g.recx), -468800);
        EXPECT_EQ(table_y(g, g.recy), -208000);
    }
}

TEST(Mapping, BallAgainstTheCushionsOnVga) {
    const Geometry g = geometry(640, 480, 10000);
    // 16000 * 576 / 937600 = 9.8 and 16000 * 279 / 416000 = 10.7
    EXPECT_EQ(screen_x(g, -452800), g.recx + 9);
    // The centre lies at 24 + 9 = 33; less the radius 10 that is 23, one pixel outside the area,
    // because 9.8 was cut to 9.
    EXPECT_EQ(sprite_left(g, screen_x(g, -452800)), g.recx - 1);
    EXPECT_EQ(screen_y(g, -192000), g.recy + 10);
}

TEST(Mapping, TableThenScreenNeverGoesPastTheStartPixel) {
    for (const Geometry& g :
         {geometry(640, 480, 10000), geometry(640, 350, 7750), geometry(720, 348, 7500)}) {
        for (int sx = g.recx; sx <= g.recxf; ++sx) {
            // Both ways drop the fraction, so a pixel can come back one lower: on VGA 314 gives
            // 3255.6, cut to 3255, which maps to 24 + 289.9997, cut to 313.
            const i32 back = screen_x(g, table_x(g, sx));
            EXPECT_TRUE(back == sx || back == sx - 1) << sx;
        }
        for (int sy = g.recy; sy <= g.recyf; ++sy) {
            const i32 back = screen_y(g, table_y(g, sy));
            EXPECT_TRUE(back == sy || back == sy - 1) << sy;
        }
    }
}

TEST(Mapping, SpriteTopSubtractsTheFloatRadius) {
    const Geometry g = geometry(720, 348, 7500);  // rry 8.25
    // Cutting the radius to 8 before subtracting would give 272.
    EXPECT_EQ(sprite_top(g, 280), 271);           // 280 - 8.25 = 271.75
    const Geometry v = geometry(640, 480, 10000);
    EXPECT_EQ(sprite_top(v, 280), 270);
    // Against the definition, sy - rry in extended precision truncated toward zero,
    // on both sides of 0, at the ends of the 32-bit range, for whole and fractional
    // radii and for radii no screen has.
    Geometry r = v;
    for (const float rry : {0.0f, 0.5f, 7.75f, 8.25f, 10.0f, 1e-30f, 65535.5f, 1e9f, -3.5f})
        for (const i32 sy : {-2147483647 - 1, -2147483647, -300, -11, -10, -9, -8, -1, 0, 1, 7, 8,
                             9, 10, 11, 280, 65535, 65536, 2147483647}) {
            r.rry = rry;
            // A float holds only 24 significant bits and would round 2147483647 up, so the
            // reference value is computed in ext.
            const core::ext v = static_cast<core::ext>(sy) - static_cast<core::ext>(rry);
            // Toward zero matters below 0: 7 - 7.75 = -0.75 must give 0, not -1.
            const i32 want = core::trunc32(v);
            EXPECT_EQ(sprite_top(r, sy), want) << sy << " - " << rry;
        }
}

struct SizeCase {
    int w, h, xasp, planes;
    unsigned ball, masse, cell, field, total;
};

TEST(SpriteRects, BlockSizesPerDisplay) {
    for (const SizeCase c : {SizeCase{640, 480, 10000, 4, 258, 94, 134, 890, 2636},
                             SizeCase{640, 350, 7750, 4, 198, 70, 94, 682, 2000},
                             SizeCase{720, 348, 7500, 1, 60, 26, 28, 175, 583}}) {
        const Geometry g = geometry(c.w, c.h, c.xasp);
        const auto r = sprite_rects(g);
        unsigned total = 0;
        for (const Rect& x : r) total += block_size(x, c.planes);
        // The order of the rectangles is fixed: five balls, two massé markers, two cells, one
        // field.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(block_size(r[i], c.planes), c.ball);
        EXPECT_EQ(block_size(r[5], c.planes), c.masse);
        EXPECT_EQ(block_size(r[6], c.planes), c.masse);
        EXPECT_EQ(block_size(r[7], c.planes), c.cell);
        EXPECT_EQ(block_size(r[8], c.planes), c.cell);
        EXPECT_EQ(block_size(r[9], c.planes), c.field);
        // On VGA 5 * 258 + 2 * 94 + 2 * 134 + 890 = 2636.
        EXPECT_EQ(total, c.total);
    }
}

TEST(ScoreFields, PositionsOnVgaAndHercules) {
    const Geometry v = geometry(640, 480, 10000);
    EXPECT_EQ(score_field_x(v, 0), 160);
    EXPECT_EQ(score_field_x(v, 1), 420);
    EXPECT_EQ(score_field_y(v), 448);
    EXPECT_EQ(score_text_x(v, 0), 170);
    EXPECT_EQ(score_text_x(v, 1), 430);
    EXPECT_EQ(score_text_y(v), 452);
    const Geometry h = geometry(720, 348, 7500);
    EXPECT_EQ(score_field_x(h, 0), 180);
    // The VGA place 420 scaled by 720 / 640 is 472.5, and the half is dropped.
    EXPECT_EQ(score_field_x(h, 1), 472);
}

}  // namespace
