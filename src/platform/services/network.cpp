// Network reachability from the device's interfaces (desktop) or the page's own flag (browser).
#include "platform/services/network.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace eng {

// Answers from the override when one is set, otherwise asks the platform afresh on each call, with
// nothing cached. Neither platform's check yields carrierData; only an override does.
Reachability Network::reachability() const {
    if (override_) return *override_;
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::localNetwork : Reachability::notReachable;
#else
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Reachability::notReachable;
    Reachability r = Reachability::notReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs may list an interface with a null ifa_addr, so that test must come before
        // sa_family is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        int fam = a->ifa_addr->sa_family;
        if (fam == AF_INET || fam == AF_INET6) {
            r = Reachability::localNetwork;
            break;
        }
    }
    ::freeifaddrs(list);
    return r;
#endif
}

}  // namespace eng
