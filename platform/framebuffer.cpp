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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BILLIARD_WIDE_PUTS 1
#endif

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

// N pixels at d combined with N pixels at s by `op` and kept within the mode's colours
// m. Worked on copies, which cannot overlap the screen, so that the compiler can do
// all N at once.
template <int N, class Op>
void put_chunk(std::uint8_t* d, const std::uint8_t* s, std::uint8_t m, Op op) {
    std::uint8_t dv[N], sv[N];
    std::memcpy(dv, d, N);
    std::memcpy(sv, s, N);
    for (int k = 0; k < N; ++k) dv[k] = static_cast<std::uint8_t>(op(dv[k], sv[k]) & m);
    std::memcpy(d, dv, N);
}

// n screen pixels d combined with n block pixels s by `op`: sixteen at a time, the rest
// by eight, four, two and one, so that no load overlaps a store just made.
template <class Op>
void put_run(std::uint8_t* d, const std::uint8_t* s, int n, std::uint8_t m, Op op) {
    int i = 0;
    for (; i + 16 <= n; i += 16) put_chunk<16>(d + i, s + i, m, op);
    if (n & 8) {
        put_chunk<8>(d + i, s + i, m, op);
        i += 8;
    }
    if (n & 4) {
        put_chunk<4>(d + i, s + i, m, op);
        i += 4;
    }
    if (n & 2) {
        put_chunk<2>(d + i, s + i, m, op);
        i += 2;
    }
    if (n & 1) put_chunk<1>(d + i, s + i, m, op);
}

// The clipped rows of `block` put with its top-left corner at (x, y) on `screen`, a
// screen `width` pixels wide, pixel for pixel.
template <class Op>
void put_rows(std::uint8_t* screen, int width, std::int64_t x, std::int64_t y, const Image& block,
              const Clip& c, std::uint8_t m, Op op) {
    const std::size_t n = static_cast<std::size_t>(block.padded());
    const std::uint8_t* rows = block.row(0);
    for (int j = c.j0; j < c.j1; ++j)
        put_run(screen + ((y + j) * width + x + c.i0), rows + j * n + c.i0, c.i1 - c.i0, m, op);
}

// The same for an operation that leaves the screen as it is under colour 0 (exclusive-
// or, or), on a block not clipped at the left or right: each row is put whole, with its
// padding, sixteen pixels at a time. The padding's pixels fall on the screen beyond the
// block's right edge (or at the start of the next row) and leave it unchanged; the
// caller makes sure they fall inside the screen.
template <class Op>
void put_padded_rows(std::uint8_t* screen, int width, std::int64_t x, std::int64_t y,
                     const Image& block, const Clip& c, std::uint8_t m, Op op) {
    // Read once: the stores to the screen could, for all the compiler knows, change them.
    const std::size_t n = static_cast<std::size_t>(block.padded());
    const std::uint8_t* rows = block.row(0);
    for (int j = c.j0; j < c.j1; ++j) {
        std::uint8_t* d = screen + ((y + j) * width + x);
        const std::uint8_t* s = rows + j * n;
        for (std::size_t i = 0; i < n; i += 16) put_chunk<16>(d + i, s + i, m, op);
    }
}

#if defined(BILLIARD_WIDE_PUTS)
// put_padded_rows for exclusive-or, 32 pixels at a time, on the machines whose processor
// has AVX2 (chosen when the program runs: no build may count on it). The same bytes as the
// 16-pixel way; a ball's rows, 21 pixels padded to 32, take one step in place of two.
__attribute__((target("avx2"))) void xor_padded_rows_32(std::uint8_t* screen, int width,
                                                        std::int64_t x, std::int64_t y,
                                                        const Image& block, const Clip& c,
                                                        std::uint8_t m) {
    const std::size_t n = static_cast<std::size_t>(block.padded());
    const std::uint8_t* rows = block.row(0);
    const __m256i mask = _mm256_set1_epi8(static_cast<char>(m));
    for (int j = c.j0; j < c.j1; ++j) {
        std::uint8_t* d = screen + ((y + j) * width + x);
        const std::uint8_t* s = rows + j * n;
        for (std::size_t i = 0; i < n; i += 32) {
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_and_si256(_mm256_xor_si256(dv, sv), mask));
        }
    }
}

bool wide_puts() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// The interleaving-lines pattern, anchored at the screen's origin.
bool interleave_bit(int x, int y) {
    const unsigned row = (y % 2 == 0) ? 0xCCu : 0x33u;
    return (row >> (7 - x % 8)) & 1u;
}

// Set a pixel given in wide coordinates; nothing outside the screen.
void plot(Framebuffer& fb, std::int64_t x, std::int64_t y, int c) {
    if (x < 0 || y < 0 || x >= fb.width() || y >= fb.height()) return;
    fb.put_pixel(static_cast<int>(x), static_cast<int>(y), c);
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

void Framebuffer::aspect_ratio(int* xasp, int* yasp) const {
    if (xasp) *xasp = xasp_;
    if (yasp) *yasp = yasp_;
}

unsigned Framebuffer::image_size(int l, int t, int r, int b) const {
    const std::int64_t w = std::llabs(static_cast<long long>(r) - l) + 1;
    const std::int64_t h = std::llabs(static_cast<long long>(b) - t) + 1;
    return static_cast<unsigned>(6 + planes_ * row_bytes(w) * h);
}

Image Framebuffer::get_image(int l, int t, int r, int b) const {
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

void Framebuffer::put_image(int x, int y, const std::uint8_t* block, std::size_t len, PutMode op) {
    if (block == nullptr || len < 4) return;
    put_image(x, y, Image(std::vector<std::uint8_t>(block, block + len), planes_), op);
}

void Framebuffer::put_image(int x, int y, const Image& block, PutMode op) {
    if (block.planes() != planes_) {
        // Decoded for another mode: its bytes mean other pixels here.
        if (block.size() >= 4) put_image(x, y, block.data(), block.size(), op);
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
    using W = unsigned;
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
        case PutMode::exclusive_or:
#if defined(BILLIARD_WIDE_PUTS)
            if (padded && block.padded() % 32 == 0 && wide_puts()) {
                xor_padded_rows_32(pix_.data(), width_, x, y, block, clip, m);
                break;
            }
#endif
            unchanged_by_0([](W d, W s) { return d ^ s; });
            break;
        case PutMode::bitwise_or:
            unchanged_by_0([](W d, W s) { return d | s; });
            break;
        case PutMode::bitwise_and:
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W d, W s) { return d & s; });
            break;
        case PutMode::inverted_copy:
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W, W s) { return ~s; });
            break;
        default:  // PutMode::copy
            put_rows(pix_.data(), width_, x, y, block, clip, m, [](W, W s) { return s; });
            break;
    }
}

void Framebuffer::set_colour(int c) {
    colour_ = c & maxcolour_;
}

void Framebuffer::set_fill_style(int pattern, int colour) {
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

void Framebuffer::flood_fill(int x, int y, int border) {
    border &= maxcolour_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (at(x, y) == border) return;
    // First find the whole region (4-neighbour spread over every pixel that is not the
    // border colour), then paint it: the pattern may paint pixels in the border colour
    // without stopping or misleading the search. The search goes by runs: a seed is
    // widened to the whole run of its row, and each run in the rows above and below
    // that touches it gets a seed.
    const std::size_t w = static_cast<std::size_t>(width_);
    std::vector<std::uint8_t> inside(pix_.size(), 0);
    auto open = [&](int px, int py) {
        const std::size_t p = static_cast<std::size_t>(py) * w + px;
        return !inside[p] && pix_[p] != border;
    };
    int top = y, bottom = y, left = x, right = x;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!open(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && open(l - 1, sy)) --l;
        while (r + 1 < width_ && open(r + 1, sy)) ++r;
        std::fill_n(inside.begin() + static_cast<std::ptrdiff_t>(sy * w + l), r - l + 1, 1);
        top = std::min(top, sy);
        bottom = std::max(bottom, sy);
        left = std::min(left, l);
        right = std::max(right, r);
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            for (int i = l; i <= r; ++i)
                if (open(i, ny) && (i == l || !open(i - 1, ny))) seeds.emplace_back(i, ny);
        }
    }
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            const std::size_t p = static_cast<std::size_t>(py) * w + px;
            if (!inside[p]) continue;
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

void Framebuffer::draw_text(int x, int y, const char* text) {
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
