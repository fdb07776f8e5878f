#include "computer/pool.h"

#include <algorithm>
#include <exception>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace computer {

int usable_processors() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Pool::Pool(int threads, const Spawn& spawn) {
    if (threads <= 0) threads = usable_processors();
    try {
        workers_.reserve(static_cast<std::size_t>(threads - 1));
        for (int i = 1; i < threads; ++i) {
            std::function<void()> w = [this] { work(); };
            workers_.push_back(spawn ? spawn(std::move(w)) : std::thread(std::move(w)));
        }
    } catch (const std::exception&) {
        // No more threads to be had (the process's limit, or memory for their stacks):
        // the search goes on with those made, or on the caller's alone.
    }
}

Pool::~Pool() {
    close();
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

bool Pool::take_job(std::unique_lock<std::mutex>& lock, int upto) {
    if (job_ == nullptr || next_ >= std::min(upto, n_)) return false;
    const int i = next_++;
    ++running_;
    const std::function<void(int)>& job = *job_;
    lock.unlock();
    job(i);
    lock.lock();
    --running_;
    finished_[static_cast<std::size_t>(i)] = 1;
    while (prefix_ < n_ && finished_[static_cast<std::size_t>(prefix_)]) ++prefix_;
    if (prefix_ >= waiting_ || running_ == 0) done_.notify_all();
    return true;
}

void Pool::work() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        wake_.wait(lock,
                   [&] { return stop_ || (job_ != nullptr && next_ < std::min(limit_, n_)); });
        if (stop_) return;
        while (take_job(lock, limit_)) {
        }
    }
}

void Pool::open(int n, const std::function<void(int)>& job, int window) {
    close();
    std::lock_guard<std::mutex> lock(mu_);
    job_ = &job;
    n_ = std::max(n, 0);
    next_ = prefix_ = waiting_ = running_ = 0;
    window_ = std::max(window, 1);
    limit_ = window_;
    finished_.assign(static_cast<std::size_t>(n_), 0);
    wake_.notify_all();
}

void Pool::wait(int upto) {
    std::unique_lock<std::mutex> lock(mu_);
    upto = std::min(upto, n_);
    waiting_ = upto;
    // With workers, the caller runs jobs of the window past `upto` too while the last of
    // his are running, so that he is at hand the moment they are done; alone, he runs
    // only his own.
    const int mine = workers_.empty() ? upto : std::max(limit_, upto);
    while (prefix_ < upto)
        if (!take_job(lock, mine)) done_.wait(lock, [&] { return prefix_ >= upto; });
}

void Pool::release(int upto) {
    std::lock_guard<std::mutex> lock(mu_);
    limit_ = std::max(limit_, upto + window_);
    wake_.notify_all();
}

void Pool::close() {
    std::unique_lock<std::mutex> lock(mu_);
    n_ = std::min(n_, next_);  // nothing more starts
    done_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
    n_ = next_ = limit_ = prefix_ = waiting_ = 0;
}

void Pool::run(int n, const std::function<void(int)>& job) {
    if (n <= 0) return;
    open(n, job, n);
    wait(n);
    close();
}

}  // namespace computer
