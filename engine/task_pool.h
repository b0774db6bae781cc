#pragma once
// Worker threads for work whose result the main thread collects later (image decodes).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class TaskPool {
public:
    // The process's pool: one worker fewer than the cores (at most seven), started on first use
    // and joined at exit.
    static TaskPool& shared();
    explicit TaskPool(unsigned workers);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> task);
    // Returns once every task submitted so far has finished; the caller runs queued ones meanwhile.
    void waitAll();

private:
    void work();
    void runOne(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> queue_;
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
