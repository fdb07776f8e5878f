// Key plans. Every intermediate place a plan passes stays within the control's
// limits, so that no key is undone: the cursor's coarse steps stop short of the
// playing surface's edge, the spin marker first moves towards the picture's centre
// on each axis that must shrink and then outwards, and the massé markers move out
// from their fresh places.
#include "computer/typing.h"

#include <cstdlib>

#include "controls/limits.h"
#include "platform/keys.h"
#include "session/record.h"

namespace computer {

using core::i16;
namespace key = plat::key;

namespace {

constexpr std::uint8_t kShift = plat::kLeftShift;

struct Plan {
    std::vector<plat::KeyRead> keys;
    void add(std::uint16_t code, int n, std::uint8_t shift = 0) {
        for (int i = 0; i < n; ++i) keys.push_back({code, shift});
    }
    // |d| steps along one axis: `minus` keys for d < 0, `plus` keys for d > 0.
    void axis(int d, std::uint16_t minus, std::uint16_t plus, std::uint8_t shift = 0) {
        add(d < 0 ? minus : plus, std::abs(d), shift);
    }
    void x(int d, std::uint8_t shift = 0) { axis(d, key::Left, key::Right, shift); }
    void y(int d, std::uint8_t shift = 0) { axis(d, key::Up, key::Down, shift); }
};

// Coarse steps of `step` from `from` towards `to` along an axis whose places run
// `lo`..`hi`: the nearest multiple, or one fewer when that one would leave the
// range. Returns the number of steps, signed.
int coarse(int from, int to, int step, int lo, int hi) {
    const int d = to - from;
    int n = (d + (d < 0 ? -step / 2 : step / 2)) / step;
    const int at = from + n * step;
    if (at < lo || at > hi) n += n < 0 ? 1 : -1;
    return n;
}

// A point kept on the playing surface, 12 pixels a key and 1 with Shift: the aiming
// cursor, a ball in the setting mode.
void surface(Plan& p, const core::Geometry& geo, int fx, int fy, int tx, int ty) {
    const int nx = coarse(fx, tx, 12, geo.recx, geo.recxf);
    const int ny = coarse(fy, ty, 12, geo.recy, geo.recyf);
    p.x(nx);
    p.y(ny);
    p.x(tx - (fx + 12 * nx), kShift);
    p.y(ty - (fy + 12 * ny), kShift);
}

// The spin marker's way along one axis, as offsets from the picture's centre: first
// towards the centre (to it when the side changes), then out to the target.
struct Leg {
    int in, out;  // the offset after moving in, and the target
};
Leg leg(int from, int to) {
    if ((from > 0 && to < 0) || (from < 0 && to > 0)) return {0, to};
    if (std::abs(to) < std::abs(from)) return {to, to};
    return {from, to};
}

// One phase of a marker's moves: x then y by steps of `step` pixels towards (tx, ty)
// without passing it, then the rest by single steps with Shift.
void phase(Plan& p, int& x, int& y, int tx, int ty, int step) {
    const int cx = step > 1 ? (tx - x) / step : 0, cy = step > 1 ? (ty - y) / step : 0;
    p.x(cx);
    p.y(cy);
    p.x(tx - (x + step * cx), kShift);
    p.y(ty - (y + step * cy), kShift);
    x = tx;
    y = ty;
}

// A marker kept within an outline symmetric about (mx, my), `step` pixels a key and 1
// with Shift (a step of 1: every key with Shift), from (fx, fy) to (tx, ty).
void marker(Plan& p, int mx, int my, int fx, int fy, int tx, int ty, int step) {
    int x = fx - mx, y = fy - my;
    const Leg lx = leg(x, tx - mx), ly = leg(y, ty - my);
    phase(p, x, y, lx.in, ly.in, step);
    phase(p, x, y, lx.out, ly.out, step);
}

void spin(Plan& p, const ControlSnapshot& c, const Setting& set) {
    marker(p, controls::spin_centre_x(c.geo), controls::spin_centre_y(c.geo), c.s.sx, c.s.sy,
           set.sx, set.sy, 4);
}

// The outer massé marker, two pixels a key, without Shift.
void outer(Plan& p, int fx, int fy, int tx, int ty) {
    p.x((tx - fx) / 2);
    p.y((ty - fy) / 2);
}

void masse(Plan& p, const ControlSnapshot& c, const Setting& set) {
    const controls::MasseStart m = controls::masse_start(c.geo, c.mbx, c.mby);
    marker(p, c.mbx, c.mby, m.ix, m.iy, set.scx, set.scy, 1);  // the inner one, with Shift
    outer(p, m.ox, m.oy, set.lcx, set.lcy);
}

}  // namespace

std::vector<plat::KeyRead> surface_keys(const core::Geometry& geo, i16 fx, i16 fy, i16 tx, i16 ty) {
    Plan p;
    surface(p, geo, fx, fy, tx, ty);
    return p.keys;
}

std::vector<plat::KeyRead> gauge_keys(i16 from, i16 to) {
    Plan p;
    p.x((to - from) / 10);
    return p.keys;
}

std::vector<plat::KeyRead> spin_keys(const core::Geometry& geo, i16 fx, i16 fy, i16 tx, i16 ty) {
    Plan p;
    marker(p, controls::spin_centre_x(geo), controls::spin_centre_y(geo), fx, fy, tx, ty, 4);
    return p.keys;
}

std::vector<plat::KeyRead> inner_keys(i16 mbx, i16 mby, i16 fx, i16 fy, i16 tx, i16 ty) {
    Plan p;
    marker(p, mbx, mby, fx, fy, tx, ty, 1);
    return p.keys;
}

std::vector<plat::KeyRead> outer_keys(i16 fx, i16 fy, i16 tx, i16 ty) {
    Plan p;
    outer(p, fx, fy, tx, ty);
    return p.keys;
}

std::vector<plat::KeyRead> keys_for(const ControlSnapshot& from, const Setting& set, bool shoot) {
    Plan p;
    if (!set.masse) surface(p, from.geo, from.s.x, from.s.y, set.ax, set.ay);
    p.add(plat::ascii_key('f'), 1);
    p.x((set.px - from.s.px) / 10);
    if (set.masse) {
        p.add(plat::ascii_key('g'), 1);
        masse(p, from, set);
    } else if (set.sx != from.s.sx || set.sy != from.s.sy) {
        p.add(plat::ascii_key('s'), 1);
        spin(p, from, set);
    }
    if (shoot) p.add(key::Tab, 1);
    return p.keys;
}

std::string script_text(const std::vector<plat::KeyRead>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j].code == keys[i].code && keys[j].shift == keys[i].shift)
            ++j;
        if (!out.empty()) out += ' ';
        out += session::key_token({keys[i].code, keys[i].shift, false, 0});
        if (j - i > 1) out += '*' + std::to_string(j - i);
        i = j;
    }
    return out;
}

}  // namespace computer
