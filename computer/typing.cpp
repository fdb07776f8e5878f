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

void aim(Plan& p, const ControlSnapshot& c, const Setting& set) {
    const core::Geometry& geo = c.geo;
    const int nx = coarse(c.s.x, set.ax, 12, geo.recx, geo.recxf);
    const int ny = coarse(c.s.y, set.ay, 12, geo.recy, geo.recyf);
    p.x(nx);
    p.y(ny);
    p.x(set.ax - (c.s.x + 12 * nx), kShift);
    p.y(set.ay - (c.s.y + 12 * ny), kShift);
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

// One phase of the spin marker's moves: x then y by 4-pixel steps towards (tx, ty)
// without passing it, then the rest by single steps.
void spin_phase(Plan& p, int& x, int& y, int tx, int ty) {
    const int cx = (tx - x) / 4, cy = (ty - y) / 4;
    p.x(cx);
    p.y(cy);
    p.x(tx - (x + 4 * cx), kShift);
    p.y(ty - (y + 4 * cy), kShift);
    x = tx;
    y = ty;
}

void spin(Plan& p, const ControlSnapshot& c, const Setting& set) {
    const int mx = controls::spin_centre_x(c.geo), my = controls::spin_centre_y(c.geo);
    int x = c.s.sx - mx, y = c.s.sy - my;
    const Leg lx = leg(x, set.sx - mx), ly = leg(y, set.sy - my);
    spin_phase(p, x, y, lx.in, ly.in);
    spin_phase(p, x, y, lx.out, ly.out);
}

void masse(Plan& p, const ControlSnapshot& c, const Setting& set) {
    const controls::MasseStart m = controls::masse_start(c.geo, c.mbx, c.mby);
    p.x(set.scx - m.ix, kShift);  // the inner marker, with Shift, a pixel a key
    p.y(set.scy - m.iy, kShift);
    p.x((set.lcx - m.ox) / 2);  // the outer one, two pixels a key
    p.y((set.lcy - m.oy) / 2);
}

}  // namespace

std::vector<plat::KeyRead> keys_for(const ControlSnapshot& from, const Setting& set, bool shoot) {
    Plan p;
    if (!set.masse) aim(p, from, set);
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
