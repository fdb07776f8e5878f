// "F : FORCE", the force gauge: one cell a key, its ends, and the force it sets.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "tests/support/controls_rig.h"

namespace {

using namespace controls_rig;
using namespace plat::key;

// Whether the cell of level L shows the filled (14) or empty (1) sprite: its frame's
// top-left pixel. Cells at x = 64 + L, y = 86 on VGA; y = 62 on EGA.
int cell(Rig& rig, int level, int y = 86) {
    return rig.io.gfx().at(64 + level, y);
}

TEST(ForceGauge, FillsAndEmptiesOneCellPerKey) {
    Rig rig;
    rig.g.s.px = 150;
    rig.type({{Right}, {Right}, {Left}, {Tab}});
    EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), 4);
    EXPECT_EQ(rig.g.s.px, 160);
    EXPECT_EQ(rig.g.s.fx, 170 * 80);
    EXPECT_EQ(cell(rig, 160), 14);
    EXPECT_EQ(cell(rig, 170), 1);
    // Drawn by copy: the sprite's inside replaces the background.
    EXPECT_EQ(rig.io.gfx().at(64 + 160 + 2, 86 + 1), 0);
    // Nothing else touched: only the cells 160 and 170, x 224..243, y 86..100.
    const plat::Framebuffer& fb = rig.io.gfx();
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (x >= 224 && x <= 243 && y >= 86 && y <= 100) continue;
            ASSERT_EQ(fb.at(x, y), rig.base[y * fb.width() + x]) << x << "," << y;
        }
    }
}

TEST(ForceGauge, CellsOnEgaSitAtTheScaledPlace) {
    Rig rig("ega");
    rig.g.s.px = 0;
    rig.type({{Right}, {Esc}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(cell(rig, 10, 62), 14);  // y = 102 - 350 * 55 / 480 = 62
    EXPECT_NE(rig.io.gfx().at(74, 61), 14);
}

struct ForceCase {
    int px;
    std::vector<K> keys;
    int want_px;
};

TEST(ForceGauge, EndsUpDownAndShiftChangeNothing) {
    const ForceCase cases[] = {
        {310, {{Right}}, 310},
        {0, {{Left}}, 0},  // the leftmost cell is never emptied
        {150, {{Up}, {Down}, {0x1749}, {0x254B}}, 150},
        {150, {{Space}, {0x0231}}, 150},
    };
    for (const ForceCase& c : cases) {
        Rig rig;
        rig.g.s.px = static_cast<core::i16>(c.px);
        for (const K& k : c.keys) rig.type({k});
        rig.type({{Enter}});
        EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), 4);
        EXPECT_EQ(rig.g.s.px, c.want_px);
        EXPECT_EQ(differing(rig.io.gfx().pixels(), rig.base), 0) << c.px;
    }
    // Shift moves a whole cell as well.
    Rig rig;
    rig.g.s.px = 150;
    rig.type({S(Right), {Enter}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(rig.g.s.px, 160);
}

TEST(ForceGauge, TheEndsCanBeReachedAndLeftAgain) {
    Rig rig;
    rig.g.s.px = 290;
    rig.type({{Right}, {Right}, {Right}, {Left}, {Esc}});
    controls::force(rig.g, rig.cell_empty, rig.cell_full);
    EXPECT_EQ(rig.g.s.px, 300);
    EXPECT_EQ(cell(rig, 300), 14);
    EXPECT_EQ(cell(rig, 310), 1);

    Rig low;
    low.g.s.px = 10;
    low.type({{Left}, {Left}, {Right}, {Esc}});
    controls::force(low.g, low.cell_empty, low.cell_full);
    EXPECT_EQ(low.g.s.px, 10);
    EXPECT_EQ(cell(low, 10), 14);
    EXPECT_NE(cell(low, 0), 1);  // cell 0 never drawn empty
}

TEST(ForceGauge, LeavingWithAnyCodeSetsTheForce) {
    struct Leave {
        int px;
        std::uint16_t ch;
        int code;
        int fx;
    };
    const Leave cases[] = {
        {150, Tab, 4, 12800}, {150, Esc, 1, 12800},    {150, 0x1352, 6, 12800},
        {0, Enter, 4, 800},   {310, 0x2247, 7, 25600}, {40, 0x2064, 2, 4000},
    };
    for (const Leave& c : cases) {
        Rig rig;
        rig.g.s.px = static_cast<core::i16>(c.px);
        rig.g.s.fx = 12000;
        rig.type({{c.ch}});
        EXPECT_EQ(controls::force(rig.g, rig.cell_empty, rig.cell_full), c.code);
        EXPECT_EQ(rig.g.s.fx, c.fx) << c.px;
    }
}

}  // namespace
