/*
 * Generates settings for a search to try, repeatable from a seed and a sample number. edge_aims
 * builds the list of rim points that sample indexes, so that list must not be empty when a sample
 * is not a massé. Spin places and massé markers are drawn again until the control limits accept
 * them. neighbours starts from a given setting instead and keeps the single-step changes that pass
 * reachable.
 */
#include "computer/candidates.h"

#include "computer/rng.h"
#include "controls/limits.h"

namespace computer {

using core::i16;

std::vector<Setting> edge_aims(const core::Geometry& geo) {
    std::vector<Setting> out;
    auto add = [&](int x, int y) {
        Setting s;
        s.ax = static_cast<i16>(x);
        s.ay = static_cast<i16>(y);
        out.push_back(s);
    };
    // Each side leaves its last corner to the next side, so no corner is listed twice: a surface 3
    // by 2 pixels across gives 3 + 2 + 3 + 2 = 10 points.
    for (int x = geo.recx; x < geo.recxf; ++x) add(x, geo.recy);
    for (int y = geo.recy; y < geo.recyf; ++y) add(geo.recxf, y);
    for (int x = geo.recxf; x > geo.recx; --x) add(x, geo.recyf);
    for (int y = geo.recyf; y > geo.recy; --y) add(geo.recx, y);
    return out;
}

Setting sample(const ControlSnapshot& c, const std::vector<Setting>& aims, std::uint64_t seed,
               std::uint64_t k, int masse_per_mille) {
    Rng r(mix(seed, k));
    const core::Geometry& geo = c.geo;
    Setting s;
    s.px = static_cast<i16>(10 * r.in(0, 31));
    if (c.masse_open && r.in(0, 999) < masse_per_mille) {
        s.masse = true;
        const controls::MasseStart m = controls::masse_start(geo, c.mbx, c.mby);
        const int rx = geo.rr, ry = static_cast<int>(geo.rry);
        do {
            s.scx = static_cast<i16>(c.mbx + r.in(-rx, rx));
            s.scy = static_cast<i16>(c.mby + r.in(-ry, ry));
        } while (!controls::inner_on_ball(geo, c.mbx, c.mby, s.scx, s.scy));
        const int bx = 5 * geo.rr, by = 5 * ry;  // half the box, in steps of two
        do {
            // Doubling the draw keeps the outer marker an even distance from its starting place,
            // as it moves two pixels a key.
            s.lcx = static_cast<i16>(m.ox + 2 * r.in(-bx, bx));
            s.lcy = static_cast<i16>(m.oy + 2 * r.in(-by, by));
        } while (!controls::outer_x_within(geo, c.mbx, s.lcx) ||
                 !controls::outer_y_within(geo, c.mby, s.lcy));
        return s;
    }
    // Golden-ratio steps round the edge, from a place the seed chooses.
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    const std::uint64_t turn = seed * 0x2545F4914F6CDD1Dull + k * kGolden;
    // The top 32 bits of turn are read as a fraction of the whole round and scaled to an index
    // below aims.size(): 0x80000000 with 2000 aims gives 1000. Overflow in turn just wraps, which
    // is whole rounds dropped.
    const Setting& a = aims[static_cast<std::size_t>((turn >> 32) * aims.size() >> 32)];
    s.ax = a.ax;
    s.ay = a.ay;
    const int mx = controls::spin_centre_x(geo), my = controls::spin_centre_y(geo);
    const int wide = (geo.spxf - geo.spx) / 2, high = (geo.spyf - geo.spy) / 2;
    do {
        s.sx = static_cast<i16>(mx + r.in(-wide, wide));
        s.sy = static_cast<i16>(my + r.in(-high, high));
    } while (!controls::spin_inside(geo, s.sx, s.sy));
    return s;
}

std::vector<Setting> neighbours(const ControlSnapshot& c, const Setting& set) {
    std::vector<Setting> out;
    auto add = [&](Setting s) {
        if (reachable(c, s)) out.push_back(s);
    };
    auto moved = [&](i16 Setting::*x, i16 Setting::*y, int step) {
        for (const auto& [dx, dy] : {std::pair{-step, 0}, {step, 0}, {0, -step}, {0, step}}) {
            Setting s = set;
            s.*x = static_cast<i16>(s.*x + dx);
            s.*y = static_cast<i16>(s.*y + dy);
            add(s);
        }
    };
    if (set.masse) {
        moved(&Setting::scx, &Setting::scy, 1);
        moved(&Setting::lcx, &Setting::lcy, 2);
    } else {
        moved(&Setting::ax, &Setting::ay, 1);
        moved(&Setting::sx, &Setting::sy, 1);
    }
    for (const int d : {-10, 10}) {
        Setting s = set;
        s.px = static_cast<i16>(s.px + d);
        add(s);
    }
    return out;
}

}  // namespace computer
