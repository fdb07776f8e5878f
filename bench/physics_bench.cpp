// The physics alone, through its one door and reporting to no one: ball-steps per
// second and whole shots per second, over a fixed set of shots from every part of the
// table.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/mapping.h"
#include "physics/physics.h"

namespace {

// One prepared shot, kept outside the State so that set can write the same start into it again on
// a later round.
struct Start {
    core::Balls b;
    core::ShotSettings s;
    core::Match m;
};

struct Bench {
    Bench() {
        g.b.n = prog.nballs;
        core::compute_geometry(g.geo, 640, 480, 10000, 10000);
        // The fixed seed draws the same 256 shots in every run with one standard library; another
        // library may map the same generator to different integers.
        std::mt19937 r(7);
        auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
        for (int n = 0; n < 256; ++n) {
            Start st;
            st.b.n = 4;
            for (int i = 0; i < 4; ++i) {
                // Rejection sampling: the ball is drawn again until its centre lies at least a
                // diameter from each ball placed before it, so no shot starts with balls
                // overlapping. Ball 0 has nothing to avoid and keeps its first draw.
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
            // Gives 800 to 25600 in steps of 800: a draw of 0 makes 10 * 80, a draw of 31 makes
            // 320 * 80.
            st.s.fx = (10 * in(0, 31) + 10) * 80;
            st.s.sp = in(-30, 30);
            st.s.ro = in(-30, 30);
            st.m.num = {static_cast<core::i16>(in(30, 500)), static_cast<core::i16>(in(30, 500))};
            starts.push_back(st);
        }
    }
    // Shot n's balls and settings.
    void set(std::size_t n) {
        // The modulo goes round the prepared shots again when the library asks for more iterations
        // than there are shots.
        const Start& st = starts[n % starts.size()];
        g.b = st.b;
        g.s = st.s;
        g.m = st.m;
    }

    core::Program prog;
    core::State g;
    std::vector<Start> starts;
};

// A whole shot an iteration, counted in ball-steps.
void BallSteps(benchmark::State& state) {
    Bench bench;
    std::size_t shot = 0;
    long long ball_steps = 0;
    for (auto _ : state) {
        bench.set(shot++);
        // A shot of 500 steps with four balls counts as 2000.
        ball_steps +=
            static_cast<long long>(physics::shoot(bench.g, bench.prog).steps) * bench.g.b.n;
    }
    state.SetItemsProcessed(ball_steps);
    // kIsRate makes the library divide this total by the measured time.
    state.counters["ball_steps_per_s"] =
        benchmark::Counter(static_cast<double>(ball_steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BallSteps);

void WholeShots(benchmark::State& state) {
    Bench bench;
    std::size_t shot = 0;
    long long steps = 0;
    for (auto _ : state) {
        bench.set(shot++);
        steps += physics::shoot(bench.g, bench.prog).steps;
    }
    state.SetItemsProcessed(static_cast<long long>(shot));
    // A plain mean with no time in it, so a change in speed can be told from a change in steps per
    // shot.
    state.counters["steps_per_shot"] = static_cast<double>(steps) / static_cast<double>(shot);
}
BENCHMARK(WholeShots);

}  // namespace

BENCHMARK_MAIN();
