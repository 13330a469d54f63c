// Session-script parser: any text parses or is refused with a line and a reason, never a crash.
#include <cstdint>
#include <string>

#include "platform/session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto script = eng::parseSession(text, "fuzz.session");
    if (!script && script.error().rfind("fuzz.session:", 0) != 0) __builtin_trap();  // a refusal always names the line
    return 0;
}
