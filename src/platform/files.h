// Writing a file so that a crash, a full disk or a refused folder never leaves a torn or lost one: preferences
// and photos both go through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Faults a test can make the writer meet, reported exactly as the device would report them (sessions use it
// for a full disk or a read-only photo folder; running as root, a folder's mode bits would not stop a write).
struct WriteFaults {
    std::optional<std::uintmax_t> spaceLeft{};  // bytes that still fit in one file; past them its write fails with "no space"
    bool readOnly = false;                    // creating a file fails with "permission denied"
};

// Writes `data` to a temporary file beside `file`, flushes it, then renames it over `file`, so the old content
// stays whole until the new one is complete. Creates the folder (with `folderMode`) when missing. False and
// `error` ("PATH: reason") when anything fails; the temporary file is removed then.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view data, std::string& error,
                         const WriteFaults* faults = nullptr, unsigned fileMode = 0644, unsigned folderMode = 0755);

// The browser keeps files in memory until the page writes them through to its persistent storage (IndexedDB):
// asks it to, after a write or a removal. Elsewhere the writes are on the disk already and this does nothing.
void persistFiles();

// ---- stale temporaries ----
// A kill between writing the temporary file and renaming it leaves "<file>.tmpPID" behind. Removes those in
// `folder` whose name begins with `prefix` and whose process is gone; a living process's file is left alone.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace eng
