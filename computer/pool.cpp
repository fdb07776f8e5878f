/*
 * Hands out job indexes under one mutex and runs the jobs with it released. Each batch raises a
 * generation count that wakes the workers; the caller takes jobs beside them, then waits for the
 * last to finish.
 */
#include "computer/pool.h"

namespace computer {

Pool::Pool(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    if (threads <= 0) threads = 1;
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

Pool::~Pool() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Takes jobs of the current batch until none is left; called with the lock held.
void Pool::take_jobs() {
    std::unique_lock<std::mutex> lock(mu_, std::adopt_lock);
    while (next_ < n_) {
        const int i = next_++;
        // Stays valid while unlocked: run() cannot return before this job is counted as finished.
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(i);
        lock.lock();
        if (++finished_ == n_) done_.notify_all();
    }
    // Leaves the mutex locked, for the caller's own lock to release.
    lock.release();
}

void Pool::work() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        take_jobs();
    }
}

void Pool::run(int n, const std::function<void(int)>& job) {
    if (n <= 0) return;
    std::unique_lock<std::mutex> lock(mu_);
    job_ = &job;
    n_ = n;
    next_ = 0;
    finished_ = 0;
    ++generation_;
    wake_.notify_all();
    take_jobs();
    done_.wait(lock, [&] { return finished_ == n_; });
    job_ = nullptr;
    // A worker that wakes late finds next_ < n_ false and never touches the null job_.
    n_ = 0;
}

}  // namespace computer
