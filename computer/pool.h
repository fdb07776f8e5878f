// Worker threads for the search: the jobs are shared out among them and the calling
// thread. Which thread runs a job never changes its result: each job writes only its
// own slot, and the caller looks at the results in job order.
//
// A stream of jobs lets the workers run ahead of the caller: while he weighs one batch
// of results, they run the next jobs within a window, so that no core waits for the
// slowest job of a batch. Jobs run ahead and never looked at are only time lost.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace computer {

class Pool {
  public:
    // Starts a worker thread running `work`; throws when the thread cannot be made.
    using Spawn = std::function<std::thread(std::function<void()> work)>;

    // `threads` threads in all, the caller's included; 0 for one a processor the
    // process may run on. Threads that cannot be made are done without: the caller
    // alone runs every job when none can.
    explicit Pool(int threads = 0, const Spawn& spawn = {});
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // job(i) for every i from 0 to n - 1.
    void run(int n, const std::function<void(int)>& job);

    // A stream of job(i) for i from 0 to n - 1, taken in order, none more than
    // `window` past the first whose result the caller still needs. `job` must live
    // until close().
    void open(int n, const std::function<void(int)>& job, int window);
    // Returns once every job below `upto` is done, the caller running jobs meanwhile.
    void wait(int upto);
    // The caller is done with the results below `upto`: the window moves on.
    void release(int upto);
    // No job starts any more; returns once those running are done.
    void close();

  private:
    void work();
    // Runs the next job if it is below `upto`; called with the lock held.
    bool take_job(std::unique_lock<std::mutex>& lock, int upto);

    std::vector<std::thread> workers_;
    std::mutex mu_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int n_ = 0, next_ = 0, limit_ = 0, window_ = 0;
    int running_ = 0;               // jobs taken and not yet done
    int prefix_ = 0, waiting_ = 0;  // jobs below prefix_ are done; the caller waits for waiting_
    std::vector<char> finished_;
    bool stop_ = false;
};

// The processors the process may run on (its affinity), at least 1.
int usable_processors();

}  // namespace computer
