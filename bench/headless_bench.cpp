// Whole headless runs of the practice table: one long key script of practice shots,
// played by the program with everything it draws, and the same shots through the
// physics alone; both times and their ratio.
//
// The script is made here (3000 shots, fixed seed) and written to a temporary file.
// A first run with a trace, not timed, gives every shot's balls and settings before
// the launch and its steps and resting places; the physics alone replays exactly
// those shots and is checked against them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "core/mapping.h"
#include "physics/physics.h"
#include "programs/vuzuvivi/vuzuvivi.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kShots = 3000;
constexpr unsigned kSeed = 13;

// A practice session: every shot aims with a few cursor moves (some with Shift), sets
// the force, sometimes the spin, and shoots.
std::string practice_script(int shots, unsigned seed) {
    std::mt19937 r(seed);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
    const char* moves[] = {"Left", "Right", "Up", "Down", "S-Left", "S-Up"};
    const char* arrows[] = {"Left", "Right", "Up", "Down"};
    std::string s;
    for (int n = 0; n < shots; ++n) {
        s += "d";
        for (int k = in(0, 6); k > 0; --k) s += std::string(" ") + moves[in(0, 5)];
        s += " f";
        if (const int k = in(0, 15))
            s += std::string(" ") + arrows[in(0, 1)] + "*" + std::to_string(k);
        if (in(0, 9) < 3)
            s += std::string(" s ") + arrows[in(0, 3)] + "*" + std::to_string(in(1, 5));
        s += " Tab\n";
    }
    return s + "Esc\n";
}

// The practice table run in this process, as its command line would run it.
int run_vuzuvivi(std::vector<std::string> args) {
    args.insert(args.begin(), "vuzuvivi");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    vuzuvivi::Rules rules;
    return app::run_program(static_cast<int>(args.size()), argv.data(), vuzuvivi::program(), rules);
}

// One shot as the run made it: the balls and settings before the launch, and the
// steps it took and where the balls came to rest.
struct Shot {
    std::vector<std::array<core::i32, 2>> start, rest;
    core::ShotSettings s;
    int steps = 0;
};

struct Session {
    fs::path dir, keys;
    std::vector<Shot> shots;
    long long steps = 0;

    Session() {
        std::string tmpl = (fs::temp_directory_path() / "headless_bench.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
        dir = tmpl;
        keys = dir / "practice.keys";
        std::ofstream(keys) << practice_script(kShots, kSeed);
        const fs::path trace = dir / "practice.jsonl";
        if (run_vuzuvivi({"--headless", "--keys", keys.string(), "--trace", trace.string()}) != 0)
            throw std::runtime_error("the traced run failed");
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line);
            if (e["ev"] == "shot") {
                Shot sh;
                for (const auto& b : e["balls"]) sh.start.push_back({b[0], b[1]});
                core::ShotSettings& s = sh.s;
                e["cx"].get_to(s.cx);
                e["cy"].get_to(s.cy);
                e["fx"].get_to(s.fx);
                e["sp"].get_to(s.sp);
                e["ro"].get_to(s.ro);
                e["macci"].get_to(s.macci);
                e["scx"].get_to(s.scx);
                e["scy"].get_to(s.scy);
                e["lcx"].get_to(s.lcx);
                e["lcy"].get_to(s.lcy);
                shots.push_back(sh);
            } else if (e["ev"] == "rest" && !shots.empty()) {
                shots.back().steps = e["steps"];
                for (const auto& b : e["b"]) shots.back().rest.push_back({b[0], b[1]});
                steps += shots.back().steps;
            }
        }
    }
    ~Session() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Session& practice_session() {
    static Session s;
    return s;
}

void WholeRunDrawn(benchmark::State& state) {
    Session& s = practice_session();
    for (auto _ : state)
        if (run_vuzuvivi({"--headless", "--keys", s.keys.string()}) != 0)
            state.SkipWithError("the run failed");
    state.counters["shots"] = static_cast<double>(s.shots.size());
    state.counters["steps"] = static_cast<double>(s.steps);
}

void PhysicsAlone(benchmark::State& state) {
    Session& s = practice_session();
    const core::Program& prog = vuzuvivi::program();
    core::State g;
    g.b.n = prog.nballs;
    core::compute_geometry(g.geo, 640, 480, 10000, 10000);
    for (auto _ : state) {
        for (const Shot& sh : s.shots) {
            for (int i = 0; i < g.b.n; ++i) {
                g.b.bx[i] = g.b.obx[i] = sh.start[i][0];
                g.b.by[i] = g.b.oby[i] = sh.start[i][1];
            }
            g.s = sh.s;
            const int steps = physics::shoot(g, prog).steps;
            // The same shot as the program's: its steps and its resting places.
            bool same = steps == sh.steps;
            for (int i = 0; i < g.b.n; ++i)
                same = same && g.b.bx[i] == sh.rest[i][0] && g.b.by[i] == sh.rest[i][1];
            if (!same) {
                state.SkipWithError("the physics alone did not make the program's shot");
                return;
            }
        }
    }
    state.counters["shots"] = static_cast<double>(s.shots.size());
    state.counters["steps"] = static_cast<double>(s.steps);
}

BENCHMARK(WholeRunDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsAlone)->Unit(benchmark::kMillisecond);

// The console report, and at its end the ratio of the two runs: the least processor
// time of each over its repetitions (on a shared machine the wall time also counts the
// waits for a core).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const double t = r.GetAdjustedCPUTime();
            auto [it, fresh] = best_.try_emplace(r.run_name.function_name, t);
            if (!fresh && t < it->second) it->second = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto drawn = best_.find("WholeRunDrawn"), alone = best_.find("PhysicsAlone");
        if (drawn == best_.end() || alone == best_.end() || alone->second <= 0) return;
        std::printf("whole run with drawing: %.1f ms, physics alone: %.1f ms, ratio %.2f\n",
                    drawn->second, alone->second, drawn->second / alone->second);
    }

  private:
    std::map<std::string, double> best_;
};

}  // namespace

// `headless_bench --write-script FILE` writes the practice script and ends, so that the
// same run can be made (and profiled) from the command line:
//   bin/vuzuvivi --headless --keys FILE
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-script") {
        std::ofstream out(argv[2]);
        out << practice_script(kShots, kSeed);
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    practice_session();  // the traced run and its shots, before anything is timed
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
