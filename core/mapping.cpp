/*
 * Turns the screen size and pixel aspect ratio into the game's pixel layout, and pixels back into
 * table units. compute_geometry must fill a Geometry first, since every other function but
 * block_size works from its fields. Fractions are dropped at each scaling, so a value built on a
 * truncated field can differ from one scaled in a single step.
 */
#include "core/mapping.h"

#include <limits>

namespace core {

void compute_geometry(Geometry& g, int maxx, int maxy, int xasp, int yasp) {
    g.ratio = static_cast<float>(static_cast<ext>(xasp) / yasp);
    g.maxx = static_cast<i16>(maxx);
    g.maxy = static_cast<i16>(maxy);
    const ext mx = maxx, my = maxy;
    g.spx = trunc16(mx * 440 / 640);
    g.spxf = trunc16(mx * 570 / 640);
    g.spy = trunc16(my * 3 / 480);
    g.spyf = trunc16(my * 115 / 480);
    g.recx = trunc16(mx * 24 / 640);
    g.recxf = trunc16(mx * 600 / 640);
    g.recy = trunc16(my * 141 / 480);
    g.recyf = trunc16(my * 420 / 480);
    g.imx = trunc16(mx * 300 / 640);
    // Needs recyf already set and truncated: with maxy 479, recyf is 419 and imy is 399 * 479 /
    // 480, cut to 398.
    g.imy = trunc16(static_cast<ext>(g.recyf - 20) * my / 480);
    // Scales the pixel count, not the last coordinate: maxx 639 gives exactly 10, where 639 * 10 /
    // 640 would be cut to 9.
    g.rr = trunc16(static_cast<ext>(maxx + 1) * 10 / 640);
    g.rry = static_cast<float>(static_cast<ext>(g.ratio) * g.rr);
}

i16 design_x(const Geometry& g, ext v) {
    return trunc16(static_cast<ext>(g.maxx) * v / 640);
}
i16 design_y(const Geometry& g, ext v) {
    return trunc16(static_cast<ext>(g.maxy) * v / 480);
}

i32 table_x(const Geometry& g, i32 sx) {
    const i32 span = g.recxf - g.recx;
    // The product is wrapped to 32 bits before the division, so the order matters once it
    // overflows. recx maps to -kHalfX; recxf must differ from recx, or this divides by zero.
    return wrap32(static_cast<i64>(wrap32(static_cast<i64>(sx - g.recx) * (2 * kHalfX)) / span) -
                  kHalfX);
}

i32 table_y(const Geometry& g, i32 sy) {
    const i32 span = g.recyf - g.recy;
    return wrap32(static_cast<i64>(wrap32(static_cast<i64>(sy - g.recy) * (2 * kHalfY)) / span) -
                  kHalfY);
}

int sprite_top_wide(const Geometry& g, i32 sy) {
    return trunc32(static_cast<ext>(sy) - static_cast<ext>(g.rry));
}

std::array<Rect, 10> sprite_rects(const Geometry& g) {
    const int imx = g.imx, imy = g.imy, rr = g.rr, h = rr / 2;
    const ext rry = g.rry, hy = rry / 2;
    const Rect ballr{imx - rr, trunc32(imy - rry), imx + rr, trunc32(imy + rry)};
    const Rect outer{imx + 40 - h, trunc32(imy - hy), imx + h + 40, trunc32(imy + hy)};
    const Rect inner{imx - 20 - h, trunc32(imy - hy), imx + h - 20, trunc32(imy + hy)};
    const Rect cell{imx + 40, imy + 30, imx + g.maxx * 10 / 640 + 40, imy + g.maxy * 15 / 480 + 30};
    const Rect field{160, g.recyf + g.maxy * 2 / 480, 260, g.recyf + g.maxy * 18 / 480};
    return {ballr, ballr, ballr, ballr, ballr, outer, inner, cell, cell, field};
}

unsigned block_size(const Rect& r, int planes) {
    // Each row of a plane is rounded up to whole bytes: 21 by 21 pixels in 4 planes take 6 + 4 * 3
    // * 21 = 258.
    return 6u + static_cast<unsigned>(planes) * ((r.w() + 7) / 8) * static_cast<unsigned>(r.h());
}

i32 gauge_top(const Geometry& g) {
    return wrap32(g.recy - static_cast<i64>(wrap32(static_cast<i64>(g.maxy) * 55)) / 480);
}
i32 gauge_cell_x(const Geometry& g, i32 level) {
    // With maxx 639 and recx 23, level 310 gives 23 + 350 * 639 / 640 = 372.
    const i64 design = static_cast<i64>(level) + 40;
    return wrap32(g.recx + static_cast<i64>(wrap32(design * g.maxx)) / 640);
}

int score_field_x(const Geometry& g, int p) {
    return design_x(g, 160 + 260 * p);
}
int score_field_y(const Geometry& g) {
    return g.recyf + g.maxy * 28 / 480;
}
int score_text_x(const Geometry& g, int p) {
    return design_x(g, 170 + 260 * p);
}
int score_text_y(const Geometry& g) {
    return trunc32(static_cast<ext>(g.recyf) + static_cast<ext>(g.maxy) * 32 / 480);
}

}  // namespace core
