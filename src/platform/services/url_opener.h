// Opening addresses: web pages and the store only, recorded, handed to the system by the host's handler.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Only web pages and the store may be opened: any other address from data (a file, an option-like word) is
// refused with a log line and never reaches the system.
class UrlOpener {
public:
    void open(const std::string& address);        // recorded; handed to the system when a handler is set
    static bool allowed(const std::string& address);
    const std::vector<std::string>& opened() const { return opened_; }
    void setHandler(std::function<void(const std::string&)> h) { handler_ = std::move(h); }
    void setLimit(std::size_t n) { limit_ = n; }  // keep about the last n addresses (0: all)

private:
    std::vector<std::string> opened_;
    std::size_t limit_ = 0;
    std::function<void(const std::string&)> handler_;
};

}  // namespace eng
