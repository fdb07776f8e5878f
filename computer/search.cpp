#include "computer/search.h"

#include <algorithm>
#include <array>

#include "computer/candidates.h"
#include "computer/rng.h"
#include "controls/limits.h"

namespace computer {

namespace {

constexpr int kBatch = 64;  // jobs run together; the stages look at whole batches

// The shares of the budget after which the sweep, then the robustness stage, stop.
constexpr int kSweepShare = 60, kRobustShare = 80;  // per cent
// Below this share of scoring neighbours (in per cent) a point is not likely, and a
// safe shot is weighed.
constexpr int kLikely = 35;

struct Job {
    const Position* from = nullptr;
    Setting set;
    Run run = Run::settle;
};

// A shot found worth keeping, with what is known of it.
struct Found {
    Setting set;
    int value = 0, gain = 0;
    std::uint64_t index = 0;           // its place in the sweep: the tie-break
    int k = 0, n = 0;                  // neighbours that score, of those tried
    int probe_hits = -1, probe_n = 0;  // shots that score from the position it leaves
    Position after;
    bool at_rest = false;
};

// Robustness in per cent; a shot none of whose neighbours was tried counts half.
int robust_pc(const Found& f) {
    return f.n > 0 ? 100 * f.k / f.n : 50;
}

// Points first, the surest, the best position, the biggest gain, the first found.
bool better_point(const Found& a, const Found& b) {
    if (a.value != b.value) return a.value > b.value;
    // The position left weighs as much as a fifth of the neighbours when the probe
    // finds points in every tenth shot.
    const auto score = [](const Found& f) {
        const int ease = f.probe_n > 0 ? 200 * f.probe_hits / f.probe_n : 0;
        return 100 * robust_pc(f) + std::min(ease * 10, 2000);
    };
    if (score(a) != score(b)) return score(a) > score(b);
    if (a.gain != b.gain) return a.gain > b.gain;
    return a.index < b.index;
}

}  // namespace

struct Search::State {
    State(const Position& p, const Level& l, std::uint64_t s, Pool& pl)
        : pos(p), lv(l), seed(s), pool(pl), aims(edge_aims(p.st.geo)) {}

    enum class Stage { sweep, robust, rest_points, probe_points, rest_safe, probe_safe, done };

    Position pos;
    Level lv;
    std::uint64_t seed;
    Pool& pool;
    std::vector<Setting> aims;

    Stage stage = Stage::sweep;
    std::int64_t used = 0;
    int shots = 0;
    std::uint64_t next_sample = 0;
    std::vector<Found> points, safe;
    Found fallback;  // the best of the rest, for when nothing better is found
    bool have_fallback = false;

    // The jobs of the current stage, and where the next batch starts.
    std::vector<Job> jobs;
    std::vector<int> owner;  // the Found each job belongs to
    std::size_t next_job = 0;
    std::vector<Outcome> results;

    Choice choice;
    bool decided = false;

    void run_batch(const std::vector<Job>& batch) {
        results.assign(batch.size(), Outcome{});
        pool.run(static_cast<int>(batch.size()),
                 [&](int i) { results[i] = simulate(*batch[i].from, batch[i].set, batch[i].run); });
        for (const Outcome& o : results) used += o.ball_steps;
        shots += static_cast<int>(batch.size());
    }

    bool over(int share_pc) const { return used * 100 >= lv.budget * share_pc; }

    // One batch of the current stage's job list; false when the list is done.
    bool next_batch() {
        if (next_job >= jobs.size()) return false;
        const std::size_t end = std::min(jobs.size(), next_job + kBatch);
        run_batch(std::vector<Job>(jobs.begin() + next_job, jobs.begin() + end));
        next_job = end;
        return true;
    }
    // The next batch of the stage's jobs while the budget's share lasts, each result
    // handed with the Found of `list` it belongs to; false when the stage is over.
    template <class Take>
    bool batch_into(std::vector<Found>& list, int share_pc, Take take) {
        if (over(share_pc) || !next_batch()) return false;
        const std::size_t base = next_job - results.size();
        for (std::size_t i = 0; i < results.size(); ++i)
            take(list[static_cast<std::size_t>(owner[base + i])], results[i]);
        return true;
    }
    void set_jobs(std::vector<Job> j, std::vector<int> o) {
        jobs = std::move(j);
        owner = std::move(o);
        next_job = 0;
    }

    void sweep_batch() {
        std::vector<Job> batch;
        const std::uint64_t first = next_sample;
        for (int i = 0; i < kBatch && next_sample < static_cast<std::uint64_t>(lv.sweep); ++i) {
            batch.push_back({&pos,
                             sample(pos.controls, aims, seed, next_sample, lv.masse_per_mille),
                             Run::settle});
            ++next_sample;
        }
        run_batch(batch);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Outcome& o = results[i];
            Found f;
            f.set = batch[i].set;
            f.value = o.value;
            f.gain = o.gain;
            f.index = first + i;
            if (o.value >= kKeep) {
                points.push_back(f);
            } else {
                if (o.value == kNeutral && static_cast<int>(safe.size()) < lv.safe)
                    safe.push_back(f);
                if (!have_fallback || o.value > fallback.value ||
                    (o.value == fallback.value && o.gain > fallback.gain)) {
                    fallback = f;
                    have_fallback = true;
                }
            }
        }
        const bool done = next_sample >= static_cast<std::uint64_t>(lv.sweep) ||
                          static_cast<int>(points.size()) >= lv.enough || over(kSweepShare);
        if (done) start_robust();
    }

    void start_robust() {
        stage = Stage::robust;
        std::sort(points.begin(), points.end(), better_point);
        if (static_cast<int>(points.size()) > std::max(lv.robust, 1))
            points.resize(static_cast<std::size_t>(std::max(lv.robust, 1)));
        std::vector<Job> j;
        std::vector<int> o;
        for (std::size_t p = 0; p < points.size(); ++p)
            for (const Setting& s : neighbours(pos.controls, points[p].set)) {
                j.push_back({&pos, s, Run::settle});
                o.push_back(static_cast<int>(p));
            }
        set_jobs(std::move(j), std::move(o));
    }

    void robust_batch() {
        if (batch_into(points, kRobustShare, [](Found& f, const Outcome& o) {
                ++f.n;
                if (o.value >= f.value) ++f.k;
            }))
            return;
        std::sort(points.begin(), points.end(), better_point);
        start_rest(points, lv.position, Stage::rest_points);
    }

    // Runs the first `count` of `list` to rest, to probe the positions they leave.
    void start_rest(std::vector<Found>& list, int count, Stage next) {
        stage = next;
        std::vector<Job> j;
        std::vector<int> o;
        for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
            j.push_back({&pos, list[static_cast<std::size_t>(i)].set, Run::rest});
            o.push_back(i);
        }
        set_jobs(std::move(j), std::move(o));
    }

    void rest_batch(std::vector<Found>& list, Stage next) {
        if (batch_into(list, 100, [](Found& f, const Outcome& o) {
                f.after = o.after;
                f.at_rest = o.at_rest;
            }))
            return;
        start_probe(list, next);
    }

    // A probe from each position left that is someone's turn.
    void start_probe(std::vector<Found>& list, Stage next) {
        stage = next;
        std::vector<Job> j;
        std::vector<int> o;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Found& f = list[i];
            if (!f.at_rest || f.value == kWin) continue;
            f.probe_hits = 0;
            const std::uint64_t probe_seed = mix(seed, 0x70726F6265ull + i);
            for (int k = 0; k < lv.probe; ++k) {
                j.push_back(
                    {&f.after, sample(f.after.controls, aims, probe_seed, k, 0), Run::settle});
                o.push_back(static_cast<int>(i));
            }
        }
        set_jobs(std::move(j), std::move(o));
    }

    void probe_batch(std::vector<Found>& list, Stage next) {
        if (batch_into(list, 100, [](Found& f, const Outcome& o) {
                ++f.probe_n;
                if (o.value >= kKeep) ++f.probe_hits;
            }))
            return;
        stage = next;
        if (next == Stage::rest_safe) {
            std::sort(points.begin(), points.end(), better_point);
            const bool likely = !points.empty() && robust_pc(points.front()) >= kLikely;
            if (likely || safe.empty() || lv.safe == 0)
                stage = Stage::done;
            else
                start_rest(safe, lv.safe, Stage::rest_safe);
        }
    }

    void decide() {
        Choice& c = choice;
        std::sort(points.begin(), points.end(), better_point);
        const Found* best = points.empty() ? nullptr : &points.front();
        // A safe shot: the one that leaves the opponent the fewest points.
        const Found* safest = nullptr;
        for (const Found& f : safe)
            if (f.probe_n > 0 &&
                (!safest || f.probe_hits * safest->probe_n < safest->probe_hits * f.probe_n))
                safest = &f;
        if (best && (robust_pc(*best) >= kLikely || !safest)) {
            c.intended = best->set;
            c.point = true;
            c.k = best->k;
            c.n = best->n;
        } else if (safest) {
            c.intended = safest->set;
            c.safe = true;
        } else if (have_fallback) {
            c.intended = fallback.set;
        } else {
            c.intended = sample(pos.controls, aims, seed, 0, 0);
        }
        c.played = slip(c.intended);
        c.ball_steps = used;
        c.shots = shots;
        decided = true;
    }

    // The lower levels' execution error: the aim, the gauge and the spin or massé
    // markers off by a few steps, each kept within its control's limits.
    Setting slip(const Setting& s) const {
        if (lv.aim_sd16 == 0 && lv.force_sd16 == 0 && lv.spin_sd16 == 0) return s;
        Rng r(mix(seed, 0x736C6970ull));
        const Controls& c = pos.controls;
        const core::Geometry& geo = c.geo;
        Setting out = s;
        out.px = static_cast<core::i16>(std::clamp(s.px + 10 * r.slip(lv.force_sd16), 0, 310));
        auto towards = [](core::i16 v, core::i16 centre) {
            return static_cast<core::i16>(v + (v < centre) - (v > centre));
        };
        if (s.masse) {
            out.scx = static_cast<core::i16>(s.scx + r.slip(lv.spin_sd16));
            out.scy = static_cast<core::i16>(s.scy + r.slip(lv.spin_sd16));
            while (!controls::inner_on_ball(geo, c.mbx, c.mby, out.scx, out.scy)) {
                out.scx = towards(out.scx, c.mbx);
                out.scy = towards(out.scy, c.mby);
            }
            out.lcx = static_cast<core::i16>(s.lcx + 2 * r.slip(lv.spin_sd16));
            out.lcy = static_cast<core::i16>(s.lcy + 2 * r.slip(lv.spin_sd16));
            if (!controls::outer_x_within(geo, c.mbx, out.lcx)) out.lcx = s.lcx;
            if (!controls::outer_y_within(geo, c.mby, out.lcy)) out.lcy = s.lcy;
            return out;
        }
        out.ax = static_cast<core::i16>(
            std::clamp<int>(s.ax + r.slip(lv.aim_sd16), geo.recx, geo.recxf));
        out.ay = static_cast<core::i16>(
            std::clamp<int>(s.ay + r.slip(lv.aim_sd16), geo.recy, geo.recyf));
        out.sx = static_cast<core::i16>(s.sx + r.slip(lv.spin_sd16));
        out.sy = static_cast<core::i16>(s.sy + r.slip(lv.spin_sd16));
        const core::i16 mx = controls::spin_centre_x(geo), my = controls::spin_centre_y(geo);
        while (!controls::spin_inside(geo, out.sx, out.sy)) {
            out.sx = towards(out.sx, mx);
            out.sy = towards(out.sy, my);
        }
        return out;
    }

    // One step of the stage machine.
    void advance() {
        switch (stage) {
            case Stage::sweep:
                sweep_batch();
                break;
            case Stage::robust:
                robust_batch();
                break;
            case Stage::rest_points:
                rest_batch(points, Stage::probe_points);
                break;
            case Stage::probe_points:
                probe_batch(points, Stage::rest_safe);
                break;
            case Stage::rest_safe:
                rest_batch(safe, Stage::probe_safe);
                break;
            case Stage::probe_safe:
                probe_batch(safe, Stage::done);
                break;
            case Stage::done:
                break;
        }
        if (stage == Stage::done && !decided) decide();
    }
};

Search::Search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool)
    : st_(std::make_unique<State>(pos, lv, position_seed(pos, seed, lv.number), pool)) {}

Search::~Search() = default;

bool Search::step(std::int64_t slice) {
    const std::int64_t until = st_->used + slice;
    while (st_->stage != State::Stage::done && st_->used < until) st_->advance();
    return st_->stage == State::Stage::done;
}

const Choice& Search::choice() const {
    return st_->choice;
}

Choice search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool) {
    Search s(pos, lv, seed, pool);
    while (!s.step(std::int64_t{1} << 40)) {
    }
    return s.choice();
}

std::uint64_t position_seed(const Position& pos, std::uint64_t seed, int level) {
    std::uint64_t h = mix(seed, static_cast<std::uint64_t>(level));
    const core::Balls& b = pos.st.b;
    for (int i = 0; i < b.n; ++i) {
        h = mix(h, static_cast<std::uint32_t>(b.bx[i]));
        h = mix(h, static_cast<std::uint32_t>(b.by[i]));
    }
    for (int p = 0; p < 2; ++p) {
        h = mix(h, static_cast<std::uint16_t>(pos.st.m.score[p]));
        h = mix(h, static_cast<std::uint16_t>(pos.st.m.finish[p]));
    }
    h = mix(h, static_cast<std::uint64_t>(pos.cue()));
    return mix(h, static_cast<std::uint64_t>(pos.goal));
}

}  // namespace computer
