// Stored-preference reader: any file gives the values of its good lines; what it reads writes back the same.
#include <cstdint>
#include <string>

#include "game/config.h"
#include "platform/services/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto read = eng::Prefs::parse(text, game::kPrefsHeader);
    auto again = eng::Prefs::parse(eng::Prefs::serialise(read.values, game::kPrefsHeader), game::kPrefsHeader);
    if (!again.complete || again.values != read.values) __builtin_trap();
    return 0;
}
