// A multicast event: handlers subscribe and are called in order when it is raised. Handlers may subscribe or
// unsubscribe while it is being raised (the raise calls the list as it stood). Thread-safe: the ads SDK raises
// its events on a thread of its own.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    // Returns a key for remove().
    int add(Handler h) {
        std::lock_guard lock(m_);
        handlers_.emplace_back(++lastKey_, std::move(h));
        return lastKey_;
    }
    void remove(int key) {
        std::lock_guard lock(m_);
        std::erase_if(handlers_, [key](const auto& p) { return p.first == key; });
    }
    void subscribe(Handler h) { add(std::move(h)); }
    Event& operator+=(Handler h) {
        add(std::move(h));
        return *this;
    }
    void raise(Args... args) const {
        std::vector<std::pair<int, Handler>> copy;
        {
            std::lock_guard lock(m_);
            if (handlers_.empty()) return;
            copy = handlers_;
        }
        for (auto& h : copy) h.second(args...);
    }
    std::size_t size() const {
        std::lock_guard lock(m_);
        return handlers_.size();
    }
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex m_;
    std::vector<std::pair<int, Handler>> handlers_;
    int lastKey_ = 0;
};

}  // namespace eng
