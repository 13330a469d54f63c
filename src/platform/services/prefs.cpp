// Stored preferences: reading what a file holds, keeping an unreadable one aside, atomic saves.
#include "platform/services/prefs.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

#include "platform/base/core.h"
#include "platform/services/files.h"

namespace fs = std::filesystem;

namespace eng {

// Holds integer preferences in a map and writes the whole file anew after each change. The text is
// a header line, key=value lines and a closing "end"; when parse finds it incomplete, or the file
// cannot be read, the constructor sets keepBeforeWrite_. The next save then copies the old file to
// ".bad" first, and if that fails, writes nothing, so new values live in memory only. Without a
// file, saving does nothing, but `changed` is still raised.
PrefsText Prefs::parse(const std::string& text, const std::string& headerLine) {
    PrefsText out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false, ended = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            header = line == headerLine;
            // A first line that is not the header is still tried as a pair, so a file that lost
            // its header keeps its values but is not complete.
            if (header) continue;
        }
        // Any line after the first "end" is counted as bad, a second "end" included.
        if (line == "end" && !ended) { ended = true; continue; }
        auto eq = line.find('=');
        int v = 0;
        const char* first = line.data() + (eq == std::string::npos ? 0 : eq + 1);
        const char* last = line.data() + line.size();
        auto r = std::from_chars(first, last, v);
        // The number must fill the rest of the line: "a=-3" passes, while "a=12x", "a=+5", "a= 5"
        // and a value beyond int are refused.
        if (ended || eq == std::string::npos || eq == 0 || first == last || r.ec != std::errc() || r.ptr != last) {
            out.badLines.push_back(number);
            continue;
        }
        // When a key appears twice, the later line wins.
        out.values[line.substr(0, eq)] = v;
    }
    out.complete = header && ended && out.badLines.empty();
    return out;
}

std::string Prefs::serialise(const std::map<std::string, int>& values, const std::string& header) {
    std::string s = header + "\n";
    for (auto& [k, v] : values) s += k + "=" + std::to_string(v) + "\n";
    // Lets parse tell a whole file from one cut short between lines. A key named "end" is no
    // clash, as its line reads "end=5".
    s += "end\n";
    return s;
}

Prefs::Prefs(fs::path file, std::string header) : file_(std::move(file)), header_(std::move(header)) {
    removeStaleTemporaries();
    std::error_code ec;
    // Looks at the link itself, so a link to nothing is not mistaken for a first start without a
    // file.
    if (!fs::exists(fs::symlink_status(*file_, ec))) return;
    auto text = readFileSafely(*file_, kMaxFileBytes);
    if (!text) {
        Log::error("stored preferences unreadable, starting empty: " + file_->string() + ": " + text.error());
        keepBeforeWrite_ = true;
        return;
    }
    PrefsText read = parse(*text, header_);
    values_ = std::move(read.values);
    if (read.complete) return;
    keepBeforeWrite_ = true;
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < read.badLines.size() && i < kShown; ++i)
        Log::error("stored preferences: line " + std::to_string(read.badLines[i]) + " unreadable, skipped: " +
                   file_->string());
    if (read.badLines.size() > kShown)
        Log::error("stored preferences: " + std::to_string(read.badLines.size() - kShown) +
                   " more unreadable lines skipped: " + file_->string());
    // With no bad line to blame, the header or the closing "end" must be missing.
    if (read.badLines.empty())
        Log::error("stored preferences cut short, kept what was read: " + file_->string());
}

std::optional<fs::path> Prefs::playerFile(const std::string& appFolder) {
    // An empty or relative value is passed over like an unset one, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / appFolder / "prefs.txt";
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share" / appFolder / "prefs.txt";
    return std::nullopt;
}

void Prefs::removeStaleTemporaries() const {
    // The eng:: is needed: inside the class the member of the same name hides the free function.
    eng::removeStaleTemporaries(file_->parent_path(), file_->filename().string());
}

bool Prefs::keepBadFile() {
    fs::path bad = *file_;
    // Appended to the full name, so "prefs.txt" gives "prefs.txt.bad"; an earlier copy by that
    // name is replaced.
    bad += ".bad";
    // Copied through the same writer as the preferences: a link waiting at ".bad" is replaced, never followed.
    auto text = readFileSafely(*file_, kMaxBadCopyBytes);
    auto copied = text ? writeFileAtomically(bad, *text, nullptr, 0600, 0700) : Result<>(fail(file_->string() + ": " + text.error()));
    if (!copied) {
        Log::error("cannot keep the unreadable preferences as " + bad.string() + ": " + copied.error() +
                   "; they are left as they are");
        return false;
    }
    Log::error("unreadable stored preferences kept as " + bad.string());
    return true;
}

int Prefs::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Prefs::has(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::setInt(const std::string& key, int value) {
    // These characters would break the line format: key "a=b" with value 1 would be written as
    // "a=b=1" and read back as key "a" with the bad number "b=1". An empty key would be refused on
    // reading.
    if (key.empty() || key.find_first_of("=\n\r") != std::string::npos) {
        Log::error("preference key not storable: " + key);
        return;
    }
    values_[key] = value;
    // Saved before the signal, so a listener that reads the value or the file finds the new state.
    // The signal comes even when the value is the same or the write failed.
    save();
    changed.raise(key);
}

void Prefs::remove(const std::string& key) {
    // An unknown key causes neither a write nor a signal.
    if (!values_.erase(key)) return;
    save();
    changed.raise(key);
}

void Prefs::clearAll() {
    values_.clear();
    save();
    // The empty key stands for all of them; setInt and parse both refuse it, so it cannot be
    // mistaken for a real one.
    changed.raise(std::string());
}

void Prefs::save() {
    if (!file_) return;
    std::error_code ec;
    if (keepBeforeWrite_) {
        // A failed copy leaves the flag set, so the next save tries again. If the file has gone
        // meanwhile there is nothing to keep.
        if (fs::exists(fs::symlink_status(*file_, ec)) && !keepBadFile()) return;
        keepBeforeWrite_ = false;
    }
    // The folder is the game's own: only the player reads it.
    fs::path dir = file_->parent_path();
    if (!dir.empty() && !fs::exists(dir, ec)) {
        // The parents get the usual permissions and only the last folder is made with 0700; a
        // folder that already exists keeps what it has.
        fs::create_directories(dir.parent_path(), ec);
        ::mkdir(dir.c_str(), 0700);
    }
    // A temporary file, flushed, renamed over the old one: a crash at any moment leaves the old or the new file.
    if (auto w = writeFileAtomically(*file_, serialise(values_, header_), nullptr, 0600, 0700); !w)
        Log::error("cannot write stored preferences: " + w.error());
}

}  // namespace eng
