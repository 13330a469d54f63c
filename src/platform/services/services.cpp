/*
 * Answers the game's questions about its device and its files on disk. Pointer events are queued
 * as they arrive and become touches once a frame in beginFrame, while the camera maps between
 * pixels and a fixed design area. Preferences are parsed once at construction, then served from
 * memory, and each change rewrites the whole file before listeners hear of it. Sprite and sound
 * lookups fill caches inside const methods, misses included, so what a name first resolved to
 * stays the answer. The free functions at the end read picture sizes and sound lengths from file
 * headers for those caches.
 */
#include "platform/services/services.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <csignal>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include "platform/engine/engine.h"
#include "platform/services/files.h"

namespace fs = std::filesystem;

namespace eng {

// ---- Input -------------------------------------------------------------------------------------------------------

void Input::pointerDown(Vec2 screen, bool touch, int fingerId) { pending_.push_back({0, screen, touch, fingerId}); }
// Kinds are 0 for a press, 1 for a move and 2 for a lift. The touch flag matters on a press alone:
// beginFrame copies it into the new touch and ignores it otherwise.
void Input::pointerMove(Vec2 screen, int fingerId) { pending_.push_back({1, screen, false, fingerId}); }
void Input::pointerUp(int fingerId) { pending_.push_back({2, {}, false, fingerId}); }

// The result points into touches_, so it must not be kept across beginFrame, which erases and
// appends entries.
const Touch* Input::touch(int finger) const {
    for (auto& t : touches_)
        if (t.finger == finger) return &t;
    return nullptr;
}

// A focus on a finger that is no longer listed falls back to the oldest touch rather than to none.
const Touch* Input::pointer() const {
    if (focus_)
        if (auto* t = touch(*focus_)) return t;
    return touches_.empty() ? nullptr : &touches_.front();
}

// Touches that ended last frame go first, so each lift stays visible for exactly one frame and its
// finger can then press again.
void Input::beginFrame() {
    std::erase_if(touches_, [](const Touch& t) { return t.ended; });
    for (auto& t : touches_) t.began = false;
    std::vector<int> changed;  // fingers that went down or up this frame
    std::size_t i = 0;
    for (; i < pending_.size(); ++i) {
        const Event& ev = pending_[i];
        // Stops at the event instead of skipping it, so the order across fingers is kept. With
        // down 3, up 3, down 4 queued, this frame takes only the first; the next takes the other
        // two.
        if (std::find(changed.begin(), changed.end(), ev.finger) != changed.end()) break;
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.finger == ev.finger; });
        if (ev.kind == 0) {
            if (it != touches_.end()) continue;  // already down
            touches_.push_back({ev.finger, ev.screen, ev.touch, true, false});
            changed.push_back(ev.finger);
        } else if (ev.kind == 1) {
            // A move of a finger that is not down is dropped, except for the mouse, whose hover
            // point is remembered.
            if (it != touches_.end()) it->screen = ev.screen;
            else if (ev.finger == -1) last_ = ev.screen;  // mouse hover
        } else if (it != touches_.end()) {
            it->ended = true;
            changed.push_back(ev.finger);
        }
    }
    // Removes only the events handled above; the rest stay at the front of the queue for the next
    // frame.
    pending_.erase(pending_.begin(), pending_.begin() + long(i));
    // Remembers the oldest touch so that pointerScreen and pointerIsTouch still have an answer
    // once no touch is left.
    if (!touches_.empty()) {
        last_ = touches_.front().screen;
        lastTouch_ = touches_.front().touch;
    }
}

// ---- Camera ------------------------------------------------------------------------------------------------------

float Camera::pixelsPerUnit() const {
    // The floor of 1 pixel keeps the scale above zero when insets cover the whole screen, since
    // screenToWorld and visibleSize divide by it.
    float fw = std::max(1.f, float(w_) - insets_.left - insets_.right);
    float fh = std::max(1.f, float(h_) - insets_.top - insets_.bottom);
    // The tighter axis decides, so the whole design area fits. A 1280 x 720 screen with a 72 pixel
    // bottom inset leaves 648 pixels of height: min(1280 / 12.8, 648 / 7.2) = 90 pixels per unit.
    return std::min(fw / kDesignWidth, fh / kDesignHeight);
}

// The middle of the free part, not of the screen: with that 72 pixel bottom inset on 1280 x 720 it
// is (640, 324).
Vec2 Camera::centrePx() const {
    return {insets_.left + (float(w_) - insets_.left - insets_.right) / 2,
            insets_.top + (float(h_) - insets_.top - insets_.bottom) / 2};
}

// Screen y grows downwards and world y upwards, hence the swapped subtraction. The view is
// orthographic, so depth is passed through without affecting x or y; worldToScreen is the inverse.
Vec3 Camera::screenToWorld(Vec2 px, float depth) const {
    float ppu = pixelsPerUnit();
    Vec2 c = centrePx();
    return {(px.x - c.x) / ppu, (c.y - px.y) / ppu, depth};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
    float ppu = pixelsPerUnit();
    Vec2 c = centrePx();
    return {w.x * ppu + c.x, c.y - w.y * ppu};
}

// Measured over the whole screen; the insets play no part here.
Vec2 Camera::screenToViewport(Vec2 px) const { return {px.x / float(w_), 1.0f - px.y / float(h_)}; }

// Includes the strips under the insets: at 90 pixels per unit, 1280 x 720 shows about 14.2 x 8
// units.
Vec2 Camera::visibleSize() const {
    float ppu = pixelsPerUnit();
    return {float(w_) / ppu, float(h_) / ppu};
}

// ---- Prefs -------------------------------------------------------------------------------------------------------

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
            // A first line that is not the header is still tried as a value line, so a file with a
            // lost header keeps its values but is not complete.
            header = line == headerLine;
            if (header) continue;
        }
        // Only the first "end" closes the file. Anything after it, even a blank line or a second
        // "end", counts as a bad line.
        if (line == "end" && !ended) { ended = true; continue; }
        auto eq = line.find('=');
        int v = 0;
        const char* first = line.data() + (eq == std::string::npos ? 0 : eq + 1);
        const char* last = line.data() + line.size();
        auto r = std::from_chars(first, last, v);
        // The number must fill the rest of the line: "a=7x" stops early, "a=" has no digits,
        // "a=99999999999" does not fit an int, and "a=b=1" splits at the first '=' and leaves
        // "b=1".
        if (ended || eq == std::string::npos || eq == 0 || first == last || r.ec != std::errc() || r.ptr != last) {
            out.badLines.push_back(number);
            continue;
        }
        // When a key occurs twice, the later line wins.
        out.values[line.substr(0, eq)] = v;
    }
    out.complete = header && ended && out.badLines.empty();
    return out;
}

std::string Prefs::serialise(const std::map<std::string, int>& values, const std::string& header) {
    std::string s = header + "\n";
    for (auto& [k, v] : values) s += k + "=" + std::to_string(v) + "\n";
    s += "end\n";
    return s;
}

Prefs::Prefs(fs::path file, std::string header) : file_(std::move(file)), header_(std::move(header)) {
    removeStaleTemporaries();
    std::error_code ec;
    // symlink_status does not follow links, so a link with a missing target counts as present and
    // goes on to the read below. With nothing there, a first start is quietly empty.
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
    // The values that could be read are already in use; the flag makes the first save copy the
    // damaged file aside before replacing it.
    keepBeforeWrite_ = true;
    // Caps the log for a badly damaged file: 13 bad lines give ten messages and one saying 3 more.
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < read.badLines.size() && i < kShown; ++i)
        Log::error("stored preferences: line " + std::to_string(read.badLines[i]) + " unreadable, skipped: " +
                   file_->string());
    if (read.badLines.size() > kShown)
        Log::error("stored preferences: " + std::to_string(read.badLines.size() - kShown) +
                   " more unreadable lines skipped: " + file_->string());
    // No bad line, yet not complete: the header or the closing "end" is missing, as in an empty
    // file.
    if (read.badLines.empty())
        Log::error("stored preferences cut short, kept what was read: " + file_->string());
}

std::optional<fs::path> Prefs::playerFile(const std::string& appFolder) {
    // An unset, empty or relative value falls through to HOME, where the file becomes
    // .local/share/<appFolder>/prefs.txt.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / appFolder / "prefs.txt";
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share" / appFolder / "prefs.txt";
    return std::nullopt;
}

void Prefs::removeStaleTemporaries() const {
    // The eng:: prefix is needed: without it the name would find this member, not the free
    // function. file_ must be set.
    eng::removeStaleTemporaries(file_->parent_path(), file_->filename().string());
}

// True only once the copy is written; save() refuses to replace the original until then. The copy
// limit is far above kMaxFileBytes, so a file too long to load can still be kept.
bool Prefs::keepBadFile() {
    fs::path bad = *file_;
    bad += ".bad";
    // Copied through the same writer as the preferences: a link waiting at ".bad" is replaced, never followed.
    auto text = readFileSafely(*file_, kMaxBadCopyBytes);
    // A failed read is turned into the same kind of result as a failed write, so one branch below
    // reports both.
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
    // Refuses keys that parse could not read back: "a=b" set to 5 would be written as "a=b=5", a
    // bad line at the next start.
    if (key.empty() || key.find_first_of("=\n\r") != std::string::npos) {
        Log::error("preference key not storable: " + key);
        return;
    }
    values_[key] = value;
    save();
    // Raised last, so a listener already sees the new value. It is raised even when the value is
    // unchanged or the write failed.
    changed.raise(key);
}

void Prefs::remove(const std::string& key) {
    // Removing an absent key neither writes the file nor raises the event.
    if (!values_.erase(key)) return;
    save();
    changed.raise(key);
}

void Prefs::clearAll() {
    values_.clear();
    save();
    // The empty key cannot be mistaken for a real one, because setInt refuses it.
    changed.raise(std::string());
}

void Prefs::save() {
    if (!file_) return;
    std::error_code ec;
    if (keepBeforeWrite_) {
        // If the copy fails, nothing is written: the change lives in memory only, and the flag
        // stays set so the next save tries again. A file that has since vanished needs no copy.
        if (fs::exists(fs::symlink_status(*file_, ec)) && !keepBadFile()) return;
        // Cleared after one copy, so later saves do not overwrite the ".bad" file with good
        // contents.
        keepBeforeWrite_ = false;
    }
    // The folder is the game's own: only the player reads it.
    fs::path dir = file_->parent_path();
    // Only the parents are made by create_directories, with default permissions; the last folder
    // is made by mkdir so that it starts as 0700.
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir.parent_path(), ec);
        ::mkdir(dir.c_str(), 0700);
    }
    // A temporary file, flushed, renamed over the old one: a crash at any moment leaves the old or the new file.
    if (auto w = writeFileAtomically(*file_, serialise(values_, header_), nullptr, 0600, 0700); !w)
        Log::error("cannot write stored preferences: " + w.error());
}

// ---- Network -----------------------------------------------------------------------------------------------------

Reachability Network::reachability() const {
    if (override_) return *override_;
#ifdef __EMSCRIPTEN__
    // The browser tells only online from offline, so online is reported as localNetwork.
    // carrierData can come from the override alone.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::localNetwork : Reachability::notReachable;
#else
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Reachability::notReachable;
    Reachability r = Reachability::notReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, so the null test must precede the use of
        // sa_family below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        int fam = a->ifa_addr->sa_family;
        if (fam == AF_INET || fam == AF_INET6) {
            r = Reachability::localNetwork;
            // Leaves the loop rather than the function, so the list is still freed.
            break;
        }
    }
    ::freeifaddrs(list);
    return r;
#endif
}

// ---- UrlOpener ---------------------------------------------------------------------------------------------------

bool UrlOpener::allowed(const std::string& address) {
    std::string head;
    // Without a colon, find gives npos, and npos + 1 wraps to 0: head stays empty and the address
    // is refused. Lower-casing lets "HTTPS:" pass.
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
    // Recorded whether or not a handler is set, and before the handler runs.
    opened_.push_back(address);
    keepLast(opened_, limit_);
    if (handler_) handler_(address);
}

// ---- Assets ------------------------------------------------------------------------------------------------------

Assets::Assets(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

// Looks in the cache first, then scans each root once. Entries are never erased from collections_,
// so the returned pointer outlives later lookups.
const Assets::Collection* Assets::collection(const std::string& name) const {
    if (!isPlainName(name)) return nullptr;  // a name, never a path out of the art folders
    auto it = collections_.find(name);
    if (it != collections_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Collection> c;
    for (auto& root : roots_) {
        fs::path dir = root / "sprites" / name;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        if (!c) c.emplace();
        for (auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".svg") continue;
            std::string frame = entry.path().stem().string();
            // Roots are merged frame by frame, and the earlier root wins when both have the same
            // name.
            if (c->frames.count(frame)) continue;
            auto size = readSvgSize(entry.path());
            // A frame whose size cannot be read is still listed, with size zero.
            c->frames[frame] = FrameInfo{entry.path(), size.value_or(Vec2{})};
        }
    }
    // A miss is stored as an empty optional, so a folder that appears later is not noticed.
    auto& slot = collections_[name];
    slot = std::move(c);
    return slot ? &*slot : nullptr;
}

bool Assets::hasFrame(const std::string& coll, const std::string& frame) const {
    auto* c = collection(coll);
    return c && c->frames.count(frame);
}

Vec2 Assets::frameSize(const std::string& coll, const std::string& frame) const {
    auto* c = collection(coll);
    if (!c) return {};
    auto it = c->frames.find(frame);
    return it == c->frames.end() ? Vec2{} : it->second.size;
}

std::optional<fs::path> Assets::framePath(const std::string& coll, const std::string& frame) const {
    auto* c = collection(coll);
    if (!c) return std::nullopt;
    auto it = c->frames.find(frame);
    if (it == c->frames.end()) return std::nullopt;
    return it->second.path;
}

void Assets::addFrame(const std::string& coll, const std::string& frame, const fs::path& file, Vec2 size) {
    // Fills the cache slot without a disk scan; collection() then answers from it and will not
    // read a folder of that name.
    auto& slot = collections_[coll];
    if (!slot) slot.emplace();
    slot->frames[frame] = FrameInfo{file, size};
}

void Assets::removeFrame(const std::string& coll, const std::string& frame) {
    auto it = collections_.find(coll);
    if (it != collections_.end() && it->second) it->second->frames.erase(frame);
}

std::vector<std::string> Assets::collections() const {
    std::vector<std::string> out;
    for (auto& root : roots_) {
        std::error_code ec;
        fs::path dir = root / "sprites";
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.is_directory()) out.push_back(e.path().filename().string());
    }
    // Two roots may hold the same folder name, and unique only drops neighbours, so the sort must
    // come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> Assets::frames(const std::string& coll) const {
    std::vector<std::string> out;
    if (auto* c = collection(coll))
        for (auto& [k, v] : c->frames) out.push_back(k);
    return out;
}

std::optional<fs::path> Assets::soundPath(const std::string& clip) const {
    if (!isPlainName(clip)) return std::nullopt;
    auto it = sounds_.find(clip);
    if (it == sounds_.end()) {
        std::optional<std::pair<fs::path, double>> found;
        for (auto& root : roots_) {
            fs::path p = root / "sounds" / (clip + ".ogg");
            std::error_code ec;
            if (fs::exists(p, ec)) {
                // An unreadable length becomes 0, but the clip still counts as existing.
                found = std::make_pair(p, readOggLength(p).value_or(0));
                break;
            }
        }
        it = sounds_.emplace(clip, found).first;
    }
    if (!it->second) return std::nullopt;
    return it->second->first;
}

bool Assets::hasSound(const std::string& clip) const { return soundPath(clip).has_value(); }

double Assets::soundLength(const std::string& clip) const {
    // This call also fills the cache, so the at() below finds an entry that holds a value.
    if (!soundPath(clip)) return 0;
    return sounds_.at(clip)->second;
}

std::optional<Vec2> readSvgSize(const fs::path& file) {
    auto in = ReadableFile::open(file, readLimit::art);
    if (!in) return std::nullopt;
    std::string head(std::min<std::size_t>(8192, in->size()), '\0');
    if (!in->readAt(0, head.data(), head.size())) return std::nullopt;
    auto tag = head.find("<svg");
    if (tag == std::string::npos) return std::nullopt;
    auto end = head.find('>', tag);
    // If the tag does not close within the first 8192 bytes, whatever was read of it is searched.
    std::string t = head.substr(tag, end == std::string::npos ? std::string::npos : end - tag);
    auto attr = [&](const std::string& name) -> std::optional<std::string> {
        std::size_t pos = 0;
        while ((pos = t.find(name + "=", pos)) != std::string::npos) {
            // Skips a longer name that merely ends in this one, such as "stroke-width" when
            // looking for "width".
            if (pos > 0 && (std::isalnum((unsigned char)t[pos - 1]) || t[pos - 1] == '-')) { pos += name.size(); continue; }
            std::size_t q = pos + name.size() + 1;
            if (q >= t.size()) return std::nullopt;
            char quote = t[q];
            auto close = t.find(quote, q + 1);
            if (close == std::string::npos) return std::nullopt;
            return t.substr(q + 1, close - q - 1);
        }
        return std::nullopt;
    };
    auto num = [](const std::string& s) -> std::optional<float> {
        char* endp = nullptr;
        float v = std::strtof(s.c_str(), &endp);
        if (endp == s.c_str()) return std::nullopt;
        return v;
    };
    auto w = attr("width"), h = attr("height");
    if (w && h) {
        auto wv = num(*w), hv = num(*h);
        // width="1280" height="720" gives 12.8 x 7.2 units. Missing, unreadable or non-positive
        // values fall through to the viewBox.
        if (wv && hv && *wv > 0 && *hv > 0) return Vec2{*wv / 100.f, *hv / 100.f};
    }
    if (auto vb = attr("viewBox")) {
        std::istringstream vs(*vb);
        float x, y, vw, vh;
        if (vs >> x >> y >> vw >> vh) return Vec2{vw / 100.f, vh / 100.f};
    }
    return std::nullopt;
}

std::optional<double> readOggLength(const fs::path& file) {
    auto in = ReadableFile::open(file, readLimit::sound);
    if (!in) return std::nullopt;
    // Builds a little-endian number byte by byte, whatever the host's order: 44 AC 00 00 gives
    // 0xAC44, or 44100.
    auto le = [](const unsigned char* p, int n) {
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    };
    // The first page holds the identification header: "\x01vorbis", version, channels, rate.
    unsigned char head[58];
    if (in->size() < sizeof head || !in->readAt(0, head, sizeof head) || std::memcmp(head, "OggS", 4) != 0)
        return std::nullopt;
    const unsigned segments = head[26];
    // One segment means a one-byte table after the 27-byte page header, so the packet starts at
    // 28. Its 7-byte mark, 4-byte version and 1-byte channel count put the rate at 40.
    if (segments != 1 || std::memcmp(head + 28, "\x01vorbis", 7) != 0) return std::nullopt;
    const std::uint64_t serial = le(head + 14, 4);
    const std::uint64_t rate = le(head + 40, 4);
    if (rate == 0) return std::nullopt;
    // The last whole page of the stream carries the number of samples in its granule position.
    const std::size_t size = in->size();
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so this tail can hold the whole
    // last page.
    const std::size_t tail = std::min<std::size_t>(size, 65536);
    std::vector<unsigned char> t(tail);
    if (!in->readAt(size - tail, t.data(), tail)) return std::nullopt;
    for (std::size_t at = t.size() >= 27 ? t.size() - 27 : 0; at + 27 <= t.size(); --at) {
        const unsigned char* p = t.data() + at;
        // Walking back from the end, "OggS" may also turn up inside sound data, so the version,
        // the serial and the exact page length must agree too.
        if (std::memcmp(p, "OggS", 4) == 0 && p[4] == 0 && le(p + 14, 4) == serial) {
            std::size_t length = 27 + p[26];
            if (at + length <= t.size())
                for (unsigned i = 0; i < p[26]; ++i) length += p[27 + i];
            if (at + length == t.size()) {
                const std::uint64_t granule = le(p + 6, 8);
                // All bits set means that no packet finishes on this page, so it carries no sample
                // count.
                if (granule == ~std::uint64_t(0)) return std::nullopt;
                return double(granule) / double(rate);
            }
        }
        // at is unsigned, so the loop must stop here before the decrement wraps around.
        if (at == 0) break;
    }
    return std::nullopt;
}

}  // namespace eng
