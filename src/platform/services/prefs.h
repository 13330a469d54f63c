// Stored preferences: integers by key, kept in the player's own file with atomic writes, or in memory.
// Needs the event type (changes are raised); offers Prefs and its file format (PrefsText).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/event.h"

namespace eng {

// What a preference file holds: the values of its good lines, and the numbers of the lines that could not be
// read (a bad line is skipped, never the whole file).
struct PrefsText {
    std::map<std::string, int> values;
    std::vector<int> badLines;
    bool complete = false;  // header first, "end" last, every line read
};

// Integers by key. With a file, every write is atomic (temporary file, flush, rename) so a crash leaves either
// the old or the new values. A file that is not wholly readable gives what it can, is reported in the log, and
// is kept beside as "<file>.bad" before it is ever rewritten, so that nothing a parent set is silently lost.
class Prefs {
public:
    Prefs() = default;                              // in memory only (sessions, tests)
    Prefs(std::filesystem::path file, std::string header);  // persisted, under the app's header line
    // The player's own file for the app's folder name (under XDG_DATA_HOME or HOME); none when neither names an
    // absolute folder, rather than a file wherever the game was started.
    static std::optional<std::filesystem::path> playerFile(const std::string& appFolder);
    int getInt(const std::string& key, int def) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void remove(const std::string& key);
    void clearAll();
    const std::map<std::string, int>& all() const { return values_; }
    // Raised after a value is set or removed (with its key; empty when all were cleared), so that what depends
    // on a preference follows it without reading it every frame.
    Event<const std::string&> changed;

    // The file format, for tests and the fuzzer: "key=value" lines under the app's header line, closed by "end";
    // CRLF line ends are read too.
    static PrefsText parse(const std::string& text, const std::string& headerLine);
    static std::string serialise(const std::map<std::string, int>& values, const std::string& headerLine);
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxBadCopyBytes = 16u << 20;  // an unreadable file larger than this is left alone

private:
    void save();
    void removeStaleTemporaries() const;
    bool keepBadFile();
    std::optional<std::filesystem::path> file_;
    std::string header_;
    std::map<std::string, int> values_;
    bool keepBeforeWrite_ = false;  // the file on disk was not wholly read: back it up before replacing it
};

}  // namespace eng
