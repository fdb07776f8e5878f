// Image blocks: the bytes kept as given, and every put of the decoded pixels against a
// put written here pixel by pixel from the block layout, over every operation, every
// mode's planes and colours, odd widths, short blocks and clipping at every edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/framebuffer.h"
#include "platform/image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small screen with the colours and planes of a real mode, so that whole screens
// can be compared after every put.
plat::Framebuffer small_screen(const char* mode, int w, int h) {
    plat::Adapter a = *plat::find_adapter(mode);
    a.width = w;
    a.height = h;
    plat::Framebuffer fb;
    fb.init(a);
    return fb;
}

// A block of w x h pixels of random bytes: its planes, the unused bits at the end of
// each plane's last byte, and the two spare bytes all random; `cut` bytes short.
Bytes random_block(std::mt19937& r, int w, int h, int planes, std::size_t cut) {
    const std::size_t rb = (static_cast<std::size_t>(w) + 7) / 8;
    Bytes b(6 + planes * rb * h);
    for (auto& v : b) v = static_cast<std::uint8_t>(r());
    b[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
    b[1] = static_cast<std::uint8_t>((w - 1) >> 8);
    b[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
    b[3] = static_cast<std::uint8_t>((h - 1) >> 8);
    b.resize(b.size() - std::min(cut, b.size()));
    return b;
}

// The put as the layout defines it, one pixel at a time: pixel i of row j has bit k
// of its colour in plane k of that row, byte i / 8, bit 7 - i % 8. Only rows held in
// full are put; the result keeps the mode's colours; an unknown operation copies.
void reference_put(std::vector<int>& screen, int sw, int sh, int planes, int maxc, int x, int y,
                   const Bytes& b, plat::PutMode op) {
    if (b.size() < 4) return;
    const int w = (b[0] | b[1] << 8) + 1, h = (b[2] | b[3] << 8) + 1;
    const std::size_t rb = (static_cast<std::size_t>(w) + 7) / 8;
    for (int j = 0; j < h; ++j) {
        if (4 + (j + 1) * planes * rb > b.size()) break;
        for (int i = 0; i < w; ++i) {
            int c = 0;
            for (int k = 0; k < planes; ++k)
                if ((b[4 + (j * planes + k) * rb + i / 8] >> (7 - i % 8)) & 1) c |= 1 << k;
            const int px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= sw || py >= sh) continue;
            int& d = screen[static_cast<std::size_t>(py) * sw + px];
            switch (op) {
                case plat::PutMode::exclusive_or:
                    c ^= d;
                    break;
                case plat::PutMode::bitwise_or:
                    c |= d;
                    break;
                case plat::PutMode::bitwise_and:
                    c &= d;
                    break;
                case plat::PutMode::inverted_copy:
                    c = ~c;
                    break;
                default:
                    break;
            }
            d = c & maxc;
        }
    }
}

std::vector<int> as_ints(const plat::Framebuffer& fb) {
    return std::vector<int>(fb.pixels().begin(), fb.pixels().end());
}

}  // namespace

TEST(ImagePut, EveryOperationModeSizeAndEdgeAsThePixelByPixelPut) {
    constexpr int kW = 41, kH = 27;
    const plat::PutMode ops[] = {plat::PutMode::copy,          plat::PutMode::exclusive_or,
                                 plat::PutMode::bitwise_or,    plat::PutMode::bitwise_and,
                                 plat::PutMode::inverted_copy, static_cast<plat::PutMode>(7)};
    struct Size {
        int w, h;
        std::size_t cut;  // bytes missing at the end
    };
    // Odd widths around the byte and the eight-pixel boundaries, the ball sprites,
    // wider and taller than the screen, and blocks cut inside a row and in the spare
    // bytes.
    const Size sizes[] = {{1, 1, 0},  {7, 3, 0},   {8, 2, 0},   {9, 5, 0},   {15, 4, 0},
                          {16, 1, 0}, {17, 6, 0},  {21, 21, 0}, {23, 18, 0}, {50, 3, 0},
                          {3, 40, 0}, {21, 21, 9}, {21, 21, 1}, {33, 4, 40}};
    std::mt19937 r(2024);
    for (const char* mode : {"vga", "ega", "ega64", "egamono", "herc"}) {
        for (const Size& s : sizes) {
            plat::Framebuffer fb = small_screen(mode, kW, kH);
            const int planes = fb.planes(), maxc = fb.maxcolour();
            const Bytes bytes = random_block(r, s.w, s.h, planes, s.cut);
            const plat::Image img(bytes, planes);
            // Every edge: fully outside, one pixel in, across, flush, inside.
            const std::vector<int> xs = {-s.w - 1, -s.w,     -s.w + 1,     -s.w / 2, 0, 1,
                                         kW / 2,   kW - s.w, kW - s.w + 1, kW - 1,   kW};
            const std::vector<int> ys = {-s.h - 1, -s.h,     -s.h + 1,     -s.h / 2, 0, 1,
                                         kH / 2,   kH - s.h, kH - s.h + 1, kH - 1,   kH};
            for (const plat::PutMode op : ops)
                for (const int x : xs)
                    for (const int y : ys) {
                        for (int p = 0; p < kW * kH; ++p)
                            fb.put_pixel(p % kW, p / kW, static_cast<int>(r() % 16));
                        std::vector<int> want = as_ints(fb);
                        reference_put(want, kW, kH, planes, maxc, x, y, bytes, op);
                        plat::Framebuffer raw = fb;
                        fb.put_image(x, y, img, op);
                        raw.put_image(x, y, bytes.data(), bytes.size(), op);
                        ASSERT_EQ(as_ints(fb), want)
                            << mode << " " << s.w << "x" << s.h << " cut " << s.cut << " op "
                            << static_cast<int>(op) << " at " << x << "," << y;
                        ASSERT_EQ(raw.pixels(), fb.pixels()) << "from the bytes";
                    }
        }
    }
}

TEST(ImagePut, ABlockDecodedForOtherPlanesIsReadWithTheScreensPlanes) {
    std::mt19937 r(5);
    const Bytes bytes = random_block(r, 13, 7, 4, 0);
    const plat::Image four(bytes, 4);
    for (const char* mode : {"vga", "herc"}) {
        plat::Framebuffer fb = small_screen(mode, 30, 20);
        std::vector<int> want = as_ints(fb);
        reference_put(want, 30, 20, fb.planes(), fb.maxcolour(), 3, 2, bytes,
                      plat::PutMode::exclusive_or);
        fb.put_image(3, 2, four, plat::PutMode::exclusive_or);
        EXPECT_EQ(as_ints(fb), want) << mode;
    }
}

TEST(ImagePut, TheBytesStayAsGivenAndTheDecodedPixelsFollowTheLayout) {
    // Two rows of 10 pixels, two planes: row 0 has colour 1 at pixel 0 and colour 2 at
    // pixel 9; row 1 colour 3 at pixel 4. The unused bits of the last bytes are set and
    // must not show.
    const Bytes bytes = {9,    0,    1,    0,     // width - 1, height - 1
                         0x80, 0x3F, 0x00, 0x7F,  // row 0: plane 0, plane 1
                         0x08, 0x3F, 0x08, 0x3F,  // row 1
                         0xAA, 0x55};             // spare bytes
    const plat::Image img(bytes, 2);
    EXPECT_EQ(img.bytes(), bytes);
    EXPECT_EQ(img.planes(), 2);
    ASSERT_EQ(img.width(), 10);
    ASSERT_EQ(img.rows(), 2);
    const std::vector<std::uint8_t> row0(img.row(0), img.row(0) + 10);
    const std::vector<std::uint8_t> row1(img.row(1), img.row(1) + 10);
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(row1, (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 0, 0}));
    // Each row padded with colour 0 to a multiple of sixteen pixels.
    ASSERT_EQ(img.padded(), 16);
    for (int j = 0; j < 2; ++j)
        for (int i = 10; i < 16; ++i) EXPECT_EQ(img.row(j)[i], 0) << j << "," << i;

    // A block too short for its header has only the rows it holds; one too short for a
    // header has none.
    EXPECT_EQ(plat::Image(Bytes{9, 0, 4, 0, 1, 2, 3, 4, 5}, 2).rows(), 1);
    EXPECT_EQ(plat::Image(Bytes{9, 0, 4}, 2).rows(), 0);
    EXPECT_EQ(plat::Image(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 4).rows(), 0);
}
