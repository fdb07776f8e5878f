#include "screen/diagram.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/mapping.h"

namespace screen {

using core::ext;
using core::Geometry;
using core::i32;
using core::kMaxBalls;
using core::screen_x;
using core::screen_y;
using core::ShotSettings;
using core::trunc32;

namespace {

constexpr int kCloth = 2;  // the cloth's colour on colour screens

struct Pixel {
    int x, y;
};

Pixel on_screen(const Geometry& geo, const std::array<i32, 2>& p) {
    return {screen_x(geo, p[0]), screen_y(geo, p[1])};
}

// A disc of the ball's size, filled pixel by pixel (a flood fill would stop at the paths).
void disc(plat::Framebuffer& fb, const Geometry& geo, Pixel c, int colour) {
    const ext rx = geo.rr, ry = geo.rry;
    for (int dy = -trunc32(ry); dy <= trunc32(ry); ++dy)
        for (int dx = -geo.rr; dx <= geo.rr; ++dx)
            if (dx * dx / (rx * rx) + dy * dy / (ry * ry) <= 1)
                fb.put_pixel(c.x + dx, c.y + dy, colour);
}

// A small square mark around the pixel.
void mark(plat::Framebuffer& fb, Pixel c, int colour) {
    fb.set_colour(colour);
    fb.rectangle(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
}

struct Box {
    int x0, y0, x1, y1;  // inclusive
};

// Two texts closer than a pixel's gap read as one.
bool touch(const Box& a, const Box& b) {
    return a.x0 <= b.x1 + 1 && b.x0 <= a.x1 + 1 && a.y0 <= b.y1 + 1 && b.y0 <= a.y1 + 1;
}

constexpr int kText = 8;      // the font's cell
constexpr int kRows = 24;     // rows of places tried above and below a mark
constexpr int kRowStep = 10;  // a text row and a gap of two pixels

}  // namespace

std::vector<NumberPlace> number_places(const std::vector<std::array<int, 2>>& marks, int width,
                                       int height) {
    std::vector<NumberPlace> out;
    std::vector<Box> taken;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const int x = marks[k][0], y = marks[k][1];
        const int w = kText * static_cast<int>(std::to_string(k + 1).size());
        NumberPlace chosen{x + 4, y - 10};  // up and right of the mark, where none is free
        bool found = false;
        for (int r = 0; r < kRows && !found; ++r) {
            const NumberPlace tries[4] = {{x + 4, y - 10 - kRowStep * r},
                                          {x + 4, y + 3 + kRowStep * r},
                                          {x - 4 - w, y - 10 - kRowStep * r},
                                          {x - 4 - w, y + 3 + kRowStep * r}};
            for (const NumberPlace& t : tries) {
                const Box b{t.x, t.y, t.x + w - 1, t.y + kText - 1};
                if (b.x0 < 0 || b.y0 < 0 || b.x1 >= width || b.y1 >= height) continue;
                if (std::any_of(taken.begin(), taken.end(),
                                [&](const Box& o) { return touch(o, b); }))
                    continue;
                chosen = t;
                found = true;
                break;
            }
        }
        out.push_back(chosen);
        taken.push_back({chosen.x, chosen.y, chosen.x + w - 1, chosen.y + kText - 1});
    }
    return out;
}

int ball_colour(const plat::Image& picture, const plat::Adapter& a) {
    if (a.maxcolour == 1) return 1;
    // What each pixel of the picture shows put over the cloth, where it differs from
    // the cloth: a colour the mode lacks may leave only the rim to be seen.
    std::map<int, int> count;
    for (int y = 0; y < picture.rows(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const int c = (picture.row(y)[x] & a.maxcolour) ^ kCloth; c != kCloth) ++count[c];
    int best = a.maxcolour, most = 0;
    for (const auto& [c, n] : count)
        if (n > most) {
            best = c;
            most = n;
        }
    return best;
}

int mark_colour(const plat::Adapter& a) {
    return 11 & a.maxcolour;  // light cyan; white with four colours, the one colour with two
}

std::string settings_caption(const ShotSettings& s) {
    std::string t = "AIM " + std::to_string(s.cx) + "," + std::to_string(s.cy) + "  FORCE " +
                    std::to_string(s.fx) + "  SPIN " + std::to_string(s.sp) + "," +
                    std::to_string(s.ro) + "  MASSE ";
    if (s.macci == 0) return t + "NO";
    return t + std::to_string(s.scx) + "," + std::to_string(s.scy) + " CUE " +
           std::to_string(s.lcx) + "," + std::to_string(s.lcy);
}

void draw_diagram(plat::Framebuffer& fb, const Geometry& geo, const Diagram& d,
                  const std::array<int, kMaxBalls>& colour, int marks) {
    for (int i = d.nballs - 1; i >= 0; --i) {
        fb.set_colour(colour[i]);
        const auto& p = d.path[i];
        for (std::size_t k = 1; k < p.size(); ++k) {
            const Pixel a = on_screen(geo, p[k - 1]), b = on_screen(geo, p[k]);
            fb.line(a.x, a.y, b.x, b.y);
        }
    }
    for (int i = 0; i < d.nballs; ++i) {
        if (d.path[i].empty()) continue;
        const Pixel start = on_screen(geo, d.path[i].front());
        fb.set_colour(colour[i]);
        fb.circle(start.x, start.y, geo.rr);
        disc(fb, geo, on_screen(geo, d.path[i].back()), colour[i]);
    }
    std::vector<std::array<int, 2>> at;
    for (const DiagramContact& c : d.contacts) {
        const Pixel p = on_screen(geo, {c.x, c.y});
        mark(fb, p, marks);
        at.push_back({p.x, p.y});
    }
    fb.set_colour(marks);
    const std::vector<NumberPlace> places = number_places(at, fb.width(), fb.height());
    for (std::size_t k = 0; k < places.size(); ++k)
        fb.draw_text(places[k].x, places[k].y, std::to_string(k + 1).c_str());
    int y = 4;
    for (const std::string& line : d.caption) {
        fb.draw_text(8, y, line.c_str());
        y += 10;
    }
}

}  // namespace screen
