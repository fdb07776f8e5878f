// The computer player's figures: how often its chosen shot scores on seeded random
// layouts, how long it thinks, and whole matches between two levels.
//
//   computer_bench layouts PROGRAM [--layouts N] [--level L] [--finish] [--threads T] [--seed S]
//                          [--hand H]
//   computer_bench matches PROGRAM --levels A B [--matches N] [--jobs J] [--seed S] [--hand H]
//   computer_bench ladder PROGRAM [--levels FROM TO] [--matches N] [--jobs J] [--seed S]
//                         [--hand-of L H]... [--results FILE] [--reuse FILE]...
//   computer_bench hints vuzuvivi [--layouts N] [--threads T] [--seed S]
//
// Layouts: both handicaps 500, the balls' centres at least two radii apart and at least
// one radius inside the cushion lines, player 1 to shoot (in his finish phase with
// --finish). Each shot is searched, typed as chosen (with the level's slip) and played
// to rest with the program's own physics and rules. The share of chosen points that
// score so is the level's own success.
//
// Hints: awkward practice layouts, every ball within a radius of a cushion or frozen
// to another (its centre a unit beyond two radii from the other's); for F2 and
// Shift+F2, whether the hint's shot scores at the first press, and within three presses
// at the same position (each the next seed and a larger budget).
//
// Matches: from the opening, handicap 500 each, the levels taking turns at who breaks;
// a match that has no winner after 3000 shots counts as a draw. Counted as carom
// players count: an inning is a turn at the table, ending when the turn passes; the run
// that ends a match is its winner's last inning; the general average is points over
// innings, with its 95 % interval over the matches; beside it, the average over the
// innings that ended with the turn passing.
//
// --hand H plays with the hand of direction spread H (computer/level.cpp's hand(H))
// instead of the level's own: the calibration's knob. In the ladder, --hand-of L H
// gives level L alone that hand (repeat it for other levels), the others their own.
// --results FILE adds a line to FILE for each match as it ends (the pairing, the match's
// number and seed, both levels' every parameter, and its figures); --reuse FILE takes
// the matches found there instead of playing them again, where every one of those is
// the same. A round so goes on from a shorter one, and can be watched as it runs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "computer/hint.h"
#include "computer/rng.h"
#include "computer/search.h"
#include "computer/simulate.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Game {
    const core::Program* prog;
    const core::Rules* rules;
};

Game game_of(const std::string& name) {
    static const qorin3::Rules q;
    static const dorva::Rules d;
    static const vuzuvivi::Rules v;
    if (name == "vuzuvivi") return {&vuzuvivi::program(), &v};
    if (name == "qorin3") return {&qorin3::program(), &q};
    if (name == "dorva") return {&dorva::program(), &d};
    std::fprintf(stderr, "computer_bench: no program '%s' (qorin3 or dorva)\n", name.c_str());
    std::exit(2);
}

// A VGA table with both handicaps at 500, a new match, the controls as at start-up.
core::State fresh(const Game& g) {
    core::State st;
    core::compute_geometry(st.geo, 640, 480, 10000, 10000);
    st.b.n = g.prog->nballs;
    st.m.num = {500, 500};
    g.rules->match_start(st.m);
    st.s.px = 150;
    st.s.fx = 12000;
    st.s.sx = controls::spin_centre_x(st.geo);
    st.s.sy = controls::spin_centre_y(st.geo);
    return st;
}

void place(core::Balls& b, int i, core::i32 x, core::i32 y) {
    b.bx[i] = b.obx[i] = x;
    b.by[i] = b.oby[i] = y;
}

void random_layout(core::Balls& b, computer::Rng& r) {
    const core::i32 lim_x = core::kHalfX - core::kRadius, lim_y = core::kHalfY - core::kRadius;
    for (int i = 0; i < b.n; ++i) {
        for (;;) {
            const core::i32 x = r.in(-lim_x, lim_x), y = r.in(-lim_y, lim_y);
            bool apart = true;
            for (int j = 0; j < i; ++j) {
                const double dx = x - b.bx[j], dy = y - b.by[j];
                apart = apart && dx * dx + dy * dy >= 4.0 * core::kRadius * core::kRadius;
            }
            if (!apart) continue;
            place(b, i, x, y);
            break;
        }
    }
}

// The processor time of the process so far: on one thread, the time a decision takes
// on one core however busy the machine is.
double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A level, with the hand of --hand when one is given.
int force_ratio = 40, spin_ratio = 16;
computer::Level level_of(int n, int hand) {
    computer::Level lv = computer::level(n);
    if (hand > 0) lv.hand = {hand, std::max(1, hand / force_ratio), std::max(1, hand / spin_ratio)};
    return lv;
}

// The ladder's hands given by --hand-of, 0 for the level's own.
std::array<int, computer::kLevels + 1> hand_of{};

int layouts(const Game& g, int n, int lv, bool finish, int threads, std::uint64_t seed, int hand) {
    computer::Pool pool(threads);
    const computer::Level level = level_of(lv, hand);
    int chosen = 0, chosen_scored = 0, lost = 0;
    computer::Rng r(seed);
    int points = 0, found = 0;
    std::vector<double> secs, cpu;  // thinking: on the clock, and the process's own time
    std::int64_t steps = 0;
    long long shots = 0;
    for (int k = 0; k < n; ++k) {
        core::State st = fresh(g);
        random_layout(st.b, r);
        if (finish) {
            st.m.score[0] = 0;
            st.m.finish[0] = 1;
        }
        const computer::Position pos =
            computer::position_of(*g.prog, *g.rules, st, computer::Goal::match);
        const Clock::time_point t0 = Clock::now();
        const double c0 = process_seconds();
        const computer::Choice c = computer::search(pos, level, seed + k, pool);
        secs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu.push_back(process_seconds() - c0);
        steps += c.ball_steps;
        shots += c.shots;
        found += c.point;
        const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
        const bool scored = o.value >= (finish ? computer::kWin : computer::kKeep);
        points += scored;
        chosen += c.point;
        lost += o.value == computer::kPenalty;
        chosen_scored += c.point && scored;
        // The layouts where the search found no point, and the long searches.
        if ((!c.point && level.hand.perfect()) || secs.back() > 1)
            std::printf("  layout %d: %s, %.3f s, %.1f million ball-steps, %d shots\n", k,
                        c.point ? "a point found" : "no point found", secs.back(),
                        static_cast<double>(c.ball_steps) / 1e6, c.shots);
    }
    std::printf(
        "%s level %d%s %s: %d layouts, points %d (%.1f %%), point found %d; chosen points that "
        "scored with its own slip %d of %d (%.1f %%); misses and fouls %d; thinking median %.3f s, "
        "max %.3f s on %d thread(s) (its processor time: median %.3f s, max %.3f s); %.1f million "
        "ball-steps, %lld shots a decision, %.0f million "
        "ball-steps a second\n",
        g.prog->name, lv, hand > 0 ? (" hand " + std::to_string(hand)).c_str() : "",
        finish ? "finish phase" : "normal phase", n, points, 100.0 * points / n, found,
        chosen_scored, chosen, 100.0 * chosen_scored / std::max(1, chosen), lost, median(secs),
        *std::max_element(secs.begin(), secs.end()), pool.threads(), median(cpu),
        *std::max_element(cpu.begin(), cpu.end()), static_cast<double>(steps) / n / 1e6, shots / n,
        static_cast<double>(steps) / 1e6 / std::accumulate(secs.begin(), secs.end(), 0.0));
    return 0;
}

// A layout where every ball is within a radius of a cushion or frozen to another.
void awkward_layout(core::Balls& b, computer::Rng& r) {
    const core::i32 cx = core::kCushionX, cy = core::kCushionY, rad = core::kRadius;
    for (int i = 0; i < b.n; ++i) {
        for (;;) {
            core::i32 x = 0, y = 0;
            if (i == 0 || r.in(0, 1) == 0) {
                // Its edge within a radius of a cushion: the centre within a radius of
                // where it touches.
                const core::i32 off = r.in(0, rad);
                switch (r.in(0, 3)) {
                    case 0:
                        x = -cx + off, y = r.in(-cy, cy);
                        break;
                    case 1:
                        x = cx - off, y = r.in(-cy, cy);
                        break;
                    case 2:
                        x = r.in(-cx, cx), y = -cy + off;
                        break;
                    default:
                        x = r.in(-cx, cx), y = cy - off;
                        break;
                }
            } else {
                // Frozen to one of the balls placed before.
                const int j = r.in(0, i - 1);
                const double a = 2 * 3.14159265358979 * r.in(0, 1 << 20) / (1 << 20);
                x = b.bx[j] + static_cast<core::i32>(std::ceil((2 * rad + 1) * std::cos(a)));
                y = b.by[j] + static_cast<core::i32>(std::ceil((2 * rad + 1) * std::sin(a)));
                if (x < -cx || x > cx || y < -cy || y > cy) continue;
            }
            bool apart = true;
            for (int k = 0; k < i; ++k) {
                const double dx = x - b.bx[k], dy = y - b.by[k];
                apart = apart && dx * dx + dy * dy >= 4.0 * rad * rad;
            }
            if (!apart) continue;
            place(b, i, x, y);
            break;
        }
    }
}

int hints(const Game& g, int n, int threads, std::uint64_t seed) {
    computer::Pool pool(threads);
    computer::Rng r(seed);
    // For F2 and Shift+F2: points at the first press, within two and within three.
    std::array<std::array<int, 3>, 2> found{};
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < n; ++k) {
        core::State st = fresh(g);
        awkward_layout(st.b, r);
        for (int cushions = 0; cushions < 2; ++cushions) {
            const computer::Position pos = computer::position_of(
                *g.prog, *g.rules, st,
                cushions ? computer::Goal::cushion_point : computer::Goal::point);
            const std::uint64_t first = computer::mix(seed, static_cast<std::uint64_t>(k));
            for (int again = 0; again < 3; ++again) {
                const computer::Choice c = computer::search(
                    pos, computer::hint_level(again), computer::hint_seed(first, again), pool);
                const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
                if (o.value < computer::kKeep) continue;
                for (int p = again; p < 3; ++p) ++found[static_cast<std::size_t>(cushions)][p];
                break;
            }
        }
    }
    for (int cushions = 0; cushions < 2; ++cushions) {
        const std::array<int, 3>& f = found[static_cast<std::size_t>(cushions)];
        std::printf(
            "%s hint %s on %d awkward layouts: a point at the first press %d (%.1f %%), within "
            "two %d (%.1f %%), within three %d (%.1f %%)\n",
            g.prog->name, cushions ? "Shift+F2" : "F2", n, f[0], 100.0 * f[0] / n, f[1],
            100.0 * f[1] / n, f[2], 100.0 * f[2] / n);
    }
    std::printf("%.0f s on %d thread(s)\n",
                std::chrono::duration<double>(Clock::now() - t0).count(), pool.threads());
    return 0;
}

struct MatchResult {
    int winner = -1;  // the level's side, 0 for A, 1 for B; -1 for a draw
    std::array<int, 2> points{}, innings{};
    std::array<int, 2> passed_points{}, passed{};  // in the innings where the turn passed
    int shots = 0;
};

MatchResult match(const Game& g, std::array<computer::Level, 2> lv, bool b_breaks,
                  std::uint64_t seed) {
    computer::Pool pool(1);
    core::State st = fresh(g);
    for (int i = 0; i < g.prog->nballs; ++i)
        place(st.b, i, g.prog->opening[static_cast<std::size_t>(i)][0],
              g.prog->opening[static_cast<std::size_t>(i)][1]);
    computer::Position pos = computer::position_of(*g.prog, *g.rules, st, computer::Goal::match);
    // Player 1 breaks: he is side A, or side B when `b_breaks`.
    const auto side = [&](int player) { return b_breaks ? 1 - player : player; };
    MatchResult res;
    int last = -1, run = 0;  // the player at the table, and his points in this inning
    for (int n = 0; n < 3000; ++n) {
        const int p = pos.st.m.order;
        if (p != last) {
            if (last >= 0) {
                res.passed_points[static_cast<std::size_t>(side(last))] += run;
                ++res.passed[static_cast<std::size_t>(side(last))];
            }
            ++res.innings[static_cast<std::size_t>(side(p))];
            run = 0;
        }
        last = p;
        const computer::Choice c = computer::search(pos, lv[static_cast<std::size_t>(side(p))],
                                                    computer::mix(seed, n), pool);
        const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
        ++res.shots;
        if (o.point) {
            ++res.points[static_cast<std::size_t>(side(p))];
            ++run;
        }
        if (o.value == computer::kWin) {
            res.winner = side(p);
            return res;
        }
        pos = o.after;
    }
    return res;
}

// The general average of one side over the matches, with its 95 % interval: the
// matches are the samples of a ratio (points over innings), its variance by the delta
// method.
struct Average {
    double mean = 0, half = 0;
};
Average average(const std::vector<std::pair<int, int>>& pi) {
    double points = 0, innings = 0;
    for (const auto& [p, i] : pi) {
        points += p;
        innings += i;
    }
    Average a;
    const double n = static_cast<double>(pi.size());
    if (innings <= 0 || n < 2) return a;
    a.mean = points / innings;
    double ss = 0;
    for (const auto& [p, i] : pi) ss += (p - a.mean * i) * (p - a.mean * i);
    const double mean_innings = innings / n;
    a.half = 1.96 * std::sqrt(ss / (n - 1) / n) / mean_innings;
    return a;
}

int matches(const Game& g, int a, int b, int n, int jobs, std::uint64_t seed, int hand) {
    const std::array<computer::Level, 2> lv = {level_of(a, hand), level_of(b, hand)};
    std::vector<MatchResult> res(static_cast<std::size_t>(n));
    std::atomic<int> next{0};
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> ts;
    for (int j = 0; j < jobs; ++j)
        ts.emplace_back([&] {
            for (int m; (m = next++) < n;)
                res[static_cast<std::size_t>(m)] = match(g, lv, m % 2 == 1, computer::mix(seed, m));
        });
    for (std::thread& t : ts) t.join();
    std::array<int, 2> wins{};
    std::array<std::vector<std::pair<int, int>>, 2> all, passed;  // (points, innings)
    int draws = 0;
    long shots = 0;
    for (const MatchResult& r : res) {
        if (r.winner < 0)
            ++draws;
        else
            ++wins[static_cast<std::size_t>(r.winner)];
        // Against itself both sides are the level's samples.
        for (std::size_t s = 0; s < 2; ++s) {
            const std::size_t to = a == b ? 0 : s;
            all[to].emplace_back(r.points[s], r.innings[s]);
            passed[to].emplace_back(r.passed_points[s], r.passed[s]);
        }
        shots += r.shots;
    }
    const auto text = [&](std::size_t s) {
        const Average x = average(all[s]), y = average(passed[s]);
        char buf[160];
        std::snprintf(buf, sizeof buf, "%.3f ± %.3f (innings that passed: %.3f)", x.mean, x.half,
                      y.mean);
        return std::string(buf);
    };
    std::string hand_text = hand > 0 ? " (hand " + std::to_string(hand) + ")" : "";
    if (a == b)
        std::printf(
            "%s level %d%s against itself: %d matches; general average %s; %.0f shots a match; "
            "%d drawn; %.0f s\n",
            g.prog->name, a, hand_text.c_str(), n, text(0).c_str(), static_cast<double>(shots) / n,
            draws, std::chrono::duration<double>(Clock::now() - t0).count());
    else
        std::printf(
            "%s level %d against level %d%s: %d matches, won %d (%.1f %%) : %d, %d drawn; general "
            "average %s : %s; %.0f shots a match; %.0f s\n",
            g.prog->name, a, b, hand_text.c_str(), n, wins[0], 100.0 * wins[0] / n, wins[1], draws,
            text(0).c_str(), text(1).c_str(), static_cast<double>(shots) / n,
            std::chrono::duration<double>(Clock::now() - t0).count());
    return 0;
}

// A match of the ladder as a line of a results file: what makes it the same match, then
// its figures.
std::string level_text(const computer::Level& lv) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%d,%lld,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", lv.number,
                  static_cast<long long>(lv.budget), lv.sweep, lv.enough, lv.robust, lv.tries,
                  lv.position, lv.safe, lv.probe, lv.masse_per_mille, lv.hand.aim, lv.hand.force16,
                  lv.hand.spin16, lv.any_point ? 1 : 0);
    return buf;
}

std::string match_key(const Game& g, const computer::Level& upper, const computer::Level& lower,
                      int m, std::uint64_t seed) {
    return std::string(g.prog->name) + " " + std::to_string(m) + " " + std::to_string(seed) + " " +
           level_text(upper) + " " + level_text(lower);
}

std::string result_text(const MatchResult& r) {
    std::ostringstream o;
    o << r.winner << ' ' << r.shots;
    for (std::size_t s = 0; s < 2; ++s)
        o << ' ' << r.points[s] << ' ' << r.innings[s] << ' ' << r.passed_points[s] << ' '
          << r.passed[s];
    return o.str();
}

// The matches of results files, by their keys; a line that is not one is passed over.
std::map<std::string, MatchResult> read_results(const std::vector<std::string>& files) {
    std::map<std::string, MatchResult> out;
    for (const std::string& f : files) {
        std::ifstream in(f);
        if (!in) {
            std::fprintf(stderr, "computer_bench: cannot read %s\n", f.c_str());
            std::exit(2);
        }
        for (std::string line; std::getline(in, line);) {
            const std::size_t bar = line.find(" | ");
            if (bar == std::string::npos) continue;
            std::istringstream is(line.substr(bar + 3));
            MatchResult r;
            is >> r.winner >> r.shots;
            for (std::size_t s = 0; s < 2; ++s)
                is >> r.points[s] >> r.innings[s] >> r.passed_points[s] >> r.passed[s];
            if (is) out[line.substr(0, bar)] = r;
        }
    }
    return out;
}

std::string results_out;
std::vector<std::string> reuse_in;

// The ladder: each level from `from` + 1 to `to` against the one below, n matches of
// each pairing, every match a job of its own on `jobs` threads. Each pairing's wins,
// then each level's general average over all its matches (against the level below it
// and the one above, unless that is the perfect player: against him a level has only
// the innings of its own breaks).
int ladder(const Game& g, int from, int to, int n, int jobs, std::uint64_t seed) {
    struct Job {
        int upper, m;
    };
    std::vector<Job> list;
    for (int m = 0; m < n; ++m)
        for (int u = from + 1; u <= to; ++u) list.push_back({u, m});
    std::vector<MatchResult> res(list.size());
    const std::map<std::string, MatchResult> earlier = read_results(reuse_in);
    std::FILE* out = nullptr;
    if (!results_out.empty() && !(out = std::fopen(results_out.c_str(), "a"))) {
        std::fprintf(stderr, "computer_bench: cannot write %s\n", results_out.c_str());
        return 2;
    }
    std::mutex out_lock;
    std::atomic<std::size_t> next{0};
    std::atomic<int> reused{0};
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> ts;
    for (int j = 0; j < jobs; ++j)
        ts.emplace_back([&] {
            for (std::size_t k; (k = next++) < list.size();) {
                const Job& jb = list[k];
                const std::array<computer::Level, 2> lv = {
                    level_of(jb.upper, hand_of[static_cast<std::size_t>(jb.upper)]),
                    level_of(jb.upper - 1, hand_of[static_cast<std::size_t>(jb.upper - 1)])};
                const std::uint64_t s =
                    computer::mix(computer::mix(seed, static_cast<std::uint64_t>(jb.upper)),
                                  static_cast<std::uint64_t>(jb.m));
                const std::string key = match_key(g, lv[0], lv[1], jb.m, s);
                if (const auto it = earlier.find(key); it != earlier.end()) {
                    res[k] = it->second;
                    ++reused;
                    continue;
                }
                res[k] = match(g, lv, jb.m % 2 == 1, s);
                if (out) {
                    const std::lock_guard<std::mutex> hold(out_lock);
                    std::fprintf(out, "%s | %s\n", key.c_str(), result_text(res[k]).c_str());
                    std::fflush(out);
                }
            }
        });
    for (std::thread& t : ts) t.join();
    if (out) std::fclose(out);
    if (reused > 0)
        std::printf("%s ladder: %d matches taken from the results given\n", g.prog->name,
                    reused.load());
    std::vector<std::vector<std::pair<int, int>>> all(static_cast<std::size_t>(to + 1)),
        passed(static_cast<std::size_t>(to + 1));
    std::vector<std::array<int, 3>> wins(static_cast<std::size_t>(to + 1));  // upper, lower, drawn
    std::vector<long> shots(static_cast<std::size_t>(to + 1));
    for (std::size_t k = 0; k < list.size(); ++k) {
        const MatchResult& r = res[k];
        const int u = list[k].upper;
        ++wins[static_cast<std::size_t>(u)][r.winner < 0 ? 2 : static_cast<std::size_t>(r.winner)];
        shots[static_cast<std::size_t>(u)] += r.shots;
        for (std::size_t s = 0; s < 2; ++s) {
            // Against the perfect player a level has only the innings of its breaks.
            if (s == 1 && computer::level(u).hand.perfect()) continue;
            const auto lv = static_cast<std::size_t>(u - static_cast<int>(s));
            all[lv].emplace_back(r.points[s], r.innings[s]);
            passed[lv].emplace_back(r.passed_points[s], r.passed[s]);
        }
    }
    for (int u = from + 1; u <= to; ++u) {
        const auto& w = wins[static_cast<std::size_t>(u)];
        std::printf(
            "%s level %d against level %d: %d matches, won %d (%.1f %%) : %d, %d drawn; "
            "%.0f shots a match\n",
            g.prog->name, u, u - 1, n, w[0], 100.0 * w[0] / n, w[1], w[2],
            static_cast<double>(shots[static_cast<std::size_t>(u)]) / n);
    }
    for (int lv = from; lv <= to; ++lv) {
        const Average x = average(all[static_cast<std::size_t>(lv)]),
                      y = average(passed[static_cast<std::size_t>(lv)]);
        std::printf(
            "%s level %d: general average %.3f ± %.3f over %zu matches (innings that "
            "passed: %.3f)\n",
            g.prog->name, lv, x.mean, x.half, all[static_cast<std::size_t>(lv)].size(), y.mean);
    }
    std::printf("%s ladder: %.0f s on %d threads\n", g.prog->name,
                std::chrono::duration<double>(Clock::now() - t0).count(), jobs);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: computer_bench layouts PROGRAM [--layouts N] [--level L] [--finish] "
                 "[--threads T] [--seed S] [--hand H]\n"
                 "       computer_bench matches PROGRAM --levels A B [--matches N] [--jobs J] "
                 "[--seed S] [--hand H]\n"
                 "       computer_bench ladder PROGRAM [--levels FROM TO] [--matches N] [--jobs J] "
                 "[--seed S] [--hand-of L H]... [--results FILE] [--reuse FILE]...\n"
                 "       computer_bench hints vuzuvivi [--layouts N] [--threads T] [--seed S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    const Game g = game_of(argv[2]);
    int n = mode == "matches" || mode == "ladder" ? 200 : 1000, lv = computer::kLevels, threads = 1,
        jobs = 8, a = 0, b = 0, hand = 0;
    bool finish = false;
    std::uint64_t seed = 1;
    for (int i = 3; i < argc; ++i) {
        const std::string o = argv[i];
        const auto num = [&] { return i + 1 < argc ? std::strtoll(argv[++i], nullptr, 10) : 0; };
        if (o == "--layouts" || o == "--matches")
            n = static_cast<int>(num());
        else if (o == "--level")
            lv = static_cast<int>(num());
        else if (o == "--finish")
            finish = true;
        else if (o == "--threads")
            threads = static_cast<int>(num());
        else if (o == "--jobs")
            jobs = static_cast<int>(num());
        else if (o == "--hand")
            hand = static_cast<int>(num());
        else if (o == "--hand-of") {
            const auto l = num();
            const auto h = num();
            if (l < 1 || l >= computer::kLevels || h < 1) return usage();
            hand_of[static_cast<std::size_t>(l)] = static_cast<int>(h);
        } else if (o == "--results" && i + 1 < argc)
            results_out = argv[++i];
        else if (o == "--reuse" && i + 1 < argc)
            reuse_in.emplace_back(argv[++i]);
        else if (o == "--ratios") {
            force_ratio = static_cast<int>(num());
            spin_ratio = static_cast<int>(num());
        } else if (o == "--seed")
            seed = static_cast<std::uint64_t>(num());
        else if (o == "--levels") {
            a = static_cast<int>(num());
            b = static_cast<int>(num());
        } else
            return usage();
    }
    if (n < 1) return usage();
    if (mode == "layouts") return layouts(g, n, lv, finish, threads, seed, hand);
    if (mode == "hints") return hints(g, n, threads, seed);
    if (mode == "ladder") {
        if (a == 0 && b == 0) {
            a = 1;
            b = computer::kLevels;
        }
        if (a < 1 || b > computer::kLevels || a >= b) return usage();
        return ladder(g, a, b, n, jobs, seed);
    }
    if (mode == "matches" && a >= 1 && a <= computer::kLevels && b >= 1 && b <= computer::kLevels)
        return matches(g, a, b, n, jobs, seed, hand);
    return usage();
}
