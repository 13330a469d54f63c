// Network reachability: a real check of the device's interfaces (or the page's), or an override for sessions.
#pragma once

#include <optional>

namespace eng {

enum class Reachability { notReachable, carrierData, localNetwork };

class Network {
public:
    Reachability reachability() const;  // the override when set, else a real check of the device's interfaces
    void setOverride(std::optional<Reachability> r) { override_ = r; }

private:
    std::optional<Reachability> override_;
};

}  // namespace eng
