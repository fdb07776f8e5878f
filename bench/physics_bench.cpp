// The physics alone, without waits or drawing: ball-steps per second and whole
// shots per second, over a fixed set of shots from every part of the table.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/game.h"
#include "core/mapping.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace {

struct Start {
    core::Balls b;
    core::ShotSettings s;
    core::Match m;
};

struct Bench {
    Bench() : io(make_backend(), *plat::find_adapter("vga")), g(io, prog, rules) {
        core::compute_geometry(g.geo, 640, 480, 10000, 10000);
        std::mt19937 r(7);
        auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
        for (int n = 0; n < 256; ++n) {
            Start st;
            st.b.n = 4;
            for (int i = 0; i < 4; ++i) {
                for (;;) {
                    const int x = in(-452800, 452800), y = in(-192000, 192000);
                    bool free = true;
                    for (int j = 0; j < i; ++j) {
                        const double ddx = x - st.b.bx[j], ddy = y - st.b.by[j];
                        free = free && ddx * ddx + ddy * ddy >= 32000.0 * 32000.0;
                    }
                    if (!free) continue;
                    st.b.bx[i] = st.b.obx[i] = x;
                    st.b.by[i] = st.b.oby[i] = y;
                    break;
                }
            }
            st.s.cx = static_cast<core::i16>(in(24, 600));
            st.s.cy = static_cast<core::i16>(in(141, 420));
            st.s.fx = (10 * in(0, 31) + 10) * 80;
            st.s.sp = in(-30, 30);
            st.s.ro = in(-30, 30);
            st.m.num = {static_cast<core::i16>(in(30, 500)), static_cast<core::i16>(in(30, 500))};
            starts.push_back(st);
        }
    }
    static std::unique_ptr<plat::Backend> make_backend() {
        plat::BackendOptions o;
        o.name = "headless";
        return plat::open_backend(o);
    }
    void begin(std::size_t n) {
        const Start& st = starts[n % starts.size()];
        g.b = st.b;
        g.s = st.s;
        g.m = st.m;
        physics::shot_start(g);
        physics::launch(g);
        time = 0;
        steps = 0;
    }
    // One step of the loop for all balls; false once the shot has ended. The end
    // test is the shot's own: its 16-bit counter wraps, and a shot still moving when
    // the counter is back at 30 (step 65566) ends there.
    bool step() {
        core::Balls& b = g.b;
        b.flagmove = 0;
        time = core::wrap16(time + 1);
        ++steps;
        b.her = static_cast<core::i16>(1 - b.her);
        for (int i = 0; i < b.n; ++i) {
            if (physics::move_physics(g, i)) ++b.flagmove;
            physics::spin_decay(b, i);
        }
        if (steps == 65536 + 30) return false;
        return time < 30 || b.her == 1 || b.flagmove != 0;
    }

    plat::Platform io;
    core::Program prog;
    core::Rules rules;
    core::Game g;
    std::vector<Start> starts;
    core::i16 time = 0;
    int steps = 0;
};

void BallSteps(benchmark::State& state) {
    Bench bench;
    std::size_t shot = 0;
    long long steps = 0;
    bench.begin(shot);
    for (auto _ : state) {
        if (!bench.step()) bench.begin(++shot);
        ++steps;
    }
    state.SetItemsProcessed(steps * bench.g.b.n);
    state.counters["ball_steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps * bench.g.b.n), benchmark::Counter::kIsRate);
}
BENCHMARK(BallSteps);

void WholeShots(benchmark::State& state) {
    Bench bench;
    std::size_t shot = 0;
    long long steps = 0;
    for (auto _ : state) {
        bench.begin(shot++);
        do ++steps;
        while (bench.step());
    }
    state.SetItemsProcessed(static_cast<long long>(shot));
    state.counters["steps_per_shot"] = static_cast<double>(steps) / static_cast<double>(shot);
}
BENCHMARK(WholeShots);

}  // namespace

BENCHMARK_MAIN();
