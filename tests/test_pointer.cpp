// The pointer's point on the picture (platform/event.h): the window's and the page's
// scaling undone, the 4:3 picture centred between black bars in any view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/adapter.h"
#include "platform/event.h"

namespace {

struct Mode {
    const char* name;
    int w, h;  // the picture's pixels
};

// Every mode the window shows: the graphics of each adapter, and the text screen's
// picture of 80 x 25 cells of 9 x 16.
const Mode kModes[] = {
    {"vga", 640, 480}, {"ega", 640, 350}, {"herc", 720, 348}, {"text", 720, 400}};

struct View {
    int w, h;
    int pic_x, pic_y, pic_w, pic_h;  // where the picture stands in it, worked out by hand
};

const View kViews[] = {
    {640, 480, 0, 0, 640, 480},        // the picture's own size
    {1280, 960, 0, 0, 1280, 960},      // twice
    {1920, 1080, 240, 0, 1440, 1080},  // a wide screen: bars left and right
    {800, 1000, 0, 200, 800, 600},     // a tall window: bars above and below
    {1441, 1081, 0, 0, 1441, 1080},    // odd sizes: the 4:3 rectangle rounded down
};

TEST(PicturePoint, TheViewsCentreIsThePicturesCentreInEveryMode) {
    for (const Mode& m : kModes)
        for (const View& v : kViews) {
            SCOPED_TRACE(std::string(m.name) + " in " + std::to_string(v.w) + "x" +
                         std::to_string(v.h));
            const plat::PicturePoint p = plat::picture_point(
                v.w, v.h, m.w, m.h, v.pic_x + v.pic_w / 2.0, v.pic_y + v.pic_h / 2.0);
            EXPECT_TRUE(p.inside);
            EXPECT_EQ(p.x, m.w / 2);
            EXPECT_EQ(p.y, m.h / 2);
        }
}

TEST(PicturePoint, ThePicturesCornersAndTheBars) {
    for (const Mode& m : kModes)
        for (const View& v : kViews) {
            SCOPED_TRACE(std::string(m.name) + " in " + std::to_string(v.w) + "x" +
                         std::to_string(v.h));
            const plat::Rect r = plat::fit_43(v.w, v.h);
            EXPECT_EQ(r.x, v.pic_x);
            EXPECT_EQ(r.y, v.pic_y);
            EXPECT_EQ(r.w, v.pic_w);
            EXPECT_EQ(r.h, v.pic_h);
            // The picture's first pixel, and its last, just inside its lower right corner.
            plat::PicturePoint p = plat::picture_point(v.w, v.h, m.w, m.h, v.pic_x, v.pic_y);
            EXPECT_TRUE(p.inside);
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.y, 0);
            p = plat::picture_point(v.w, v.h, m.w, m.h, v.pic_x + v.pic_w - 0.25,
                                    v.pic_y + v.pic_h - 0.25);
            EXPECT_TRUE(p.inside);
            EXPECT_EQ(p.x, m.w - 1);
            EXPECT_EQ(p.y, m.h - 1);
            // Left of the picture, below it: on the bars (or off the view), held to its edge.
            p = plat::picture_point(v.w, v.h, m.w, m.h, v.pic_x - 1, v.pic_y + 1);
            EXPECT_FALSE(p.inside);
            EXPECT_EQ(p.x, 0);
            p = plat::picture_point(v.w, v.h, m.w, m.h, v.pic_x + 1, v.pic_y + v.pic_h);
            EXPECT_FALSE(p.inside);
            EXPECT_EQ(p.y, m.h - 1);
        }
}

TEST(PicturePoint, AWholeScaleMapsEachBlockToItsPixel) {
    // VGA at three times: the block of 3 x 3 at (3x, 3y) is pixel (x, y).
    for (int x : {0, 1, 319, 639})
        for (int y : {0, 240, 479})
            for (double dx : {0.0, 2.9}) {
                const plat::PicturePoint p =
                    plat::picture_point(1920, 1440, 640, 480, 3 * x + dx, 3 * y + dx);
                EXPECT_TRUE(p.inside);
                EXPECT_EQ(p.x, x);
                EXPECT_EQ(p.y, y);
            }
}

TEST(PicturePoint, NoViewOrNoNumberIsNoPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(plat::picture_point(0, 0, 640, 480, 0, 0).inside);
    EXPECT_FALSE(plat::picture_point(640, 480, 0, 0, 10, 10).inside);
    EXPECT_FALSE(plat::picture_point(640, 480, 640, 480, nan, 10).inside);
    EXPECT_FALSE(plat::picture_point(640, 480, 640, 480, 10, inf).inside);
    const plat::PicturePoint far = plat::picture_point(640, 480, 640, 480, 1e300, -1e300);
    EXPECT_FALSE(far.inside);
    EXPECT_EQ(far.x, 639);
    EXPECT_EQ(far.y, 0);
}

TEST(HeldEvents, TakenInOrderTheOldestDroppedPastTheBound) {
    plat::HeldEvents held;
    plat::Event e;
    EXPECT_FALSE(held.take(&e));
    const int n = static_cast<int>(plat::HeldEvents::kHeld) + 10;
    for (int i = 0; i < n; ++i) {
        plat::Event p;
        p.kind = plat::Event::Kind::pointer;
        p.pointer.x = i;
        held.push(p);
    }
    EXPECT_EQ(held.size(), plat::HeldEvents::kHeld);
    for (int i = 10; i < n; ++i) {
        ASSERT_TRUE(held.take(&e));
        EXPECT_EQ(e.kind, plat::Event::Kind::pointer);
        EXPECT_EQ(e.pointer.x, i);
    }
    EXPECT_FALSE(held.take(&e));
}

}  // namespace

// One stream: the keys and the other events in the order they came; past 15 keys a key
// is dropped (a PC's keyboard buffer), and dropping the oldest of the other events
// leaves the keys.
TEST(HeldEvents, KeysAndOtherEventsInOneOrderEachWithItsOwnBound) {
    plat::HeldEvents held;
    plat::Event p;
    p.kind = plat::Event::Kind::pointer;
    p.pointer.x = -1;
    held.push(p);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(held.push_key({static_cast<std::uint16_t>(0x0231 + i), 0}), i < 15) << i;
    EXPECT_EQ(held.keys(), 15u);
    for (int i = 0; i < static_cast<int>(plat::HeldEvents::kHeld); ++i) {
        p.pointer.x = i;
        held.push(p);  // the first pointer event (x -1) goes at the last of these
    }
    EXPECT_EQ(held.size(), 15 + plat::HeldEvents::kHeld);
    plat::Event e;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(held.take(&e));
        ASSERT_EQ(e.kind, plat::Event::Kind::key);
        EXPECT_EQ(e.key.code, 0x0231 + i);
    }
    EXPECT_EQ(held.keys(), 0u);
    for (int i = 0; i < static_cast<int>(plat::HeldEvents::kHeld); ++i) {
        ASSERT_TRUE(held.take(&e));
        ASSERT_EQ(e.kind, plat::Event::Kind::pointer);
        EXPECT_EQ(e.pointer.x, i);
    }
    EXPECT_FALSE(held.take(&e));
}

// Wake-ups as many as a flood of a link's messages: one is held, the press before them
// and the key after them are kept.
TEST(HeldEvents, OneWakeUpHeldForManyWithThePressKept) {
    plat::HeldEvents held;
    plat::Event e;
    e.kind = plat::Event::Kind::pointer;
    e.pointer.action = plat::PointerAction::down;
    held.push(e);
    plat::Event wake;
    wake.kind = plat::Event::Kind::wake;
    for (int i = 0; i < 200; ++i) held.push(wake);
    held.push_key({0x0231, 0});
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(held.presses(), 1u);
    ASSERT_TRUE(held.take(&e));
    EXPECT_EQ(e.kind, plat::Event::Kind::pointer);
    ASSERT_TRUE(held.take(&e));
    EXPECT_EQ(e.kind, plat::Event::Kind::wake);
    ASSERT_TRUE(held.take(&e));
    EXPECT_EQ(e.kind, plat::Event::Kind::key);
    // Once taken, the next wake-up is held again.
    held.push(wake);
    EXPECT_EQ(held.size(), 1u);
}

// The presses held are counted (a key test finds them): one taken, and one dropped as
// the oldest past the bound, is one fewer; moves and releases are not presses.
TEST(HeldEvents, PressesCountedAsTheyComeAndGo) {
    plat::HeldEvents held;
    auto pointer = [](plat::PointerAction a) {
        plat::Event p;
        p.kind = plat::Event::Kind::pointer;
        p.pointer.action = a;
        return p;
    };
    held.push(pointer(plat::PointerAction::down));
    held.push(pointer(plat::PointerAction::move));
    held.push(pointer(plat::PointerAction::up));
    held.push_key({0x0231, 0});
    held.push(pointer(plat::PointerAction::down));
    EXPECT_EQ(held.presses(), 2u);
    // Past the bound the first press is dropped.
    for (std::size_t i = 0; i + 4 < plat::HeldEvents::kHeld + 1; ++i)
        held.push(pointer(plat::PointerAction::move));
    EXPECT_EQ(held.presses(), 1u);
    plat::Event e;
    while (held.presses() != 0) ASSERT_TRUE(held.take(&e));
    EXPECT_EQ(e.pointer.action, plat::PointerAction::down);
    EXPECT_EQ(held.keys(), 0u);
    while (held.take(&e)) EXPECT_FALSE(plat::is_press(e));
}
