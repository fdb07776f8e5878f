#include "computer/search.h"

#include <algorithm>
#include <array>
#include <functional>

#include "computer/candidates.h"
#include "computer/rng.h"

namespace computer {

namespace {

constexpr int kBatch = 64;  // jobs run together; the stages look at whole batches
// How far past the batch being weighed the pool's threads may run the stage's jobs.
constexpr std::size_t kWindow = 4 * kBatch;

// The shares of the budget after which the sweep, then the robustness stage, stop.
constexpr int kSweepShare = 60, kRobustShare = 80;  // per cent
// Below this chance (in per cent) a point is not likely, and a safe shot is weighed.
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
    int d256 = 256;                    // its difficulty, as the sweep played it
    int k = 0, n = 0;                  // tries that score, of those made
    int lost = 0;                      // tries that were a miss or a foul
    int probe_hits = -1, probe_n = 0;  // shots that score from the position it leaves
    Position after;
    bool at_rest = false;
};

// The chance that it scores in per cent: the share of its tries that scored; a shot
// not tried counts half.
int robust_pc(const Found& f) {
    return f.n > 0 ? 100 * f.k / f.n : 50;
}

// Points first, the likeliest (with the position they leave weighed by that chance,
// and twice the chance of a miss or a foul, which costs a point, taken off), the
// biggest gain, the first found.
bool better_point(const Found& a, const Found& b) {
    if (a.value != b.value) return a.value > b.value;
    // A position where every probe shot scores adds a fifth to the chance; one where
    // none does, nothing.
    const auto score = [](const Found& f) {
        const int share = f.probe_n > 0 ? 1000 * f.probe_hits / f.probe_n : 0;
        const int lost_pc = f.n > 0 ? 100 * f.lost / f.n : 0;
        return robust_pc(f) * (5000 + share) - lost_pc * 10000;
    };
    if (score(a) != score(b)) return score(a) > score(b);
    if (a.gain != b.gain) return a.gain > b.gain;
    return a.index < b.index;
}

}  // namespace

struct Search::State {
    State(const Position& p, const Level& l, std::uint64_t s, Pool& pl, std::vector<Setting> f)
        : pos(p), lv(l), seed(s), pool(pl), aims(edge_aims(p.st.geo)), given(std::move(f)) {}

    enum class Stage { sweep, robust, rest_points, probe_points, rest_safe, probe_safe, done };

    Position pos;
    Level lv;
    std::uint64_t seed;
    Pool& pool;
    std::vector<Setting> aims;
    std::vector<Setting> given;  // the sweep tries these before its samples

    Stage stage = Stage::sweep;
    std::int64_t used = 0;
    int shots = 0;
    std::vector<Found> points, safe;
    int found = 0;   // the points the sweep found
    Found fallback;  // the best of the rest, for when nothing better is found
    bool have_fallback = false;

    // The jobs of the current stage, and where the next batch starts. They run as a
    // stream on the pool, the sweep's samples made by the job itself; each outcome goes
    // to its slot of the ring, where the batch being weighed is read in job order.
    struct Slot {
        Setting set;
        Outcome out;
    };
    std::vector<Job> jobs;
    std::vector<int> owner;  // the Found each job belongs to
    bool sweeping = true;    // the stream is the sweep's samples, not `jobs`
    std::size_t stream_n = 0, next_job = 0, batch_begin = 0;
    bool stream_open = false;
    std::vector<Slot> ring = std::vector<Slot>(kWindow);
    const std::function<void(int)> stream_job = [this](int i) {
        const auto k = static_cast<std::size_t>(i);
        const Job j = sweeping ? Job{&pos,
                                     k < given.size()
                                         ? given[k]
                                         : sample(pos.controls, aims, seed, k, lv.masse_per_mille),
                                     Run::settle}
                               : jobs[k];
        Slot& s = ring[k % kWindow];
        s.set = j.set;
        s.out = simulate(*j.from, j.set, j.run);
    };

    Choice choice;
    bool decided = false;

    ~State() { pool.close(); }

    void open_stream(bool sweep, std::size_t n) {
        pool.close();
        sweeping = sweep;
        stream_n = n;
        next_job = batch_begin = 0;
        pool.open(static_cast<int>(n), stream_job, static_cast<int>(kWindow));
        stream_open = true;
    }
    std::size_t batch_size() const { return next_job - batch_begin; }
    const Slot& slot(std::size_t i) const { return ring[(batch_begin + i) % kWindow]; }
    const Outcome& result(std::size_t i) const { return slot(i).out; }

    bool over(int share_pc) const { return used * 100 >= lv.budget * share_pc; }

    // The next batch of the stream, done and counted, its slots to be read until the
    // next call; false when the stream is over.
    bool next_batch() {
        pool.release(static_cast<int>(next_job));
        batch_begin = next_job;
        if (next_job >= stream_n) return false;
        const std::size_t end = std::min(stream_n, next_job + static_cast<std::size_t>(kBatch));
        pool.wait(static_cast<int>(end));
        next_job = end;
        for (std::size_t i = 0; i < batch_size(); ++i) used += result(i).ball_steps;
        shots += static_cast<int>(batch_size());
        return true;
    }
    // The next batch of the stage's jobs while the budget's share lasts, each result
    // handed with the Found of `list` it belongs to; false when the stage is over.
    template <class Take>
    bool batch_into(std::vector<Found>& list, int share_pc, Take take) {
        if (over(share_pc) || !next_batch()) return false;
        for (std::size_t i = 0; i < batch_size(); ++i)
            take(list[static_cast<std::size_t>(owner[batch_begin + i])], result(i));
        return true;
    }
    void set_jobs(std::vector<Job> j, std::vector<int> o) {
        pool.close();
        jobs = std::move(j);
        owner = std::move(o);
        open_stream(false, jobs.size());
    }

    void sweep_batch() {
        if (!stream_open) open_stream(true, static_cast<std::size_t>(std::max(lv.sweep, 0)));
        const bool ran = next_batch();
        const std::uint64_t first = batch_begin;
        for (std::size_t i = 0; ran && i < batch_size(); ++i) {
            const Outcome& o = result(i);
            Found f;
            f.set = slot(i).set;
            f.value = o.value;
            f.gain = o.gain;
            f.index = first + i;
            f.d256 = difficulty(pos.controls, f.set, o.approach).d256();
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
        const bool done = next_job >= stream_n || static_cast<int>(points.size()) >= lv.enough ||
                          over(kSweepShare);
        if (done) start_robust();
    }

    // The points to try: a perfect hand tries each one's neighbours; any other plays
    // the easiest of them as it would, with its slip, again and again.
    void start_robust() {
        stage = Stage::robust;
        const bool perfect = lv.hand.perfect();
        std::sort(points.begin(), points.end(), [&](const Found& a, const Found& b) {
            if (a.value != b.value) return a.value > b.value;
            if (!perfect && a.d256 != b.d256) return a.d256 < b.d256;
            return better_point(a, b);
        });
        found = static_cast<int>(points.size());
        if (static_cast<int>(points.size()) > std::max(lv.robust, 1))
            points.resize(static_cast<std::size_t>(std::max(lv.robust, 1)));
        std::vector<Job> j;
        std::vector<int> o;
        for (std::size_t p = 0; p < points.size(); ++p) {
            const Found& f = points[p];
            std::vector<Setting> tries;
            if (perfect) {
                tries = neighbours(pos.controls, f.set);
            } else {
                const std::uint64_t try_seed = mix(seed, 0x747279ull + f.index);
                for (int k = 0; k < lv.tries; ++k)
                    tries.push_back(slipped(pos, f.set, lv.hand, f.d256,
                                            mix(try_seed, static_cast<std::uint64_t>(k))));
            }
            for (const Setting& s : tries) {
                j.push_back({&pos, s, Run::settle});
                o.push_back(static_cast<int>(p));
            }
        }
        set_jobs(std::move(j), std::move(o));
    }

    void robust_batch() {
        if (batch_into(points, kRobustShare, [](Found& f, const Outcome& o) {
                ++f.n;
                if (o.value >= f.value) ++f.k;
                if (o.value == kPenalty) ++f.lost;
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
            const bool likely =
                !points.empty() && (lv.any_point || robust_pc(points.front()) >= kLikely);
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
        // A safe shot: the one that leaves the opponent the fewest points; where the
        // turn stays (the practice table), the one that leaves the player the most.
        const Found* safest = nullptr;
        for (const Found& f : safe) {
            if (f.probe_n == 0) continue;
            const bool stays = f.after.st.m.order == pos.st.m.order;
            const auto less = [&](const Found& a, const Found& b) {
                return a.probe_hits * b.probe_n < b.probe_hits * a.probe_n;
            };
            if (!safest || (stays ? less(*safest, f) : less(f, *safest))) safest = &f;
        }
        c.found = found;
        if (best && (lv.any_point || robust_pc(*best) >= kLikely || !safest)) {
            c.intended = best->set;
            c.d256 = best->d256;
            c.point = true;
            c.k = best->k;
            c.n = best->n;
        } else if (safest) {
            c.intended = safest->set;
            c.d256 = safest->d256;
            c.safe = true;
        } else if (have_fallback) {
            c.intended = fallback.set;
            c.d256 = fallback.d256;
        } else {
            c.intended = sample(pos.controls, aims, seed, 0, 0);
            c.d256 = difficulty(pos.controls, c.intended, Approach{}).d256();
        }
        c.played = slipped(pos, c.intended, lv.hand, c.d256, mix(seed, 0x736C6970ull));
        c.ball_steps = used;
        c.shots = shots;
        decided = true;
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

Search::Search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool,
               std::vector<Setting> first)
    : st_(std::make_unique<State>(pos, lv, position_seed(pos, seed, lv.number), pool,
                                  std::move(first))) {}

Search::~Search() = default;

bool Search::step(std::int64_t slice) {
    const std::int64_t until = st_->used + slice;
    while (st_->stage != State::Stage::done && st_->used < until) st_->advance();
    return st_->stage == State::Stage::done;
}

const Choice& Search::choice() const {
    return st_->choice;
}

Choice search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool,
              std::vector<Setting> first) {
    Search s(pos, lv, seed, pool, std::move(first));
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
