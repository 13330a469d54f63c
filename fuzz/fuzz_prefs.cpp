// Stored-preference reader: any file reads as values or as unreadable; what it reads writes back the same.
#include <cstdint>
#include <string>

#include "platform/services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto values = eng::Prefs::parse(text);
    if (values) {
        auto again = eng::Prefs::parse(eng::Prefs::serialise(*values));
        if (!again || *again != *values) __builtin_trap();
    }
    return 0;
}
