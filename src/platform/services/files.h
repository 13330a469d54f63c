// Writing a file so that a crash, a full disk or a refused folder never leaves a torn or lost one: preferences,
// photos and screenshots all go through here. Reading every file the game reads, so that one which is not what it
// seems (a folder, a device, a pipe, an endless file) is refused in one line instead of crashing or hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace eng {

// Faults a test can make the writer meet, reported exactly as the device would report them (sessions use it
// for a full disk or a read-only photo folder; running as root, a folder's mode bits would not stop a write).
struct WriteFaults {
    std::optional<std::uintmax_t> spaceLeft{};  // bytes that still fit in one file; past them its write fails with "no space"
    bool readOnly = false;                    // creating a file fails with "permission denied"
};

// Writes `data` to a temporary file beside `file`, flushes it, then renames it over `file`, so the old content
// stays whole until the new one is complete. Creates the folder (with `folderMode`) when missing. When anything
// fails the reason is "PATH: reason" and the temporary file is removed.
Result<> writeFileAtomically(const std::filesystem::path& file, std::string_view data, const WriteFaults* faults = nullptr,
                             unsigned fileMode = 0644, unsigned folderMode = 0755);

// The browser keeps files in memory until the page writes them through to its persistent storage (IndexedDB):
// asks it to, after a write or a removal. Elsewhere the writes are on the disk already and this does nothing.
void persistFiles();

// ---- stale temporaries ----
// A kill between writing the temporary file and renaming it leaves "<file>.tmpPID" behind. Removes those in
// `folder` whose name begins with `prefix` and whose process is gone; a living process's file is left alone.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix);

// ---- reading -----------------------------------------------------------------------------------------------------

// The most a file of each kind may hold: far beyond any real one, so that a file far too large (or a link to an
// endless one) is refused instead of read into memory. Scenes, preferences and session scripts keep theirs beside
// their readers (kMaxSceneBytes, Prefs::kMaxFileBytes, the runner's kMaxScriptBytes).
namespace readLimit {
constexpr std::size_t buildList = 1u << 20;   // build.json
constexpr std::size_t art = 16u << 20;        // an SVG (or PNG) sprite frame
constexpr std::size_t sound = 64u << 20;      // an Ogg Vorbis clip or piece of music
constexpr std::size_t font = 32u << 20;       // a TrueType font
}  // namespace readLimit

// A regular file opened for reading, checked before a byte is read: never a folder, device, pipe or socket, and at
// most the limit given. Opening never blocks (a pipe in a file's place is refused, not waited on); links are
// followed to what they name, which must itself be a regular file.
class ReadableFile {
public:
    // Refused ("no such file", "a folder, not a file", "not a regular file (a pipe)", "larger than N KB, far
    // beyond any real one", or the system's reason) when the file is not one to read.
    static Result<ReadableFile> open(const std::filesystem::path& file, std::size_t maxBytes);
    ReadableFile(ReadableFile&& o) noexcept : fd_(o.fd_), size_(o.size_), max_(o.max_) { o.fd_ = -1; }
    ReadableFile& operator=(ReadableFile&&) = delete;
    ReadableFile(const ReadableFile&) = delete;
    ~ReadableFile();
    std::size_t size() const { return size_; }  // as the file said when it was opened
    int fd() const { return fd_; }               // for mapping it; stays owned by this object
    // Exactly `n` bytes from `offset` (refused: a file cut short meanwhile, a read error).
    Result<> readAt(std::size_t offset, void* out, std::size_t n) const;
    // The whole file, still at most the limit (a file that grew while it was read is refused).
    Result<std::string> readAll() const;

private:
    ReadableFile(int fd, std::size_t size, std::size_t max) : fd_(fd), size_(size), max_(max) {}
    int fd_ = -1;
    std::size_t size_ = 0, max_ = 0;
};

// The whole of a regular file of at most `maxBytes` (see ReadableFile): the one way the game reads a file whole.
Result<std::string> readFileSafely(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace eng
