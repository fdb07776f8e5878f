// Many random shots, reproducible from their seed: every force, aim, spin and
// massé, with the balls anywhere on the table, touching each other and the
// cushions. Every shot must come to rest, and no ball may ever end a step outside
// the playing area. Run under the sanitizers, this also finds any undefined
// arithmetic. BILLIARD_SOAK_SHOTS sets the number of shots (default 3000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "tests/support/physics_table.h"

using physics_test::Table;

namespace {

constexpr int kStepCap = 20000;

struct Rng {
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(int percent) { return in(1, 100) <= percent; }
};

// A place for every ball: anywhere on the cloth, against a cushion, or against a
// ball already placed; never overlapping. With `by_hand`, as the practice table's
// ball setting allows: up to the cushion line itself, and on top of other balls.
void place_balls(Table& t, Rng& r, bool by_hand) {
    core::Balls& b = t.g.b;
    const int lx = by_hand ? core::kHalfX : 452800, ly = by_hand ? core::kHalfY : 192000;
    for (int i = 0; i < b.n; ++i) {
        for (int attempt = 0;; ++attempt) {
            core::i32 x = r.in(-lx, lx), y = r.in(-ly, ly);
            const int kind = r.in(0, 9);
            if (kind <= 1) {  // against a cushion
                if (r.chance(50))
                    x = r.chance(50) ? -452800 : 452800;
                else
                    y = r.chance(50) ? -192000 : 192000;
            } else if (kind <= 4 && i > 0) {  // touching an earlier ball
                const int j = r.in(0, i - 1);
                const double a = r.in(0, 359) * 3.14159265358979 / 180;
                x = b.bx[j] + static_cast<core::i32>(32000 * std::cos(a));
                y = b.by[j] + static_cast<core::i32>(32000 * std::sin(a));
                if (x < -lx || x > lx || y < -ly || y > ly) continue;
            }
            bool free = true;
            for (int j = 0; j < i; ++j) {
                const double ddx = x - b.bx[j], ddy = y - b.by[j];
                if (ddx * ddx + ddy * ddy < 31990.0 * 31990.0) free = false;
            }
            if (!free && !(by_hand && attempt > 20)) continue;
            t.place(i, x, y);
            break;
        }
    }
}

void set_shot(Table& t, Rng& r) {
    core::ShotSettings& s = t.g.s;
    const core::Geometry& geo = t.g.geo;
    const int o = core::cue_ball(t.prog, t.g.m);
    s.cx = static_cast<core::i16>(r.in(geo.recx, geo.recxf));
    s.cy = static_cast<core::i16>(r.in(geo.recy, geo.recyf));
    s.px = static_cast<core::i16>(10 * r.in(0, 31));
    s.fx = (s.px + 10) * 80;
    if (r.chance(10)) s.fx = r.in(0, 150);
    s.sp = r.in(-40, 40);
    s.ro = r.in(-40, 40);
    s.macci = r.chance(30) ? 1 : 0;
    const int bsx = core::screen_x(geo, t.g.b.bx[o]), bsy = core::screen_y(geo, t.g.b.by[o]);
    s.scx = static_cast<core::i16>(bsx + r.in(-10, 10));
    s.scy = static_cast<core::i16>(bsy + r.in(-10, 10));
    s.lcx = static_cast<core::i16>(bsx + r.in(-100, 100));
    s.lcy = static_cast<core::i16>(bsy + r.in(-100, 100));
    const core::i16 num = static_cast<core::i16>(r.in(30, 500));
    t.g.m.num = {num, static_cast<core::i16>(r.in(30, 500))};
}

std::string describe(const Table& t) {
    std::ostringstream o;
    const core::ShotSettings& s = t.g.s;
    o << "cue " << core::cue_ball(t.prog, t.g.m) << " cx " << s.cx << " cy " << s.cy << " fx "
      << s.fx << " sp " << s.sp << " ro " << s.ro << " macci " << s.macci << " sc " << s.scx << ","
      << s.scy << " lc " << s.lcx << "," << s.lcy << " num " << t.g.m.num[0] << "," << t.g.m.num[1];
    for (int i = 0; i < t.g.b.n; ++i) o << " [" << t.g.b.bx[i] << "," << t.g.b.by[i] << "]";
    return o.str();
}

// Records the first step that ends with a ball off the playing area, and stops the
// shot after step kStepCap.
struct Watch : physics::ShotObserver {
    int outside = 0;
    void step_done(const core::State& st, int step) override {
        const core::Balls& b = st.b;
        for (int i = 0; i < b.n && outside == 0; ++i)
            if (b.bx[i] < -core::kHalfX || b.bx[i] > core::kHalfX || b.by[i] < -core::kHalfY ||
                b.by[i] > core::kHalfY)
                outside = step;
    }
    bool stop(const core::State&, std::span<const core::ShotEvent>, int step) override {
        return step >= kStepCap;
    }
};

// The shot reported to no screen. Returns the steps run, or -1 when the cap was
// reached; `outside` gets the first step that ended with a ball off the playing area.
int run_shot(Table& t, int* outside) {
    Watch watch;
    const physics::ShotResult out = physics::shoot(t.g, t.prog, watch);
    *outside = watch.outside;
    return out.end == physics::ShotEnd::stopped ? -1 : out.steps;
}

int shots_wanted(int fallback) {
    const char* e = std::getenv("BILLIARD_SOAK_SHOTS");
    return e != nullptr ? std::atoi(e) : fallback;
}

// `shots` shots from seed `seed` on, on the tables given in turn.
void soak(std::vector<Table*> tables, unsigned seed, int shots, bool by_hand) {
    long long steps = 0;
    int failures = 0;
    for (int n = 0; n < shots && failures < 5; ++n) {
        Rng r(seed + static_cast<unsigned>(n));
        Table& t = *tables[static_cast<std::size_t>(n) % tables.size()];
        t.g.m.order = static_cast<core::i16>(r.in(0, 1));
        place_balls(t, r, by_hand);
        set_shot(t, r);
        const std::string before = describe(t);
        int outside = 0;
        const int ran = run_shot(t, &outside);
        if (ran < 0 || outside != 0) {
            ++failures;
            ADD_FAILURE() << "seed " << seed + static_cast<unsigned>(n) << ": "
                          << (ran < 0 ? "never ends" : "off the table") << " at step " << outside
                          << "; " << before;
        }
        steps += ran > 0 ? ran : kStepCap;
    }
    EXPECT_GE(steps, 30LL * shots);
}

TEST(SoakRandomShots, EveryShotEndsOnTheTable) {
    Table four(4, false), three(3, false), practice(4, true);
    soak({&four, &three, &practice}, 1000, shots_wanted(3000), false);
}

// The practice table's ball setting puts balls anywhere up to the cushion line,
// also on top of each other.
TEST(SoakRandomShots, BallsPlacedByHand) {
    Table practice(4, true);
    soak({&practice}, 500000, shots_wanted(3000) / 2, true);
}

}  // namespace
