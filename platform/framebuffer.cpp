// The indexed-colour screen: mode entry, pixels, lines, rectangles, aspect-corrected
// circles, fill patterns, flood fill, 8 x 8 text and image blocks.
#include "platform/framebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fonts.h"

namespace plat {

namespace {

// Bytes one plane of one row of a block w pixels wide takes.
std::size_t row_bytes(std::int64_t w) {
    return static_cast<std::size_t>((w + 7) / 8);
}

// The part of a block inside the screen: columns [i0, i1), rows [j0, j1).
struct Clip {
    int i0, i1, j0, j1;
};

// k pixels at d (k = 8, 4, 2 or 1) combined with k pixels at s by `op`, which works on
// all of them at once (one a byte, so any bitwise operation keeps them apart), and kept
// within the mode's colours: m8 has them in every byte.
template <class U, class Op>
void put_some(std::uint8_t* d, const std::uint8_t* s, std::uint64_t m8, Op op) {
    U dv, sv;
    std::memcpy(&dv, d, sizeof(U));
    std::memcpy(&sv, s, sizeof(U));
    dv = static_cast<U>(op(dv, sv) & m8);
    std::memcpy(d, &dv, sizeof(U));
}

// n screen pixels d combined with n block pixels s by `op`, eight at a time and the
// rest by four, two and one, so that no load overlaps a store just made.
template <class Op>
void put_run(std::uint8_t* d, const std::uint8_t* s, int n, std::uint8_t m, Op op) {
    const std::uint64_t m8 = 0x0101010101010101ull * m;
    int i = 0;
    for (; i + 8 <= n; i += 8) put_some<std::uint64_t>(d + i, s + i, m8, op);
    if (n & 4) {
        put_some<std::uint32_t>(d + i, s + i, m8, op);
        i += 4;
    }
    if (n & 2) {
        put_some<std::uint16_t>(d + i, s + i, m8, op);
        i += 2;
    }
    if (n & 1) put_some<std::uint8_t>(d + i, s + i, m8, op);
}

// The clipped rows of `block` put with its top-left corner at (x, y) on `screen`, a
// screen `width` pixels wide, pixel for pixel.
template <class Op>
void put_rows(std::uint8_t* screen, int width, std::int64_t x, std::int64_t y, const Image& block,
              const Clip& c, std::uint8_t m, Op op) {
    for (int j = c.j0; j < c.j1; ++j)
        put_run(screen + ((y + j) * width + x + c.i0), block.row(j) + c.i0, c.i1 - c.i0, m, op);
}

// The same for an operation that leaves the screen as it is under colour 0 (exclusive-
// or, or), on a block not clipped at the left or right: each row is put whole, with its
// padding, eight pixels at a time. The padding's pixels fall on the screen beyond the
// block's right edge (or at the start of the next row) and leave it unchanged; the
// caller makes sure they fall inside the screen.
template <class Op>
void put_padded_rows(std::uint8_t* screen, int width, std::int64_t x, std::int64_t y,
                     const Image& block, const Clip& c, std::uint8_t m, Op op) {
    const std::uint64_t m8 = 0x0101010101010101ull * m;
    const int n = block.padded();
    for (int j = c.j0; j < c.j1; ++j) {
        std::uint8_t* d = screen + ((y + j) * width + x);
        const std::uint8_t* s = block.row(j);
        for (int i = 0; i < n; i += 8) put_some<std::uint64_t>(d + i, s + i, m8, op);
    }
}

// The interleaving-lines pattern, anchored at the screen's origin.
bool interleave_bit(int x, int y) {
    const unsigned row = (y % 2 == 0) ? 0xCCu : 0x33u;
    return (row >> (7 - x % 8)) & 1u;
}

// Set a pixel given in wide coordinates; nothing outside the screen.
void plot(Framebuffer& fb, std::int64_t x, std::int64_t y, int c) {
    if (x < 0 || y < 0 || x >= fb.width() || y >= fb.height()) return;
    fb.putpixel(static_cast<int>(x), static_cast<int>(y), c);
}

}  // namespace

void Framebuffer::init(const Adapter& a) {
    width_ = std::max(a.width, 0);
    height_ = std::max(a.height, 0);
    maxcolour_ = a.maxcolour;
    planes_ = a.planes;
    xasp_ = a.xasp;
    yasp_ = a.yasp;
    pix_.assign(static_cast<std::size_t>(width_) * height_, 0);
    colour_ = maxcolour_;
    fill_pattern_ = SOLID_FILL;
    fill_colour_ = maxcolour_;
}

void Framebuffer::getaspectratio(int* xasp, int* yasp) const {
    if (xasp) *xasp = xasp_;
    if (yasp) *yasp = yasp_;
}

unsigned Framebuffer::imagesize(int l, int t, int r, int b) const {
    const std::int64_t w = std::llabs(static_cast<long long>(r) - l) + 1;
    const std::int64_t h = std::llabs(static_cast<long long>(b) - t) + 1;
    return static_cast<unsigned>(6 + planes_ * row_bytes(w) * h);
}

Image Framebuffer::getimage(int l, int t, int r, int b) const {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const std::int64_t w = static_cast<std::int64_t>(r) - l + 1;
    const std::int64_t h = static_cast<std::int64_t>(b) - t + 1;
    const std::size_t rb = row_bytes(w);
    const std::size_t stride = planes_ * rb;
    std::vector<std::uint8_t> img(6 + stride * static_cast<std::size_t>(h), 0);
    img[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
    img[1] = static_cast<std::uint8_t>(((w - 1) >> 8) & 0xFF);
    img[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
    img[3] = static_cast<std::uint8_t>(((h - 1) >> 8) & 0xFF);
    for (std::int64_t j = 0; j < h; ++j) {
        const std::int64_t y = t + j;
        if (y < 0 || y >= height_) continue;  // off the screen: colour 0
        std::uint8_t* row = &img[4 + static_cast<std::size_t>(j) * stride];
        for (std::int64_t i = 0; i < w; ++i) {
            const std::int64_t x = l + i;
            if (x < 0 || x >= width_) continue;
            const int c = at(static_cast<int>(x), static_cast<int>(y));
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (i % 8));
            for (int k = 0; k < planes_; ++k)
                if ((c >> k) & 1) row[k * rb + i / 8] |= bit;
        }
    }
    return Image(std::move(img), planes_);
}

void Framebuffer::putimage(int x, int y, const std::uint8_t* block, std::size_t len, int op) {
    if (block == nullptr || len < 4) return;
    putimage(x, y, Image(std::vector<std::uint8_t>(block, block + len), planes_), op);
}

void Framebuffer::putimage(int x, int y, const Image& block, int op) {
    if (block.planes() != planes_) {
        // Decoded for another mode: its bytes mean other pixels here.
        if (block.size() >= 4) putimage(x, y, block.data(), block.size(), op);
        return;
    }
    // The part of the block on the screen, once for the whole block.
    const std::int64_t i0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
    const std::int64_t i1 =
        std::min<std::int64_t>(block.width(), static_cast<std::int64_t>(width_) - x);
    const std::int64_t j0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y));
    const std::int64_t j1 =
        std::min<std::int64_t>(block.rows(), static_cast<std::int64_t>(height_) - y);
    if (i0 >= i1 || j0 >= j1) return;
    const Clip clip{static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(j0),
                    static_cast<int>(j1)};
    const std::uint8_t m = static_cast<std::uint8_t>(maxcolour_);
    using W = std::uint64_t;
    // Exclusive-or and or leave the screen as it is under colour 0: a block whole in
    // width whose padding stays on the screen is put row by row with it.
    const bool padded =
        i0 == 0 && i1 == block.width() &&
        (y + j1 - 1) * width_ + x + block.padded() <= static_cast<std::int64_t>(pix_.size());
    auto unchanged_by_0 = [&](auto f) {
        if (padded)
            put_padded_rows(pix_.data(), width_, x, y, block, clip, m, f);
        else
            put_rows(pix_.data(), width_, x, y, block, clip, m, f);
    };
    switch (op) {
        case XOR_PUT:
            unchanged_by_0([](W d, W s) { return d ^ s; });
            break;
        case OR_PUT:
            unchanged_by_0([](W d, W s) { return d | s; });
            break;
        case AND_PUT:
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W d, W s) { return d & s; });
            break;
        case NOT_PUT:
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W, W s) { return ~s; });
            break;
        default:  // COPY_PUT
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W, W s) { return s; });
            break;
    }
}

void Framebuffer::setcolor(int c) {
    colour_ = c & maxcolour_;
}

void Framebuffer::setfillstyle(int pattern, int colour) {
    fill_pattern_ = pattern;
    fill_colour_ = colour & maxcolour_;
}

void Framebuffer::line(int x1, int y1, int x2, int y2) {
    // Bresenham: one pixel per step along the longer axis, 8-connected, both ends drawn.
    std::int64_t x = x1, y = y1;
    const std::int64_t dx = std::llabs(static_cast<long long>(x2) - x1);
    const std::int64_t dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        plot(*this, x, y, colour_);
        if (x == x2 && y == y2) break;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Framebuffer::rectangle(int l, int t, int r, int b) {
    line(l, t, r, t);
    line(r, t, r, b);
    line(r, b, l, b);
    line(l, b, l, t);
}

void Framebuffer::circle(int xc, int yc, int r) {
    if (r < 0) return;
    // Horizontal radius a, vertical radius b = r * xasp / yasp (truncated).
    const std::int64_t a = r;
    const std::int64_t b = yasp_ != 0 ? a * xasp_ / yasp_ : a;
    auto plot4 = [&](std::int64_t px, std::int64_t py) {
        plot(*this, xc + px, yc + py, colour_);
        plot(*this, xc - px, yc + py, colour_);
        plot(*this, xc + px, yc - py, colour_);
        plot(*this, xc - px, yc - py, colour_);
    };
    // Incremental ellipse from (-a, 0) to (0, b), one quadrant mirrored four ways; every
    // step moves to one of the three neighbours towards the top, so the outline is
    // 8-connected and a flood fill inside it stays inside.
    std::int64_t x = -a, y = 0;
    const std::int64_t a2 = a * a, b2 = b * b;
    std::int64_t err = x * (2 * b2 + x) + b2;
    do {
        plot4(x, y);
        const std::int64_t e2 = 2 * err;
        if (e2 >= (x * 2 + 1) * b2) {
            ++x;
            err += (x * 2 + 1) * b2;
        }
        if (e2 <= (y * 2 + 1) * a2) {
            ++y;
            err += (y * 2 + 1) * a2;
        }
    } while (x <= 0);
    // A flat ellipse stops early: finish its tips.
    while (y++ < b) plot4(0, y);
}

void Framebuffer::floodfill(int x, int y, int border) {
    border &= maxcolour_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (at(x, y) == border) return;
    // First find the whole region (4-neighbour spread over every pixel that is not the
    // border colour), then paint it: the pattern may paint pixels in the border colour
    // without stopping or misleading the search.
    const std::size_t n = pix_.size();
    std::vector<std::uint8_t> inside(n, 0);
    std::vector<std::size_t> stack;
    const std::size_t seed = static_cast<std::size_t>(y) * width_ + x;
    inside[seed] = 1;
    stack.push_back(seed);
    while (!stack.empty()) {
        const std::size_t p = stack.back();
        stack.pop_back();
        const int px = static_cast<int>(p % width_), py = static_cast<int>(p / width_);
        auto visit = [&](bool ok, std::size_t q) {
            if (ok && !inside[q] && pix_[q] != border) {
                inside[q] = 1;
                stack.push_back(q);
            }
        };
        visit(px > 0, p - 1);
        visit(px + 1 < width_, p + 1);
        visit(py > 0, p - width_);
        visit(py + 1 < height_, p + width_);
    }
    for (std::size_t p = 0; p < n; ++p) {
        if (!inside[p]) continue;
        const int px = static_cast<int>(p % width_), py = static_cast<int>(p / width_);
        int c;
        switch (fill_pattern_) {
            case EMPTY_FILL:
                c = 0;
                break;
            case INTERLEAVE_FILL:
                c = interleave_bit(px, py) ? fill_colour_ : 0;
                break;
            default:
                c = fill_colour_;
                break;
        }
        pix_[p] = static_cast<std::uint8_t>(c);
    }
}

void Framebuffer::outtextxy(int x, int y, const char* text) {
    if (text == nullptr) return;
    for (std::int64_t cx = x; *text != '\0'; ++text, cx += 8) {
        const std::uint8_t* g = glyph8x8(static_cast<unsigned char>(*text));
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if ((g[j] >> (7 - i)) & 1)
                    plot(*this, cx + i, static_cast<std::int64_t>(y) + j, colour_);
    }
}

}  // namespace plat
