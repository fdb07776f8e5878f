// The adapter table and the drawing services of the indexed-colour screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/fonts.h"
#include "platform/framebuffer.h"

using plat::Adapter;
using plat::Framebuffer;
using plat::Image;

namespace {

// Looks adapters up by name, enters their modes and compares what each drawing call leaves on the
// screen with an expectation worked out separately, by hand or by a plain loop. The drawing tests
// start from a Framebuffer that init has sized and cleared, since the mode decides the width, the
// height, the number of planes and which colour bits survive. Where a blank screen would hide
// damage, scramble fills it first and a copy of the pixels is kept for comparison. Image blocks
// come either from get_image or from make_block, which builds the same layout without the code
// under test. The name given here must be in the adapter table, because the lookup result is
// dereferenced unchecked.
Framebuffer screen(const char* adapter) {
    Framebuffer fb;
    fb.init(*plat::find_adapter(adapter));
    return fb;
}

// Deterministic pseudo-random colours, so a screen has some content to be restored.
void scramble(Framebuffer& fb, unsigned seed) {
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            // The colour comes from bits 16 to 19, because the low bits of such a generator repeat
            // after a few steps. In modes with fewer colours put_pixel drops the bits that do not
            // fit.
            seed = seed * 1103515245u + 12345u;
            fb.put_pixel(x, y, static_cast<int>(seed >> 16) & 15);
        }
}

// A block built by hand in the documented layout, each pixel's colour from `colour`.
template <class F>
Image make_block(int w, int h, int planes, F colour) {
    // Rows are padded to whole bytes: 21 pixels take (21 + 7) / 8 = 3 bytes in each plane.
    const int rb = (w + 7) / 8;
    // Four header bytes, the plane rows and two trailing bytes that stay zero: 21 x 21 in four
    // planes is 6 + 4 * 3 * 21 = 258 bytes.
    std::vector<std::uint8_t> b(6 + planes * rb * h, 0);
    // Width and height are stored less one, low byte first, so a width of 700 is 699 and becomes
    // 0xBB, 0x02.
    b[0] = (w - 1) & 0xFF;
    b[1] = (w - 1) >> 8;
    b[2] = (h - 1) & 0xFF;
    b[3] = (h - 1) >> 8;
    // Each pixel row holds its planes one after another, plane 0 first, with the leftmost pixel in
    // bit 7. With 2-byte rows and four planes, pixel (9, 1) in plane 3 lands in byte 4 + (1 * 4 +
    // 3) * 2 + 1 = 19, bit 0x40.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            for (int k = 0; k < planes; ++k)
                if ((colour(i, j) >> k) & 1)
                    b[4 + (j * planes + k) * rb + i / 8] |= 0x80 >> (i % 8);
    return Image(std::move(b), planes);
}

int pattern_colour(int i, int j) {
    // Because 7 is odd, any 16 neighbouring pixels of a row take all 16 colours, so a block
    // shifted by a pixel or with swapped planes does not match by chance.
    return (i * 7 + j * 3 + 1) % 16;
}

// Every pixel of colour c, row by row.
std::vector<std::pair<int, int>> pixels_of(const Framebuffer& fb, int c) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            if (fb.at(x, y) == c) out.emplace_back(x, y);
    return out;
}

}  // namespace

// --- adapters ---

TEST(AdapterTable, AcceptedAdaptersAsDetected) {
    struct Row {
        const char* name;
        int gd, w, h, maxc, xasp, planes;
        const char* dir;
        plat::AdapterKind kind;
    };
    constexpr auto colour = plat::AdapterKind::colour, mono = plat::AdapterKind::mono;
    // Planes and colours are separate facts: ega64 and egamono show only 4 and 2 colours but still
    // have four planes, and image sizes follow the planes.
    const Row rows[] = {
        {"vga", 9, 640, 480, 15, 10000, 4, "vga", colour},
        {"ega", 3, 640, 350, 15, 7750, 4, "ega", colour},
        {"ega64", 4, 640, 350, 3, 7750, 4, "ega", colour},
        {"egamono", 5, 640, 350, 1, 7750, 4, "egamono", mono},
        {"herc", 7, 720, 348, 1, 7500, 1, "herc", mono},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Adapter* a = plat::find_adapter(r.name);
        // ASSERT leaves the test here on a null pointer, which the checks below would otherwise
        // dereference.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->gd, r.gd);
        EXPECT_EQ(a->width, r.w);
        EXPECT_EQ(a->height, r.h);
        EXPECT_EQ(a->maxcolour, r.maxc);
        EXPECT_EQ(a->xasp, r.xasp);
        EXPECT_EQ(a->yasp, 10000);
        EXPECT_EQ(a->planes, r.planes);
        EXPECT_STREQ(a->data_dir, r.dir);
        EXPECT_EQ(a->kind, r.kind);
    }
}

TEST(AdapterTable, RefusedAdaptersUnknownNamesAndDefault) {
    const std::pair<const char*, int> refused[] = {
        {"cga", 1}, {"mcga", 2}, {"ibm8514", 6}, {"att400", 8}, {"pc3270", 10}};
    for (const auto& [name, gd] : refused) {
        // A refused adapter is still found, with its number but no screen size, so a non-null
        // result does not yet mean that the mode can be entered. Callers have to look at the kind
        // as well.
        const Adapter* a = plat::find_adapter(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->gd, gd) << name;
        EXPECT_EQ(a->width, 0) << name;
        EXPECT_EQ(a->kind, plat::AdapterKind::refused) << name;
    }
    // Null is kept for names the table does not hold, and the match is exact, including case.
    EXPECT_EQ(plat::find_adapter("svga"), nullptr);
    EXPECT_EQ(plat::find_adapter(""), nullptr);
    EXPECT_EQ(plat::find_adapter("VGA"), nullptr);
    EXPECT_STREQ(plat::default_adapter().name, "vga");
    EXPECT_STREQ(plat::adapter_names(),
                 "vga, ega, ega64, egamono, herc, cga, mcga, ibm8514, att400, pc3270");
}

// --- mode entry, pixels, colours ---

TEST(Framebuffer, ModeEntryClearsAndSetsHighestColour) {
    Framebuffer fb = screen("ega64");
    EXPECT_EQ(fb.width(), 640);
    EXPECT_EQ(fb.max_y(), 349);
    EXPECT_EQ(fb.colour(), 3);
    int xasp = 0, yasp = 0;
    fb.aspect_ratio(&xasp, &yasp);
    EXPECT_EQ(xasp, 7750);
    EXPECT_EQ(yasp, 10000);
    // ASSERT rather than EXPECT, so a bad screen gives one failure and not one for each of its
    // 224000 pixels.
    for (const auto p : fb.pixels()) ASSERT_EQ(p, 0);
    // The fill style is solid in the highest colour.
    fb.flood_fill(10, 10, 1);
    // The seed is at (10, 10), so the opposite corner shows both the fill colour and that the fill
    // crossed the whole empty screen.
    EXPECT_EQ(fb.get_pixel(639, 349), 3);
    // Re-entering clears again.
    fb.init(*plat::find_adapter("ega64"));
    EXPECT_EQ(fb.get_pixel(639, 349), 0);
}

TEST(Framebuffer, PixelsOutsideTheScreen) {
    Framebuffer fb = screen("vga");
    fb.put_pixel(-1, 0, 15);
    // Pixels are stored row after row, so an unchecked (640, 0) would turn up as (0, 1). Looking
    // at the whole screen afterwards catches such wrapping.
    fb.put_pixel(640, 0, 15);
    fb.put_pixel(0, 480, 15);
    fb.put_pixel(0, -1, 15);
    for (const auto p : fb.pixels()) ASSERT_EQ(p, 0);
    fb.put_pixel(639, 479, 9);
    EXPECT_EQ(fb.get_pixel(639, 479), 9);
    // Reading outside the screen gives 0, the same as an unset pixel, so callers cannot tell the
    // two apart.
    EXPECT_EQ(fb.get_pixel(640, 479), 0);
    EXPECT_EQ(fb.get_pixel(-5, -5), 0);
}

TEST(Framebuffer, ColourNumbersKeepTheModesBits) {
    // Two colours: 15 shows as 1, and the guide's 15 - c inversion twice restores c.
    Framebuffer mono = screen("herc");
    mono.put_pixel(5, 5, 15);
    EXPECT_EQ(mono.get_pixel(5, 5), 1);
    for (int c = 0; c <= 1; ++c) {
        mono.put_pixel(6, 6, c);
        // 15 - c flips all four low bits and the mode keeps only its own: from 1 comes 14, whose
        // bit 0 is 0, and from 0 comes 15, whose bit 0 is 1.
        mono.put_pixel(6, 6, 15 - mono.get_pixel(6, 6));
        EXPECT_EQ(mono.get_pixel(6, 6), 1 - c);
        mono.put_pixel(6, 6, 15 - mono.get_pixel(6, 6));
        EXPECT_EQ(mono.get_pixel(6, 6), c);
    }
    mono.set_colour(0);
    EXPECT_EQ(mono.colour(), 0);
    // 6 has bit 0 clear and so becomes 0; limiting it to the highest colour would have given 1.
    mono.set_colour(6);
    EXPECT_EQ(mono.colour(), 0);
    // Four colours: 15 - c maps 0, 1, 2, 3 to 3, 2, 1, 0.
    Framebuffer ega64 = screen("ega64");
    for (int c = 0; c <= 3; ++c) {
        ega64.put_pixel(1, 1, c);
        ega64.put_pixel(1, 1, 15 - ega64.get_pixel(1, 1));
        EXPECT_EQ(ega64.get_pixel(1, 1), 3 - c);
        ega64.put_pixel(1, 1, 15 - ega64.get_pixel(1, 1));
        EXPECT_EQ(ega64.get_pixel(1, 1), c);
    }
}

// --- image blocks ---

TEST(Framebuffer, ImageSizeOfTheSpriteRectangles) {
    struct Row {
        const char* adapter;
        int w, h;
        unsigned size;
    };
    // Each size is 6 + planes * ((w + 7) / 8) * h. For 101 x 13 that is 6 + 4 * 13 * 13 = 682 on
    // ega and 6 + 13 * 13 = 175 on herc, while egamono matches ega because it also has four
    // planes.
    const Row rows[] = {
        {"vga", 21, 21, 258},  {"vga", 11, 11, 94},    {"vga", 11, 16, 134},
        {"vga", 101, 17, 890}, {"ega", 21, 16, 198},   {"egamono", 21, 16, 198},
        {"ega", 101, 13, 682}, {"herc", 23, 18, 60},   {"herc", 11, 10, 26},
        {"herc", 12, 11, 28},  {"herc", 101, 13, 175},
    };
    for (const Row& r : rows) {
        Framebuffer fb = screen(r.adapter);
        // The corners are inclusive, hence the - 1 on both.
        EXPECT_EQ(fb.image_size(150, 260, 150 + r.w - 1, 260 + r.h - 1), r.size)
            << r.adapter << " " << r.w << "x" << r.h;
    }
}

TEST(Framebuffer, GetImageWritesTheDocumentedLayout) {
    Framebuffer fb = screen("vga");
    fb.put_pixel(20, 30, 5);  // planes 0 and 2
    fb.put_pixel(29, 31, 8);  // plane 3, second byte of the row
    const Image img = fb.get_image(20, 30, 29, 31);
    ASSERT_EQ(img.size(), 6u + 4 * 2 * 2);
    // The block is 10 pixels wide, so 2 bytes per plane row. Colour 5 at its first pixel sets 0x80
    // in planes 0 and 2; colour 8 at column 9 of row 1 sets bit 0x40 in the second byte of plane
    // 3.
    const std::uint8_t want[] = {9,    0, 1, 0,                    // width - 1, height - 1
                                 0x80, 0, 0, 0, 0x80, 0, 0, 0,     // row 0: planes 0..3
                                 0,    0, 0, 0, 0,    0, 0, 0x40,  // row 1
                                 0,    0};
    // This must stop the test on a mismatch, since memcmp would otherwise read past the shorter of
    // the two.
    ASSERT_EQ(sizeof want, img.size());
    EXPECT_EQ(std::memcmp(img.data(), want, sizeof want), 0);
}

TEST(Framebuffer, CopyOfGetImageRoundTrips) {
    for (const char* name : {"vga", "herc", "ega64"}) {
        SCOPED_TRACE(name);
        Framebuffer fb = screen(name);
        scramble(fb, 7);
        // 23 x 18 pixels from a column that is not a multiple of 8, so neither the start nor the
        // end of a row falls on a byte boundary.
        const Image img = fb.get_image(100, 50, 122, 67);
        Framebuffer other = screen(name);
        other.put_image(300, 200, img, plat::PutMode::copy);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(other.get_pixel(300 + x, 200 + y), fb.get_pixel(100 + x, 50 + y));
        EXPECT_EQ(other.get_pixel(299, 200), 0);
        EXPECT_EQ(other.get_pixel(323, 217), 0);
    }
}

TEST(Framebuffer, XorAndNotTwiceRestoreTheScreen) {
    for (const char* name : {"vga", "egamono", "herc"}) {
        SCOPED_TRACE(name);
        Framebuffer fb = screen(name);
        scramble(fb, 3);
        // A copy, not a reference: it has to keep the old contents while the screen is drawn on.
        const auto before = fb.pixels();
        // A sprite put twice by exclusive-or.
        const Image blk = make_block(21, 21, fb.planes(), pattern_colour);
        fb.put_image(40, 60, blk, plat::PutMode::exclusive_or);
        // Without this check a put that does nothing would pass, as doing nothing twice also
        // restores the screen.
        EXPECT_NE(fb.pixels(), before);
        fb.put_image(40, 60, blk, plat::PutMode::exclusive_or);
        EXPECT_EQ(fb.pixels(), before);
        // A field inverted in place twice, as the score field at a win.
        fb.put_image(40, 60, fb.get_image(40, 60, 140, 72), plat::PutMode::inverted_copy);
        for (int x = 40; x <= 140; ++x)
            ASSERT_EQ(fb.get_pixel(x, 66), ~before[66 * fb.width() + x] & fb.maxcolour()) << x;
        fb.put_image(40, 60, fb.get_image(40, 60, 140, 72), plat::PutMode::inverted_copy);
        EXPECT_EQ(fb.pixels(), before);
    }
}

TEST(Framebuffer, PutOperationsCombineWithTheScreen) {
    Framebuffer fb = screen("vga");
    const Image blk = make_block(1, 1, 4, [](int, int) { return 0b1010; });
    // Screen 1100 and block 1010 hold the four possible pairs of screen bit and block bit, one per
    // plane, so each expected value is the full truth table of its operation.
    const std::pair<plat::PutMode, int> cases[] = {{plat::PutMode::copy, 0b1010},
                                                   {plat::PutMode::exclusive_or, 0b0110},
                                                   {plat::PutMode::bitwise_or, 0b1110},
                                                   {plat::PutMode::bitwise_and, 0b1000},
                                                   {plat::PutMode::inverted_copy, 0b0101}};
    for (const auto& [op, want] : cases) {
        // The screen pixel is set again for each operation, since the one before has changed it.
        fb.put_pixel(0, 0, 0b1100);
        fb.put_image(0, 0, blk, op);
        EXPECT_EQ(fb.get_pixel(0, 0), want) << "op " << static_cast<int>(op);
    }
    // Inversion stays within the mode's colours.
    Framebuffer mono = screen("egamono");
    // The two pixels are 0 and 1. Inverted over four planes they are 1111 and 1110, of which this
    // mode keeps only bit 0, giving 1 and 0.
    mono.put_image(0, 0, make_block(2, 1, 4, [](int i, int) { return i; }),
                   plat::PutMode::inverted_copy);
    EXPECT_EQ(mono.get_pixel(0, 0), 1);
    EXPECT_EQ(mono.get_pixel(1, 0), 0);
}

TEST(Framebuffer, PutIsClippedAtAllFourEdges) {
    struct Case {
        int x, y, w, h;
    };
    // Besides each edge and two corners, the cases include a block wider than the screen, one
    // taller than it and one lying wholly outside, where nothing may change.
    const Case cases[] = {{-5, 100, 21, 21},  {630, 100, 21, 21}, {300, -7, 21, 21},
                          {300, 470, 21, 21}, {-3, -4, 21, 21},   {635, 475, 21, 21},
                          {-10, 5, 700, 3},   {5, -20, 3, 520},   {-1000, -1000, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Framebuffer fb = screen("vga");
        scramble(fb, 11);
        Framebuffer want = fb;
        const Image blk = make_block(c.w, c.h, 4, pattern_colour);
        // The expectation goes through put_pixel, which ignores positions off the screen, so
        // put_image has to clip to exactly the same pixels.
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) want.put_pixel(c.x + i, c.y + j, pattern_colour(i, j));
        fb.put_image(c.x, c.y, blk, plat::PutMode::copy);
        EXPECT_EQ(fb.pixels(), want.pixels());
    }
}

TEST(Framebuffer, ShortBlockDrawsOnlyTheRowsItHolds) {
    Framebuffer fb = screen("vga");
    const Image full = make_block(21, 21, 4, [](int, int) { return 15; });
    // Header and three full rows and half of the fourth; exactly that long on the heap,
    // so reading further would be caught.
    const std::size_t len = 4 + 3 * 12 + 6;
    std::vector<std::uint8_t> cut(full.begin(), full.begin() + len);
    fb.put_image(10, 10, cut.data(), cut.size(), plat::PutMode::copy);
    for (int j = 0; j < 21; ++j) EXPECT_EQ(fb.get_pixel(10, 10 + j), j < 3 ? 15 : 0) << "row " << j;

    // A header claiming 65536 x 65536 over ten bytes draws nothing beyond the data.
    Framebuffer big = screen("vga");
    // One row of that width would need 4 * 8192 bytes and only 6 follow the header, so not even
    // the first row is complete. The bytes are all ones so that anything drawn would show.
    std::vector<std::uint8_t> bogus = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    big.put_image(0, 0, bogus.data(), bogus.size(), plat::PutMode::copy);
    for (const auto p : big.pixels()) ASSERT_EQ(p, 0);
    // Too short for a header, or no data at all.
    std::vector<std::uint8_t> three = {0, 0, 0};
    big.put_image(0, 0, three.data(), three.size(), plat::PutMode::copy);
    big.put_image(0, 0, nullptr, 0, plat::PutMode::copy);
    for (const auto p : big.pixels()) ASSERT_EQ(p, 0);
}

// --- lines, rectangles, circles ---

TEST(Framebuffer, LineIsBresenhamWithBothEnds) {
    Framebuffer fb = screen("vga");
    fb.set_colour(4);
    fb.line(5, 2, 0, 0);  // drawn backwards
    // The exact line has y = 0.4 * x, giving 0, 0.4, 0.8, 1.2, 1.6 and 2, each rounded to the
    // nearest row. No value lies half-way, so the direction of drawing cannot change the result.
    const std::vector<std::pair<int, int>> want = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    auto got = pixels_of(fb, 4);
    // The line is flatter than 45 degrees and has one pixel per column, so x alone gives a
    // definite order.
    std::sort(got.begin(), got.end(), [](auto a, auto b) { return a.first < b.first; });
    EXPECT_EQ(got, want);

    Framebuffer one = screen("vga");
    one.line(7, 7, 7, 7);
    EXPECT_EQ(pixels_of(one, 15).size(), 1u);
}

TEST(Framebuffer, RectangleDrawsTheFourInclusiveEdges) {
    Framebuffer fb = screen("vga");
    fb.rectangle(10, 20, 14, 23);
    // The window reaches two pixels beyond the rectangle on every side, so strokes that run too
    // far are caught as well as a filled inside.
    for (int y = 18; y <= 25; ++y)
        for (int x = 8; x <= 16; ++x) {
            const bool edge = (x == 10 || x == 14) && y >= 20 && y <= 23;
            const bool top_bottom = (y == 20 || y == 23) && x >= 10 && x <= 14;
            EXPECT_EQ(fb.get_pixel(x, y), edge || top_bottom ? 15 : 0) << x << "," << y;
        }
}

TEST(Framebuffer, CircleUsesTheAspectRatio) {
    struct Case {
        const char* adapter;
        int r, rx, ry;  // ry = r * xasp / yasp, worked out by hand
    };
    // The vertical radius is cut off, not rounded: 2 * 0.775 = 1.55 gives 1.
    const Case cases[] = {{"vga", 56, 56, 56},
                          {"ega", 56, 56, 43},  // 56 * 0.775 = 43.4
                          {"herc", 11, 11, 8},  // 11 * 0.75 = 8.25
                          {"ega", 2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " r=" + std::to_string(c.r));
        Framebuffer fb = screen(c.adapter);
        fb.circle(200, 150, c.r);
        // The starting extents lie outside any screen, so the first pixel found replaces them, and
        // a circle that draws nothing fails the checks below.
        int l = 9999, r = -1, t = 9999, b = -1;
        for (const auto& [x, y] : pixels_of(fb, fb.maxcolour())) {
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
        EXPECT_EQ(l, 200 - c.rx);
        EXPECT_EQ(r, 200 + c.rx);
        EXPECT_EQ(t, 150 - c.ry);
        EXPECT_EQ(b, 150 + c.ry);
        EXPECT_EQ(fb.get_pixel(200, 150 - c.ry), fb.maxcolour());
        EXPECT_EQ(fb.get_pixel(200 + c.rx, 150), fb.maxcolour());
        EXPECT_EQ(fb.get_pixel(200, 150), 0);
    }
    Framebuffer dot = screen("vga");
    dot.circle(30, 40, 0);
    EXPECT_EQ(pixels_of(dot, 15), (std::vector<std::pair<int, int>>{{30, 40}}));
}

// --- fill ---

TEST(Framebuffer, FloodFillStopsAtItsBorder) {
    Framebuffer fb = screen("vga");
    fb.put_pixel(100, 100, 4);  // another colour inside is filled over
    fb.rectangle(90, 90, 110, 110);
    // The second, larger rectangle leaves a ring of colour 0 around the first; a fill that escaped
    // would show there.
    fb.rectangle(0, 0, 200, 200);
    fb.set_fill_style(plat::SOLID_FILL, 6);
    fb.flood_fill(100, 95, 15);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool border = ((x == 90 || x == 110) && y >= 90 && y <= 110) ||
                                ((y == 90 || y == 110) && x >= 90 && x <= 110) ||
                                ((x == 0 || x == 200) && y <= 200) ||
                                ((y == 0 || y == 200) && x <= 200);
            const bool inside = x > 90 && x < 110 && y > 90 && y < 110;
            ASSERT_EQ(fb.get_pixel(x, y), border ? 15 : inside ? 6 : 0) << x << "," << y;
        }
    // Seeds on the border colour or off the screen change nothing.
    const auto before = fb.pixels();
    fb.flood_fill(90, 90, 15);
    fb.flood_fill(-1, 5, 15);
    fb.flood_fill(640, 5, 15);
    EXPECT_EQ(fb.pixels(), before);
}

TEST(Framebuffer, FloodFillInsideACircleDoesNotLeak) {
    struct Case {
        const char* adapter;
        int r, ry;  // ry = r * xasp / yasp, worked out by hand
    };
    const Case cases[] = {{"vga", 2, 2}, {"vga", 56, 56}, {"ega", 2, 1},   {"ega", 56, 43},
                          {"ega", 7, 5}, {"herc", 2, 1},  {"herc", 11, 8}, {"herc", 40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " r=" + std::to_string(c.r));
        Framebuffer fb = screen(c.adapter);
        fb.circle(300, 170, c.r);
        // In the two-colour modes outline and fill end up as the same colour, so only this copy
        // made before the fill can tell them apart.
        const auto outline = fb.pixels();
        fb.set_fill_style(plat::SOLID_FILL, 13);  // 13 keeps bit 0 in the two-colour modes
        fb.flood_fill(300, 170, 15);              // the outline's colour, masked alike
        EXPECT_NE(fb.get_pixel(300, 170), 0);
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) {
                if (outline[y * fb.width() + x] != 0 || fb.at(x, y) == 0) continue;
                // A filled pixel lies strictly inside the outline's extent.
                ASSERT_TRUE(std::abs(x - 300) < c.r && std::abs(y - 170) < c.ry) << x << "," << y;
            }
    }
}

TEST(Framebuffer, FloodFillPaintsTheWholeFourConnectedRegion) {
    // Random walls on a small screen, against a plain search written here: every pixel
    // reached from the seed through its four neighbours without crossing the border
    // colour gets the pattern, and nothing else changes. Mazes with many turns, runs
    // that meet from above and below, regions touching every edge.
    plat::Adapter a = *plat::find_adapter("vga");
    a.width = 47;
    a.height = 31;
    unsigned seed = 99;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 60; ++round) {
        Framebuffer fb;
        fb.init(a);
        const unsigned density = 20 + round % 5 * 10;  // percent of wall
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                fb.put_pixel(x, y, next() % 100 < density ? 15 : static_cast<int>(next() % 15));
        const int sx = static_cast<int>(next() % a.width), sy = static_cast<int>(next() % a.height);
        const int pattern = round % 3 == 0 ? plat::INTERLEAVE_FILL : plat::SOLID_FILL;
        std::vector<int> want(fb.pixels().begin(), fb.pixels().end());
        // A seed that falls on a wall leaves the expectation equal to the untouched screen.
        if (fb.at(sx, sy) != 15) {
            std::vector<bool> seen(want.size(), false);
            std::vector<std::pair<int, int>> todo{{sx, sy}};
            seen[sy * a.width + sx] = true;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                // Where a pattern bit is clear the pixel becomes 0; it does not keep its old
                // colour. At (2, 0), 0xCC >> 5 is 6, whose bit 0 is clear, so 0 is expected.
                const int c =
                    pattern == plat::SOLID_FILL || ((y % 2 == 0 ? 0xCC : 0x33) >> (7 - x % 8)) & 1
                        ? 6
                        : 0;
                want[y * a.width + x] = c;
                const std::pair<int, int> next4[] = {
                    {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& [nx, ny] : next4) {
                    if (nx < 0 || ny < 0 || nx >= a.width || ny >= a.height) continue;
                    const int p = ny * a.width + nx;
                    if (seen[p] || fb.at(nx, ny) == 15) continue;
                    // Marked when queued rather than when visited, so each pixel enters the list
                    // once. The walls are read from fb, which must therefore stay unfilled until
                    // the search is over.
                    seen[p] = true;
                    todo.emplace_back(nx, ny);
                }
            }
        }
        fb.set_fill_style(pattern, 6);
        fb.flood_fill(sx, sy, 15);
        ASSERT_EQ(std::vector<int>(fb.pixels().begin(), fb.pixels().end()), want)
            << "round " << round << " seed " << sx << "," << sy;
    }
}

TEST(Framebuffer, InterleavePatternIsAnchoredAtTheOrigin) {
    Framebuffer fb = screen("vga");
    fb.rectangle(3, 5, 30, 20);
    fb.set_fill_style(plat::INTERLEAVE_FILL, 6);
    fb.flood_fill(10, 10, 15);
    // Rows alternate 0xCC (even y) and 0x33 (odd y), bit 7 at x % 8 == 0.
    for (int y = 6; y < 20; ++y)
        for (int x = 4; x < 30; ++x) {
            const int byte = y % 2 == 0 ? 0xCC : 0x33;
            // The bit depends on the screen position and not on the rectangle's left edge at x =
            // 3: even rows light x % 8 = 0, 1, 4, 5 and odd rows 2, 3, 6, 7.
            ASSERT_EQ(fb.get_pixel(x, y), (byte >> (7 - x % 8)) & 1 ? 6 : 0) << x << "," << y;
        }
    EXPECT_EQ(fb.get_pixel(8, 6), 6);   // 0xCC bit 7
    EXPECT_EQ(fb.get_pixel(10, 6), 0);  // 0xCC bit 5
    EXPECT_EQ(fb.get_pixel(8, 7), 0);   // 0x33 bit 7
    EXPECT_EQ(fb.get_pixel(10, 7), 6);  // 0x33 bit 5

    // The empty style fills with colour 0.
    Framebuffer e = screen("vga");
    e.rectangle(0, 0, 5, 5);
    e.set_fill_style(plat::SOLID_FILL, 3);
    // Filled with 3 first, so that the empty style has something to clear; on a fresh screen the
    // final 0 would prove nothing.
    e.flood_fill(2, 2, 15);
    e.set_fill_style(plat::EMPTY_FILL, 3);
    e.flood_fill(2, 2, 15);
    EXPECT_EQ(e.get_pixel(2, 2), 0);
}

TEST(Framebuffer, MonochromeRailFillEndsAndStaysInItsRegion) {
    // The rail between two rectangles in colour 1, filled with pattern 9 in colour 1 up
    // to colour 1: the pattern paints border-coloured pixels as it goes.
    for (const char* name : {"egamono", "herc"}) {
        SCOPED_TRACE(name);
        Framebuffer fb = screen(name);
        fb.set_colour(1);
        fb.rectangle(1, 1, 300, 200);
        fb.rectangle(20, 20, 280, 180);
        fb.set_fill_style(plat::INTERLEAVE_FILL, 1);
        // Painted pixels end up as 1, like the border, or as 0, like unfilled ground, so screen
        // colours alone cannot tell which pixels have been visited. The seed itself shows this:
        // (2, 2) falls on a clear bit of 0xCC and stays 0.
        fb.flood_fill(2, 2, 1);
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) {
                const bool outer = x >= 1 && x <= 300 && y >= 1 && y <= 200;
                const bool inner = x >= 20 && x <= 280 && y >= 20 && y <= 180;
                const bool outer_edge = outer && (x == 1 || x == 300 || y == 1 || y == 200);
                const bool inner_edge = inner && (x == 20 || x == 280 || y == 20 || y == 180);
                int want = 0;
                // Edges are decided before the pattern, because they must stay 1 even where the
                // pattern bit is clear.
                if (outer_edge || inner_edge)
                    want = 1;
                else if (outer && !inner)
                    want = ((y % 2 == 0 ? 0xCC : 0x33) >> (7 - x % 8)) & 1;
                ASSERT_EQ(fb.get_pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(Framebuffer, FloodFillOfTheWholeScreen) {
    // The largest region there is: an explicit stack, no recursion.
    Framebuffer fb = screen("herc");
    fb.set_fill_style(plat::SOLID_FILL, 1);
    fb.flood_fill(360, 174, 1);
    EXPECT_EQ(pixels_of(fb, 1).size(), 720u * 348u);
}

// --- text ---

TEST(Framebuffer, TextDrawsTheGlyphBitsOnly) {
    Framebuffer fb = screen("vga");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) fb.put_pixel(x, y, 2);
    fb.set_colour(14);
    fb.draw_text(3, 5, "AB");
    for (int ch = 0; ch < 2; ++ch) {
        // The cast matters for codes above 127, which would become negative where char is signed.
        const std::uint8_t* g = plat::glyph8x8(static_cast<unsigned char>("AB"[ch]));
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(fb.get_pixel(3 + 8 * ch + i, 5 + j), (g[j] >> (7 - i)) & 1 ? 14 : 2)
                    << "char " << ch << " at " << i << "," << j;
    }
    EXPECT_EQ(fb.get_pixel(2, 5), 2);
    EXPECT_EQ(fb.get_pixel(19, 5), 2);
    EXPECT_EQ(fb.get_pixel(3, 13), 2);
    // Text running off the screen is cut there; the part on the screen shows.
    fb.draw_text(636, 476, "WWW");
    fb.draw_text(-4, -4, "WWW");
    const std::uint8_t* w = plat::glyph8x8('W');
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Only 4 columns and 4 rows fit at (636, 476), so the upper left quarter of the first
            // W shows, over a backdrop of 0 because the area painted with 2 ends at (29, 19).
            EXPECT_EQ(fb.get_pixel(636 + i, 476 + j), (w[j] >> (7 - i)) & 1 ? 14 : 0);
            // Drawn from (-4, -4), the lower right quarter shows: screen column i is glyph column
            // 4 + i, which is bit 7 - (4 + i) = 3 - i.
            EXPECT_EQ(fb.get_pixel(i, j), (w[4 + j] >> (3 - i)) & 1 ? 14 : 2);
        }
}

// --- the embedded fonts ---

TEST(Font, PrintableCharactersHaveGlyphs) {
    auto blank = [](const std::uint8_t* g, int n) {
        for (int i = 0; i < n; ++i)
            if (g[i]) return false;
        return true;
    };
    // The range starts after the space, which has to be blank and is checked separately below.
    for (int c = 0x21; c <= 0x7E; ++c) {
        EXPECT_FALSE(blank(plat::glyph8x8(c), 8)) << c;
        EXPECT_FALSE(blank(plat::glyph8x16(c), 16)) << c;
    }
    for (int c : {0xC9, 0xE9, 0xFC}) {  // accented Latin-1 letters
        EXPECT_FALSE(blank(plat::glyph8x8(c), 8)) << c;
        EXPECT_FALSE(blank(plat::glyph8x16(c), 16)) << c;
    }
    EXPECT_TRUE(blank(plat::glyph8x8(' '), 8));
    EXPECT_TRUE(blank(plat::glyph8x16(' '), 16));
    // Glyphs that are merely not blank could still be the wrong ones; these pairs look alike, so
    // they would match if one stood in for the other or an accent were lost.
    EXPECT_NE(std::memcmp(plat::glyph8x8('O'), plat::glyph8x8('Q'), 8), 0);
    EXPECT_NE(std::memcmp(plat::glyph8x16('e'), plat::glyph8x16(0xE9), 16), 0);
}
