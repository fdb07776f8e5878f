// Worker threads for the search: the jobs of one batch are shared out among them and
// the calling thread, which returns once every job is done. Which thread runs a job
// never changes its result: each job writes only its own slot.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace computer {

class Pool {
  public:
    // `threads` threads in all, the caller's included; 0 for one a core.
    explicit Pool(int threads = 0);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // job(i) for every i from 0 to n - 1.
    void run(int n, const std::function<void(int)>& job);

  private:
    void work();
    void take_jobs();

    std::vector<std::thread> workers_;
    std::mutex mu_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int n_ = 0, next_ = 0, finished_ = 0;
    unsigned generation_ = 0;
    bool stop_ = false;
};

}  // namespace computer
