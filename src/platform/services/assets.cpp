// The asset catalogue, and the SVG and Ogg header readers it sizes frames and clips with.
#include "platform/services/assets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/services/files.h"

namespace fs = std::filesystem;

namespace eng {

// The order of the roots matters: for a frame or a clip present under several of them, the first
// root that has it wins.
Assets::Assets(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

// Looks a collection up in the cache and, on the first request for a name, scans its folder under
// each root. The result is remembered even when no folder exists, so files that appear on disk
// later are not noticed.
const Assets::Collection* Assets::collection(const std::string& name) const {
    if (!isPlainName(name)) return nullptr;  // a name, never a path out of the art folders
    auto it = collections_.find(name);
    // An entry holding nothing is a remembered miss, so an unknown name does not touch the disk
    // again.
    if (it != collections_.end()) return it->second ? &*it->second : nullptr;
    // Stays empty until a folder is found, which keeps a missing collection apart from one whose
    // folder has no frames.
    std::optional<Collection> c;
    for (auto& root : roots_) {
        fs::path dir = root / "sprites" / name;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        if (!c) c.emplace();
        for (auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".svg") continue;
            std::string frame = entry.path().stem().string();
            // Folders of the same name merge across the roots; a frame already taken from an
            // earlier root is kept.
            if (c->frames.count(frame)) continue;
            auto size = readSvgSize(entry.path());
            // A frame whose size can't be read still exists, with a size of zero.
            c->frames[frame] = FrameInfo{entry.path(), size.value_or(Vec2{})};
        }
    }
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

// Creates the cache entry itself when there is none. From then on collection() finds that entry
// and doesn't scan the folders for this name. An existing frame of the same name is replaced.
void Assets::addFrame(const std::string& coll, const std::string& frame, const fs::path& file, Vec2 size) {
    auto& slot = collections_[coll];
    if (!slot) slot.emplace();
    slot->frames[frame] = FrameInfo{file, size};
}

// Forgets the frame in the cache only: the file stays, and a collection not cached yet is left
// alone. Removing the last frame leaves an empty collection, not a missing one.
void Assets::removeFrame(const std::string& coll, const std::string& frame) {
    auto it = collections_.find(coll);
    if (it != collections_.end() && it->second) it->second->frames.erase(frame);
}

// Lists the folders on disk afresh at each call, past the cache, so a collection made only by
// addFrame() is not in the result.
std::vector<std::string> Assets::collections() const {
    std::vector<std::string> out;
    for (auto& root : roots_) {
        std::error_code ec;
        fs::path dir = root / "sprites";
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.is_directory()) out.push_back(e.path().filename().string());
    }
    // std::unique drops neighbouring duplicates only, so names found under two roots must be
    // sorted together first.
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

// Finds the clip once and caches path and length together, misses included; soundLength() relies
// on this entry.
std::optional<fs::path> Assets::soundPath(const std::string& clip) const {
    if (!isPlainName(clip)) return std::nullopt;
    auto it = sounds_.find(clip);
    if (it == sounds_.end()) {
        std::optional<std::pair<fs::path, double>> found;
        for (auto& root : roots_) {
            fs::path p = root / "sounds" / (clip + ".ogg");
            std::error_code ec;
            if (fs::exists(p, ec)) {
                // A clip whose length can't be read is still found, with length 0.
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
    // This call comes first because it fills sounds_; once it has succeeded, the entry below
    // exists and holds a value.
    if (!soundPath(clip)) return 0;
    return sounds_.at(clip)->second;
}

std::optional<Vec2> readSvgSize(const fs::path& file) {
    auto in = ReadableFile::open(file, readLimit::art);
    if (!in) return std::nullopt;
    // readAt() fails unless it gets every byte asked for, so a file shorter than 8192 bytes must
    // lower the request.
    std::string head(std::min<std::size_t>(8192, in->size()), '\0');
    if (!in->readAt(0, head.data(), head.size())) return std::nullopt;
    auto tag = head.find("<svg");
    if (tag == std::string::npos) return std::nullopt;
    auto end = head.find('>', tag);
    // When the tag runs past the bytes read, the attributes seen so far are still searched.
    std::string t = head.substr(tag, end == std::string::npos ? std::string::npos : end - tag);
    auto attr = [&](const std::string& name) -> std::optional<std::string> {
        std::size_t pos = 0;
        while ((pos = t.find(name + "=", pos)) != std::string::npos) {
            // Skips a longer name that merely ends in this one: in stroke-width="2" width="640"
            // the first match follows a '-', so the search goes on to the second.
            if (pos > 0 && (std::isalnum((unsigned char)t[pos - 1]) || t[pos - 1] == '-')) { pos += name.size(); continue; }
            std::size_t q = pos + name.size() + 1;
            if (q >= t.size()) return std::nullopt;
            // Whichever quote character opens the value must also close it.
            char quote = t[q];
            auto close = t.find(quote, q + 1);
            if (close == std::string::npos) return std::nullopt;
            return t.substr(q + 1, close - q - 1);
        }
        return std::nullopt;
    };
    auto num = [](const std::string& s) -> std::optional<float> {
        char* endp = nullptr;
        // strtof stops at the first character that isn't part of the number, so "640px" gives 640.
        float v = std::strtof(s.c_str(), &endp);
        if (endp == s.c_str()) return std::nullopt;
        return v;
    };
    auto w = attr("width"), h = attr("height");
    // Both must be present, numeric and above zero; otherwise the viewBox decides. A width of 1280
    // and a height of 720 give 12.8 x 7.2 units.
    if (w && h) {
        auto wv = num(*w), hv = num(*h);
        if (wv && hv && *wv > 0 && *hv > 0) return Vec2{*wv / 100.f, *hv / 100.f};
    }
    if (auto vb = attr("viewBox")) {
        std::istringstream vs(*vb);
        float x, y, vw, vh;
        // Only the last two numbers count: "0 0 640 360" gives 6.4 x 3.6 units.
        if (vs >> x >> y >> vw >> vh) return Vec2{vw / 100.f, vh / 100.f};
    }
    return std::nullopt;
}

std::optional<double> readOggLength(const fs::path& file) {
    auto in = ReadableFile::open(file, readLimit::sound);
    if (!in) return std::nullopt;
    // Assembles a little-endian number from its highest byte down: 44 AC 00 00 in hex gives
    // 0xAC44, which is 44100.
    auto le = [](const unsigned char* p, int n) {
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    };
    // The first page holds the identification header: "\x01vorbis", version, channels, rate.
    unsigned char head[58];
    // 58 bytes are the 27-byte page header, one segment-table byte and the 30-byte identification
    // header.
    if (in->size() < sizeof head || !in->readAt(0, head, sizeof head) || std::memcmp(head, "OggS", 4) != 0)
        return std::nullopt;
    // With exactly one segment the packet starts at byte 28, which the fixed offsets here depend
    // on.
    const unsigned segments = head[26];
    if (segments != 1 || std::memcmp(head + 28, "\x01vorbis", 7) != 0) return std::nullopt;
    const std::uint64_t serial = le(head + 14, 4);
    // The rate follows the 7-byte signature, 4 bytes of version and 1 of channels: 28 + 7 + 4 + 1
    // = 40.
    const std::uint64_t rate = le(head + 40, 4);
    if (rate == 0) return std::nullopt;
    // The last whole page of the stream carries the number of samples in its granule position.
    const std::size_t size = in->size();
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so the last one fits in this tail
    // whole.
    const std::size_t tail = std::min<std::size_t>(size, 65536);
    std::vector<unsigned char> t(tail);
    if (!in->readAt(size - tail, t.data(), tail)) return std::nullopt;
    // Walks back from the last place a page header could fit. The break at 0 is needed because at
    // is unsigned and would wrap.
    for (std::size_t at = t.size() >= 27 ? t.size() - 27 : 0; at + 27 <= t.size(); --at) {
        const unsigned char* p = t.data() + at;
        if (std::memcmp(p, "OggS", 4) == 0 && p[4] == 0 && le(p + 14, 4) == serial) {
            std::size_t length = 27 + p[26];
            if (at + length <= t.size())
                for (unsigned i = 0; i < p[26]; ++i) length += p[27 + i];
            // The page must end exactly where the file does, so the letters "OggS" occurring by
            // chance inside audio data are passed over.
            if (at + length == t.size()) {
                const std::uint64_t granule = le(p + 6, 8);
                // All bits set means that no packet ends on this page, so it carries no position.
                if (granule == ~std::uint64_t(0)) return std::nullopt;
                // A granule position of 441000 at 44100 Hz gives 10 seconds.
                return double(granule) / double(rate);
            }
        }
        if (at == 0) break;
    }
    return std::nullopt;
}

}  // namespace eng
