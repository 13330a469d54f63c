// A fault in scene data: the file, the JSON path within it and the reason. Needs only the standard library; the
// loader and a behaviour's Settings throw it, the loader catches it and refuses the scene or the copy.
#pragma once

#include <stdexcept>
#include <string>

namespace eng {

struct DataError : std::runtime_error {
    DataError(std::string f, std::string p, std::string r)
        : std::runtime_error(f + ": " + p + ": " + r), file(std::move(f)), path(std::move(p)), reason(std::move(r)) {}
    std::string file, path, reason;
};

}  // namespace eng
