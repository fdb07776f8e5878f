// The sprite pictures: balls, the cursor, the massé markers, gauge cells and the score
// field, drawn pixel by pixel into a framebuffer.
#include "assets/sprite_pictures.h"

#include <cmath>
#include <cstdlib>

namespace pictures {

namespace {

constexpr int kCloth = 2;  // colour of the cloth on colour screens

// The colour c as an exclusive-or image over the cloth: c ^ 2 in colour, white (1)
// for any colour but black in monochrome.
int over_cloth(const Canvas& cv, int c) {
    return cv.mono ? (c != 0 ? 1 : 0) : (c ^ kCloth);
}

// A ball's pixel: the ellipse of radii (rx, ry) around the centre, tested on pixel
// centres. The horizontal radius is widened a little so that the disc has flat sides
// instead of single pixels sticking out; the vertical extent stays within ry so that
// the picture is symmetric in its block.
bool in_ball(double dx, double dy, double rx, double ry) {
    if (std::fabs(dy) > ry + 1e-9 || std::fabs(dx) > rx + 1e-9) return false;
    const double ex = rx + 0.4, ey = ry + 0.4;
    return dx * dx / (ex * ex) + dy * dy / (ey * ey) <= 1.0;
}

// Normalised distance from the centre: 1 on the ball's outline.
double norm2(double dx, double dy, double rx, double ry) {
    return dx * dx / (rx * rx) + dy * dy / (ry * ry);
}

// Call f(x, y, dx, dy) for every pixel of the canvas's ball, (dx, dy) its offset from
// the centre.
template <class F>
void each_ball_pixel(const Canvas& cv, F f) {
    for (int y = cv.r.t; y <= cv.r.b; ++y)
        for (int x = cv.r.l; x <= cv.r.r; ++x) {
            const double dx = x - cv.cx, dy = y - cv.cy;
            if (in_ball(dx, dy, cv.ax, cv.ay)) f(x, y, dx, dy);
        }
}

// Whether the ball's pixel (dx, dy) lies on its edge: a pixel beside it is off the ball.
bool on_edge(double dx, double dy, double rx, double ry) {
    return !in_ball(dx - 1, dy, rx, ry) || !in_ball(dx + 1, dy, rx, ry) ||
           !in_ball(dx, dy - 1, rx, ry) || !in_ball(dx, dy + 1, rx, ry);
}

}  // namespace

void clear(plat::Framebuffer& fb, const core::Rect& r) {
    for (int y = r.t; y <= r.b; ++y)
        for (int x = r.l; x <= r.r; ++x) fb.put_pixel(x, y, 0);
}

// A round shaded ball: a highlight up and left of the centre, a darker rim that is
// wider on the side away from the light. `dot` (when dot_c >= 0) is a small mark at
// the offset (dotx, doty) from the centre, in ball radii.
void draw_colour_ball(const Canvas& cv, Shade s, double dotx, double doty, int dot_c) {
    each_ball_pixel(cv, [&](int x, int y, double dx, double dy) {
        const double u = dx / cv.ax, v = dy / cv.ay;
        const double d = u * u + v * v;
        int c = s.body;
        if (d > 0.62 || u + v > 0.95) c = s.rim;
        if (s.outline >= 0 && on_edge(dx, dy, cv.ax, cv.ay)) c = s.outline;
        const double hu = u + 0.35, hv = v + 0.35;
        if (hu * hu + hv * hv < 0.07) c = s.highlight;
        if (dot_c >= 0) {
            const double du = u - dotx, dv = v - doty;
            if (du * du + dv * dv < 0.045) c = dot_c;
        }
        cv.fb.put_pixel(x, y, over_cloth(cv, c));
    });
}

// A monochrome ball: a white disc with a black mark, a white ring, or a white rim
// around a checkered face, so that the three balls tell apart on the black cloth.
void draw_mono_ball(const Canvas& cv, MonoBall kind, double dotx, double doty) {
    each_ball_pixel(cv, [&](int x, int y, double dx, double dy) {
        const double u = dx / cv.ax, v = dy / cv.ay;
        const double d = u * u + v * v;
        int c = 1;
        switch (kind) {
            case MonoBall::solid: {
                const double du = u - dotx, dv = v - doty;
                if (du * du + dv * dv < 0.045) c = 0;
                break;
            }
            case MonoBall::ring:
                if (in_ball(dx, dy, cv.ax * 0.6, cv.ay * 0.6)) c = 0;
                break;
            case MonoBall::hatched:
                if (d < 0.55 && (x + y) % 2 != 0) c = 0;
                break;
        }
        cv.fb.put_pixel(x, y, c);
    });
}

// The aiming cursor, also the spin marker: a thin ring of the ball's size and a
// cross-hair with a gap around the centre pixel. In colour it is put with 13: white
// on the green cloth, green on the white spin disc, light magenta over black lines.
void draw_cursor(const Canvas& cv) {
    const int v = cv.mono ? 1 : 13;
    const double rx = cv.ax, ry = cv.ay;
    for (int y = cv.r.t; y <= cv.r.b; ++y)
        for (int x = cv.r.l; x <= cv.r.r; ++x) {
            const int dx = x - cv.cx, dy = y - cv.cy;
            if (!in_ball(dx, dy, rx, ry)) continue;
            const bool ring = !in_ball(dx, dy, rx - 1.2, ry - 1.2);
            const bool centre = dx == 0 && dy == 0;
            const bool hair =
                (dx == 0 && std::abs(dy) >= ry * 0.35) || (dy == 0 && std::abs(dx) >= rx * 0.35);
            if (ring || centre || hair) cv.fb.put_pixel(x, y, v);
        }
}

// The outer massé marker (the cue point): a small yellow ring with its centre pixel,
// light cyan where yellow would vanish in four colours.
void draw_outer_marker(const Canvas& cv) {
    const int v = cv.mono ? 1 : ((cv.four_colour ? 11 : 14) ^ kCloth);
    for (int y = cv.r.t; y <= cv.r.b; ++y)
        for (int x = cv.r.l; x <= cv.r.r; ++x) {
            const int dx = x - cv.cx, dy = y - cv.cy;
            const double d = norm2(dx, dy, cv.ax + 0.4, cv.ay + 0.4);
            const double din = norm2(dx, dy, cv.ax - 0.8, cv.ay - 0.8);
            const bool ring = d <= 1.0 && din > 1.0;
            if (ring || (dx == 0 && dy == 0)) cv.fb.put_pixel(x, y, v);
        }
}

// The inner massé marker (the hit point on the ball): a small filled cross, white on
// the cloth, green on a white ball.
void draw_inner_marker(const Canvas& cv) {
    const int v = cv.mono ? 1 : 13;
    const int arm_x = static_cast<int>(cv.ax), arm_y = static_cast<int>(cv.ay);
    for (int y = cv.r.t; y <= cv.r.b; ++y)
        for (int x = cv.r.l; x <= cv.r.r; ++x) {
            const int dx = x - cv.cx, dy = y - cv.cy;
            if ((dx == 0 && std::abs(dy) <= arm_y) || (dy == 0 && std::abs(dx) <= arm_x))
                cv.fb.put_pixel(x, y, v);
        }
}

// A force gauge cell, copied onto the black panel above the table: a frame, and the
// inside dark (empty) or bright (filled). Neighbouring cells overlap by a column, so
// both cells share one frame colour.
void draw_cell(const Canvas& cv, bool filled) {
    const core::Rect& r = cv.r;
    for (int y = r.t; y <= r.b; ++y)
        for (int x = r.l; x <= r.r; ++x) {
            const bool frame = x == r.l || x == r.r || y == r.t || y == r.b;
            int c;
            if (cv.mono) {
                const bool gap = x == r.l + 1 || x == r.r - 1 || y == r.t + 1 || y == r.b - 1;
                c = frame ? 1 : (filled && !gap ? 1 : 0);
            } else if (frame) {
                c = 7;
            } else if (filled) {
                c = (y == r.t + 1) ? 15 : 14;
            } else {
                c = 0;
            }
            cv.fb.put_pixel(x, y, c);
        }
}

// The score field: a light field with a bevelled edge; black digits are written on it.
void draw_score_field(const Canvas& cv) {
    const core::Rect& r = cv.r;
    for (int y = r.t; y <= r.b; ++y)
        for (int x = r.l; x <= r.r; ++x) {
            int c;
            if (cv.mono) {
                const bool inset = (x == r.l + 1 || x == r.r - 1) && y > r.t && y < r.b;
                const bool inset_h = (y == r.t + 1 || y == r.b - 1) && x > r.l && x < r.r;
                c = (inset || inset_h) ? 0 : 1;
            } else if (y == r.t || x == r.l) {
                c = 15;
            } else if (y == r.b || x == r.r) {
                c = 8;
            } else {
                c = 7;
            }
            cv.fb.put_pixel(x, y, c);
        }
}

}  // namespace pictures
