/*
 * Keeps photos as PNG files in one folder, with the file names as the only index. Each name
 * carries a local time stamp and, for further photos in the same second, a serial; entries() reads
 * these back from the folder on each call and sorts newest first. keep() writes a photo and then
 * deletes those beyond the limit, photos() fills in missing thumbnails as it lists, and
 * removeAll() clears only files whose names fit the pattern.
 */
#include "platform/photos.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// Names are both written and recognised by this prefix; photos stored under another one would no
// longer be listed, pruned or removed.
constexpr std::string_view kPrefix = "doll-cake-";
constexpr std::size_t kStampLength = 17;  // YYYY-MM-DD-HHMMSS

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "doll-cake-2026-12-24-101503.png" -> stamp, serial 1; "...-101503-2.png" -> serial 2.
std::optional<std::pair<std::string, int>> parseName(std::string_view file) {
    if (!file.starts_with(kPrefix) || !file.ends_with(".png")) return std::nullopt;
    // The prefix contains no dot, so it cannot overlap the ".png" ending and the subtraction
    // cannot wrap below zero.
    std::string_view rest = file.substr(kPrefix.size(), file.size() - kPrefix.size() - 4);
    if (rest.size() < kStampLength) return std::nullopt;
    std::string_view stamp = rest.substr(0, kStampLength);
    for (std::size_t i : {4u, 7u, 10u})
        if (stamp[i] != '-') return std::nullopt;
    // Only the shape is checked, not the calendar: month 99 would pass.
    if (!digits(stamp.substr(0, 4)) || !digits(stamp.substr(5, 2)) || !digits(stamp.substr(8, 2)) ||
        !digits(stamp.substr(11, 6)))
        return std::nullopt;
    std::string_view tail = rest.substr(kStampLength);
    int serial = 1;
    if (!tail.empty()) {
        // A dash and at most four digits, so the number stays within 9999. Serial 1 is written
        // without a suffix, hence "-1" is refused.
        if (tail[0] != '-' || tail.size() > 5 || !digits(tail.substr(1))) return std::nullopt;
        serial = std::atoi(std::string(tail.substr(1)).c_str());
        if (serial < 2) return std::nullopt;
    }
    return std::make_pair(std::string(stamp), serial);
}

std::string stampOf(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &tm);
    return buf;
}

// The view borrows the vector's memory and is valid only while the vector lives unchanged.
std::string_view bytes(const std::vector<std::uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace

FolderPhotoStore::FolderPhotoStore(fs::path folder, Thumbnailer thumbnailer, Clock clock)
    : folder_(std::move(folder)), thumbnailer_(std::move(thumbnailer)), clock_(std::move(clock)) {
    // The clock always gets a default, whereas the thumbnailer may stay empty and is tested before
    // use.
    if (!clock_) clock_ = [] { return std::time(nullptr); };
}

std::optional<fs::path> FolderPhotoStore::defaultFolder(const std::string& appName) {
    // A variable that is set but empty counts as unset. With neither variable there is no default
    // folder.
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return fs::path(x) / appName;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Pictures" / appName;
    return std::nullopt;
}

fs::path FolderPhotoStore::imageOf(const std::string& name) const { return folder_ / (name + ".png"); }
// Thumbnails share the picture's file name but sit in a subfolder, which the non-recursive walk in
// entries() does not enter.
fs::path FolderPhotoStore::thumbOf(const std::string& name) const { return folder_ / ".thumbs" / (name + ".png"); }

std::vector<FolderPhotoStore::Entry> FolderPhotoStore::entries() {
    std::vector<Entry> out;
    std::error_code ec;
    // A folder that is missing or unreadable gives an empty list rather than an exception.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        auto parsed = parseName(file);
        if (!parsed || !it->is_regular_file(ec)) continue;
        out.push_back({file.substr(0, file.size() - 4), parsed->first, parsed->second});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // Stamps have fixed width and leading zeros, so text order is time order. Serials compare
        // as numbers, which puts 10 after 9 in age, where text would not.
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.serial > b.serial;
    });
    return out;
}

std::optional<Photo> FolderPhotoStore::keep(const Picture& p, std::string& error) {
    std::string stamp = stampOf(clock_());
    int serial = 1;
    for (const Entry& e : entries())
        if (e.stamp == stamp) serial = std::max(serial, e.serial + 1);
    std::string name = std::string(kPrefix) + stamp + (serial > 1 ? "-" + std::to_string(serial) : "");
    // The thumbnail first: the picture itself is what makes a photo kept, so a failure in between leaves none.
    bool thumb = !p.thumbnail.empty();
    if (thumb && !writeFileAtomically(thumbOf(name), bytes(p.thumbnail), error, &faults_)) return std::nullopt;
    if (!writeFileAtomically(imageOf(name), bytes(p.png), error, &faults_)) {
        std::error_code ec;
        // Uses its own error code, so the caller still gets the reason the picture could not be
        // written.
        if (thumb) fs::remove(thumbOf(name), ec);
        return std::nullopt;
    }
    // Read again so that the new photo counts too; from index kKeep on come the oldest.
    auto all = entries();
    for (std::size_t i = kKeep; i < all.size(); ++i) {
        std::error_code ec;
        fs::remove(imageOf(all[i].name), ec);
        fs::remove(thumbOf(all[i].name), ec);
    }
    if (all.size() > kKeep) persistFiles();
    return Photo{name, imageOf(name), thumb ? thumbOf(name) : imageOf(name)};
}

std::vector<Photo> FolderPhotoStore::photos() {
    std::vector<Photo> out;
    for (const Entry& e : entries()) {
        Photo ph{e.name, imageOf(e.name), thumbOf(e.name)};
        std::error_code ec;
        // A thumbnail made here is stored, so later listings find it. If it cannot be made or
        // stored, the photo is still listed.
        if (!fs::exists(ph.thumbnail, ec)) {
            std::string err;
            std::optional<std::vector<std::uint8_t>> made;
            if (thumbnailer_) made = thumbnailer_(ph.image, err);
            if (!made || !writeFileAtomically(ph.thumbnail, bytes(*made), err, &faults_)) {
                // shown from the photo itself, scaled down
                Log::error("no thumbnail for photo " + e.name + ": " + (err.empty() ? "cannot be made" : err));
                ph.thumbnail = ph.image;
            }
        }
        out.push_back(std::move(ph));
    }
    return out;
}

std::size_t FolderPhotoStore::count() { return entries().size(); }

bool FolderPhotoStore::removeAll(std::string& error) {
    bool ok = true;
    for (const Entry& e : entries()) {
        std::error_code ec;
        fs::remove(thumbOf(e.name), ec);
        // remove() also returns false when the file is already gone, which is no failure; only a
        // set error code is. The loop goes on after a failure, and error ends up with the last
        // one.
        if (!fs::remove(imageOf(e.name), ec) && ec) {
            error = imageOf(e.name).string() + ": " + ec.message();
            ok = false;
        }
    }
    persistFiles();
    return ok;
}

}  // namespace eng
