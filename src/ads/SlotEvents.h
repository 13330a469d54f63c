// Subscribing a slot's handler to an SDK event: the event (on whatever thread the SDK raises it) posts the
// handler to the main thread, where it runs only if the slot still holds the ad object that raised it.
#pragma once

#include <cstdint>
#include <memory>

#include "ads/MainThreadQueue.h"

namespace ads {

template <class Slot, class Args>
auto onMainThread(std::weak_ptr<Slot> slot, std::uint64_t serial, void (Slot::*handler)(const Args&)) {
    return [q = adEvents(), slot, serial, handler](const Args& args) {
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
