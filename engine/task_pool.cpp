/*
 * Runs submitted tasks on worker threads, with waitAll() lending the calling thread as well. The
 * queue, the unfinished count and the stop flag change only under mutex_, and runOne() gives the
 * lock up while a task runs.
 */
#include "engine/task_pool.h"

#include <algorithm>

namespace engine {

TaskPool& TaskPool::shared() {
    // hardware_concurrency() may return 0, which still yields one worker; 16 cores yield seven.
    static TaskPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1);
    return pool;
}

TaskPool::TaskPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void TaskPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        ++unfinished_;
    }
    wake_.notify_one();
}

// Runs the front task with the lock released; `lock` is held again on return.
void TaskPool::runOne(std::unique_lock<std::mutex>& lock) {
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    // Destroys the task's captures before it counts as finished, and outside the lock.
    task = nullptr;
    lock.lock();
    if (--unfinished_ == 0) idle_.notify_all();
}

void TaskPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        runOne(lock);
    }
}

void TaskPool::waitAll() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) runOne(lock);
    // The queue is empty, but workers may still be running tasks. A task that called waitAll()
    // itself would wait forever, as it is still counted.
    idle_.wait(lock, [this] { return unfinished_ == 0; });
}

}  // namespace engine
