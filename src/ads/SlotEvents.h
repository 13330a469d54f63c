// Subscribing a slot's handler to an SDK event: the event (on whatever thread the SDK raises it) posts the
// handler to the ad manager's queue, where it runs on the main thread only if the slot still holds the ad
// object that raised it.
#pragma once

#include <cstdint>
#include <memory>

#include "ads/MainThreadQueue.h"

namespace ads {

// The queue is shared with the SDK's handlers so that an SDK thread holding it never outlives it; with no
// queue (no manager to drain one) the event is dropped.
template <class Slot, class Args>
auto onMainThread(std::shared_ptr<MainThreadQueue> queue, std::weak_ptr<Slot> slot, std::uint64_t serial,
                  void (Slot::*handler)(const Args&)) {
    return [q = std::move(queue), slot, serial, handler](const Args& args) {
        if (!q) return;
        q->post([slot, serial, handler, args] {
            auto s = slot.lock();
            // A late event of an ad object the slot has since replaced or destroyed says nothing about the
            // current one.
            if (!s || s->requestSerial() != serial) return;
            ((*s).*handler)(args);
        });
    };
}

}  // namespace ads
