// The long run of the differential check: N operand pairs per operation against the
// x87 unit (where there is one) and, for every K-th pair, MPFR; several threads, each
// with its own seed. Prints a line per operation and exits 1 on any disagreement.
//   ext_diff [--pairs N] [--mpfr-every K] [--threads T] [--seed S]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/ext/oracle.h"

namespace {

// Totals for one operation, shared by its threads; atomic because they are added to without the
// lock.
struct Counts {
    std::atomic<long long> x87{0}, mpfr{0}, wrong{0};
};

}  // namespace

int main(int argc, char** argv) {
    long long pairs = 1000000, mpfr_every = 100;
    unsigned threads = 4, seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const long long v = std::atoll(argv[i + 1]);
        if (k == "--pairs")
            pairs = v;
        else if (k == "--mpfr-every")
            mpfr_every = v > 0 ? v : 1;
        else if (k == "--threads")
            threads = v > 0 ? static_cast<unsigned>(v) : 1;
        else if (k == "--seed")
            seed = static_cast<unsigned>(v);
        else {
            std::fprintf(stderr,
                         "usage: %s [--pairs N] [--mpfr-every K] [--threads T] [--seed S]\n",
                         argv[0]);
            return 2;
        }
    }
    using extcheck::Op;
    bool failed = false;
    std::mutex out;
    // The operations run one after another, each with fresh counts and its own pool, so the
    // printed time belongs to that operation alone.
    for (Op op : extcheck::kOps) {
        const auto start = std::chrono::steady_clock::now();
        Counts c;
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                // The seed depends on the thread and the operation, so a run with the same options
                // repeats its pairs.
                std::mt19937_64 r(seed * 1000003ull + t * 7919ull + static_cast<unsigned>(op));
                // The remainder goes to the first threads: 10 pairs on 4 threads give 3, 3, 2 and
                // 2.
                const long long share = pairs / threads + (t < pairs % threads ? 1 : 0);
                long long on_x87 = 0, on_mpfr = 0;
                for (long long n = 0; n < share; ++n) {
                    const auto [a, b] = extcheck::operands(op, r);
                    const extcheck::Result got = extcheck::soft(op, a, b);
                    auto report = [&](const char* who, const extcheck::Result& want) {
                        // The atomic increment gives each report its own number, so at most ten
                        // messages per operation are printed while the count goes on. A pair wrong
                        // against both references counts twice.
                        if (++c.wrong <= 10) {
                            const std::lock_guard<std::mutex> lock(out);
                            std::printf("%s: %s\n", who,
                                        extcheck::describe(op, a, b, got, want).c_str());
                        }
                    };
                    if (extcheck::have_x87()) {
                        ++on_x87;
                        const extcheck::Result hw = extcheck::x87(op, a, b);
                        // With true, NaNs must match the unit bit for bit. The MPFR check below
                        // passes false, since its NaN carries no payload to compare.
                        if (!extcheck::agrees(op, got, hw, true)) report("x87", hw);
                    }
                    // n counts within the thread: with K = 100 each thread sends its pairs 0, 100,
                    // 200 and so on to MPFR. Without an x87 unit every pair goes there.
                    if (!extcheck::have_x87() || n % mpfr_every == 0) {
                        ++on_mpfr;
                        const extcheck::Result mp = extcheck::mpfr(op, a, b);
                        if (!extcheck::agrees(op, got, mp, false)) report("MPFR", mp);
                    }
                }
                c.x87 += on_x87;
                c.mpfr += on_mpfr;
            });
        }
        // The threads hold c by reference, so they must end before the counts are read and c goes
        // out of scope.
        for (auto& th : pool) th.join();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "%-12s %12lld pairs: %12lld against x87, %11lld against MPFR, %lld wrong (%.1f s)\n",
            extcheck::name(op), pairs, c.x87.load(), c.mpfr.load(), c.wrong.load(), s);
        std::fflush(stdout);
        failed = failed || c.wrong != 0;
    }
    std::printf(failed ? "ext_diff: DISAGREEMENTS\n" : "ext_diff: every operation agrees\n");
    return failed ? 1 : 0;
}
