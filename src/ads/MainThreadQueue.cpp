// The ad events' queue: posting from any thread, draining on the main thread.
#include "ads/MainThreadQueue.h"

namespace ads {

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(m_);
    tasks_.push_back(std::move(task));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> now;
    {
        // The lock covers just the swap. Tasks run without it, so they can call post, which would
        // otherwise lock the same non-recursive mutex again.
        std::lock_guard lock(m_);
        now.swap(tasks_);
    }
    for (auto& t : now) t();
}

void MainThreadQueue::clear() {
    std::lock_guard lock(m_);
    tasks_.clear();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(m_);
    return tasks_.size();
}

}  // namespace ads
