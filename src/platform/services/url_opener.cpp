// Which addresses may be opened, and handing the allowed ones on.
#include "platform/services/url_opener.h"

#include <cctype>

#include "platform/base/core.h"

namespace eng {

bool UrlOpener::allowed(const std::string& address) {
    std::string head;
    for (char c : address.substr(0, address.find(':') + 1)) head += char(std::tolower(static_cast<unsigned char>(c)));
    if (head != "https:" && head != "http:" && head != "market:") return false;
    // Starting with its scheme it can never be read as an option; no control byte or space belongs in one.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void UrlOpener::open(const std::string& address) {
    if (!allowed(address)) {
        Log::error("address refused: \"" + printable(address) + "\"");
        return;
    }
    opened_.push_back(address);
    keepLast(opened_, limit_);
    if (handler_) handler_(address);
}

}  // namespace eng
