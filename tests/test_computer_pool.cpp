// The search's thread pool: it does without the threads it cannot make, keeps to the
// processors the process may run on, and never runs a stream's jobs past its window.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "computer/pool.h"

namespace {

using computer::Pool;

// A spawner that makes `k` threads, then fails as the process's thread limit does.
Pool::Spawn failing_after(int k, int& made) {
    return [k, &made](std::function<void()> work) {
        if (made == k) throw std::system_error(EAGAIN, std::generic_category(), "no thread");
        ++made;
        return std::thread(std::move(work));
    };
}

TEST(ComputerPool, GoesOnWithTheThreadsItCouldMake) {
    for (const int k : {0, 1, 3}) {
        int made = 0;
        {
            Pool pool(8, failing_after(k, made));
            EXPECT_EQ(pool.threads(), k + 1) << k;
            // Every job done once, by the threads made and the caller.
            std::vector<std::atomic<int>> runs(500);
            for (int round = 0; round < 3; ++round)
                pool.run(500, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 3) << k << " " << i;
        }  // and the pool ends, its threads joined
        EXPECT_EQ(made, k);
    }
}

TEST(ComputerPool, AStreamKeepsToItsWindow) {
    Pool pool(4);
    std::atomic<int> highest{-1}, started{0};
    std::vector<std::atomic<int>> runs(1000);
    const std::function<void(int)> job = [&](int i) {
        ++started;
        int h = highest;
        while (i > h && !highest.compare_exchange_weak(h, i)) {
        }
        ++runs[static_cast<std::size_t>(i)];
    };
    pool.open(1000, job, 16);
    pool.wait(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << i;
    // The workers run ahead, never past the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(highest, 16);
    pool.release(100);
    pool.wait(110);
    for (int i = 0; i < 110; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(highest, 116);
    // Once closed, no job starts.
    pool.close();
    const int after = started;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(started, after);
    for (const std::atomic<int>& r : runs) EXPECT_LE(r, 1);
}

TEST(ComputerPool, OneThreadAProcessorItMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) cpus.push_back(c);
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}}) {
        if (cpus.size() < n) continue;
        // In a child, so that the tests keep their processors.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
            if (sched_setaffinity(0, sizeof some, &some) != 0) _exit(100);
            Pool pool(0);
            _exit(pool.threads());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(n));
    }
}

}  // namespace
