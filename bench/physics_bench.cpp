// The physics alone, reporting to no one: ball-steps per second and whole shots per
// second, over a fixed set of shots from every part of the table.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/mapping.h"
#include "physics/physics.h"

namespace {

// The whole input of one shot. All three parts are copied into the state before a shot, so the
// previous one's resting balls and match don't carry over.
struct Start {
    core::Balls b;
    core::ShotSettings s;
    core::Match m;
};

// Builds 256 starts from a fixed seed, so runs on the same standard library play the same shots.
// roll has to stay below g and out: members are built in declaration order, and its initialiser
// takes both.
struct Bench {
    Bench() {
        g.b.n = prog.nballs;
        core::compute_geometry(g.geo, 640, 480, 10000, 10000);
        std::mt19937 r(7);
        auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
        for (int n = 0; n < 256; ++n) {
            Start st;
            st.b.n = 4;
            for (int i = 0; i < 4; ++i) {
                // Draws again until the centre is at least one diameter from the balls already
                // placed; touching is allowed. The double arithmetic keeps the squares from
                // overflowing int.
                for (;;) {
                    const int x = in(-core::kCushionX, core::kCushionX);
                    const int y = in(-core::kCushionY, core::kCushionY);
                    bool free = true;
                    for (int j = 0; j < i; ++j) {
                        const double ddx = x - st.b.bx[j], ddy = y - st.b.by[j];
                        free = free &&
                               ddx * ddx + ddy * ddy >= 1.0 * core::kDiameter * core::kDiameter;
                    }
                    if (!free) continue;
                    st.b.bx[i] = st.b.obx[i] = x;
                    st.b.by[i] = st.b.oby[i] = y;
                    break;
                }
            }
            st.s.cx = static_cast<core::i16>(in(24, 600));
            st.s.cy = static_cast<core::i16>(in(141, 420));
            // Multiples of 800, from 800 (draw 0) to 25600 (draw 31: 320 * 80).
            st.s.fx = (10 * in(0, 31) + 10) * 80;
            st.s.sp = in(-30, 30);
            st.s.ro = in(-30, 30);
            st.m.num = {static_cast<core::i16>(in(30, 500)), static_cast<core::i16>(in(30, 500))};
            starts.push_back(st);
        }
    }
    // Ready for shot n: its balls and settings, the shot start and the launch.
    void begin(std::size_t n) {
        const Start& st = starts[n % starts.size()];
        g.b = st.b;
        g.s = st.s;
        g.m = st.m;
        physics::shot_start(g.b);
        physics::launch(g, prog);
        // roll outlives the shot, so its counters go back to zero before the next one.
        roll.time = 0;
        roll.step = 0;
    }
    // One step of every ball; false once the shot has ended.
    bool step() { return physics::step(roll); }

    core::Program prog;
    core::State g;
    std::vector<Start> starts;
    physics::ShotResult out;
    physics::Roll roll{g, nullptr, out};  // reporting to no one
};

void BallSteps(benchmark::State& state) {
    Bench bench;
    std::size_t shot = 0;
    long long steps = 0;
    bench.begin(shot);
    for (auto _ : state) {
        // The step that reports the end is counted too, and preparing the next shot falls inside
        // the timed loop.
        if (!bench.step()) {
            bench.out.events.clear();
            bench.begin(++shot);
        }
        ++steps;
    }
    // An item is one ball for one step: 1000 steps with 4 balls make 4000 items.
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
        const Start& st = bench.starts[shot++ % bench.starts.size()];
        bench.g.b = st.b;
        bench.g.s = st.s;
        bench.g.m = st.m;
        steps += physics::shoot(bench.g, bench.prog).steps;
    }
    // Raised once in each pass, shot now equals the number of shots played.
    state.SetItemsProcessed(static_cast<long long>(shot));
    state.counters["steps_per_shot"] = static_cast<double>(steps) / static_cast<double>(shot);
}
BENCHMARK(WholeShots);

}  // namespace

BENCHMARK_MAIN();
