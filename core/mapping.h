// Table units and screen pixels: the screen geometry, the two mappings between
// them, and the sprite rectangles measured on the screen in use.
#pragma once

#include <array>
#include <limits>

#include "core/state.h"
#include "core/table.h"
#include "core/types.h"

namespace core {

// Set every field of `g` from the mode's screen size and aspect ratio, in the order
// the display set-up sets them.
void compute_geometry(Geometry& g, int maxx, int maxy, int xasp, int yasp);

// Design-grid values (640 x 480) scaled to the screen, in floating point, truncated.
i16 design_x(const Geometry& g, ext v);
i16 design_y(const Geometry& g, ext v);

// The screen mapping: table units to pixels, 32-bit integer arithmetic.
inline i32 screen_x(const Geometry& g, i32 x) {
    const i32 span = g.recxf - g.recx;
    return wrap32(g.recx + wrap32(static_cast<i64>(wrap32(static_cast<i64>(x) + kHalfX)) * span) /
                               (2 * kHalfX));
}
inline i32 screen_y(const Geometry& g, i32 y) {
    const i32 span = g.recyf - g.recy;
    return wrap32(g.recy + wrap32(static_cast<i64>(wrap32(static_cast<i64>(y) + kHalfY)) * span) /
                               (2 * kHalfY));
}
// The table mapping: pixels to table units, 32-bit integer arithmetic.
i32 table_x(const Geometry& g, i32 sx);
i32 table_y(const Geometry& g, i32 sy);
// Top-left corner of a ball-sized sprite centred on screen (sx, sy).
inline int sprite_left(const Geometry& g, i32 sx) {
    return sx - g.rr;
}
// sy - rry in extended precision, truncated toward zero, for a radius no screen has.
int sprite_top_wide(const Geometry& g, i32 sy);
inline int sprite_top(const Geometry& g, i32 sy) {
    // sy - rry in extended precision, truncated toward zero. For a radius the screen can
    // have, the subtraction is exact, and this is worked out in integers (it is needed
    // at every put of a ball): with rry = w + f, 0 <= f < 1, the value is sy - ceil(rry)
    // where it is not below 0 and sy - w where it is.
    const float r = g.rry;
    if (!(r >= 1.0f && r < 65536.0f)) return sprite_top_wide(g, sy);
    const i64 whole = static_cast<i64>(r);
    const i64 up = whole + (static_cast<float>(whole) != r ? 1 : 0);
    const i64 t = sy >= up ? sy - up : sy - whole;
    return t < std::numeric_limits<i32>::min() ? std::numeric_limits<i32>::min()
                                               : static_cast<i32>(t);
}

// An inclusive rectangle of pixels.
struct Rect {
    int l, t, r, b;
    int w() const { return r - l + 1; }
    int h() const { return b - t + 1; }
};
// The rectangles of the ten sprite blocks, in file order.
std::array<Rect, 10> sprite_rects(const Geometry& g);
// Size in bytes of one block of rectangle `r` with `planes` planes.
unsigned block_size(const Rect& r, int planes);

// The force gauge above the table: the top of its cells, design y 55 above the top
// cushion line, and the left edge of the cell of level `level` (0 to 310 in steps of
// 10), design x level + 40 right of the left cushion line.
i32 gauge_top(const Geometry& g);
i32 gauge_cell_x(const Geometry& g, i32 level);

// Score field of player p (0 or 1): top-left corner of the field, and of its text.
int score_field_x(const Geometry& g, int p);
int score_field_y(const Geometry& g);
int score_text_x(const Geometry& g, int p);
int score_text_y(const Geometry& g);

}  // namespace core
