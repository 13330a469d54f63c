// Hands the effects of ads SDK events, raised on any thread, over to the main thread. Each ad manager owns one
// and drains it once a frame (an engine frame hook); everything a drained task does happens on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace ads {

class MainThreadQueue {
public:
    void post(std::function<void()> task);
    // Runs the tasks posted so far, in order; tasks posted meanwhile wait for the next drain.
    void drain();
    void clear();
    std::size_t pending() const;

private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace ads
