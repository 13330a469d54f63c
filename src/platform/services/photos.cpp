// Photos kept as PNG files in a folder: their names and order, trimming to the newest, thumbnails, and where the
// player's Pictures folder is.
#include "platform/services/photos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/base/core.h"
#include "platform/services/files.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// Keeps photos in a folder whose file names are the only index: parseName turns a name into
// number, stamp and serial, and entries() lists, checks and sorts the files that pass. Keeping,
// trimming, listing, counting and removing all start from a fresh entries(), so files added or
// deleted by hand show up at the next call. A thumbnail has the same file name as its photo, so
// one name finds both. The constructor settles the prefix before it calls tidy(), which needs it
// to tell the store's files from others.
constexpr std::size_t kStampLength = 17;  // YYYY-MM-DD-HHMMSS
// Nine digits, the longest number parseName accepts: a photo numbered higher would have a name
// that no later listing recognises.
constexpr long long kMaxNumber = 999'999'999;
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

bool digits(std::string_view s) {
    // An empty string is refused, so a name ending in a bare "-n" does not pass as numbered.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Parsed {
    long long number = 0;  // 0: a name from before photos were numbered
    std::string stamp;
    int serial = 1;
};

// "photo-2026-12-24-101503-n7.png" -> number 7; the older "photo-2026-12-24-101503.png" -> serial 1,
// "...-101503-2.png" -> serial 2.
std::optional<Parsed> parseName(std::string_view file, std::string_view prefix) {
    // The length test keeps the prefix and ".png" from overlapping in a short name, and keeps the
    // subtraction below from wrapping round.
    if (file.size() < prefix.size() + 4 || !file.starts_with(prefix) || !file.ends_with(".png")) return std::nullopt;
    std::string_view rest = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    if (rest.size() < kStampLength) return std::nullopt;
    std::string_view stamp = rest.substr(0, kStampLength);
    for (std::size_t i : {4u, 7u, 10u})
        if (stamp[i] != '-') return std::nullopt;
    // Only the shape is checked, not the calendar: a month of 99 passes. Stamps are compared as
    // text later, so that does no harm to the sorting.
    if (!digits(stamp.substr(0, 4)) || !digits(stamp.substr(5, 2)) || !digits(stamp.substr(8, 2)) ||
        !digits(stamp.substr(11, 6)))
        return std::nullopt;
    Parsed out;
    out.stamp = std::string(stamp);
    std::string_view tail = rest.substr(kStampLength);
    if (tail.empty()) return out;
    if (tail.starts_with("-n")) {
        std::string_view n = tail.substr(2);
        // Nine digits fit the number easily, so from_chars cannot overflow. Leading zeros pass:
        // "-n007" and "-n7" both read as 7, and entries() then needs its further sort keys.
        if (!digits(n) || n.size() > 9) return std::nullopt;
        std::from_chars(n.data(), n.data() + n.size(), out.number);
        if (out.number < 1) return std::nullopt;
        return out;
    }
    // A dash and one to four digits, which always fit an int.
    if (tail[0] != '-' || tail.size() > 5 || !digits(tail.substr(1))) return std::nullopt;
    std::from_chars(tail.data() + 1, tail.data() + tail.size(), out.serial);
    // "-1" is refused because a name without a suffix already stands for serial 1.
    if (out.serial < 2) return std::nullopt;
    return out;
}

// Local time in zero-padded fields, 17 characters for a four-digit year, so comparing two stamps
// as text compares their dates.
std::string stampOf(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &tm);
    return buf;
}

// Borrows the vector's memory without copying; the vector must outlive the view.
std::string_view bytes(const std::vector<std::uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// A relative path counts as unset, so the folder never depends on the directory the game was
// started from.
std::optional<fs::path> absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v || !fs::path(v).is_absolute()) return std::nullopt;
    return fs::path(v);
}

// The Pictures folder user-dirs.dirs names: the last XDG_PICTURES_DIR="$HOME/..." or ="/..." line in the
// file's own quoting (a backslash keeps the next character); anything a shell would expand or that climbs
// with "..", and a "$HOME" value without a home, is no folder.
std::optional<fs::path> picturesIn(std::string_view text, const std::optional<fs::path>& home) {
    // Each usable line overwrites this, so the last one wins; a later line that is refused leaves
    // the earlier find standing.
    std::optional<fs::path> found;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        if (!line.starts_with(kKey)) continue;
        std::string_view value = line.substr(kKey.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // "$HOMES/x" does not count as the home folder: its "$" stays in the value and gets the
        // line refused below.
        bool fromHome = value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/');
        if (fromHome) value.remove_prefix(5);
        std::string v;
        bool ok = true;
        for (std::size_t i = 0; i < value.size() && ok; ++i) {
            char c = value[i];
            if (c == '\\') {
                // Steps over the escaped character, so an escaped quote or "$" is kept as plain
                // text. A backslash with nothing after it refuses the line, which also catches a
                // value whose closing quote was itself escaped.
                if (i + 1 < value.size()) v += value[++i];
                else ok = false;
            } else if (c == '"' || c == '$' || c == '`') {
                ok = false;
            } else {
                v += c;
            }
        }
        if (!ok || std::any_of(v.begin(), v.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }))
            continue;
        fs::path p;
        if (fromHome) {
            if (!home) continue;
            // Joining an absolute path would discard the home folder, so the leading slash goes:
            // "$HOME/Pictures" leaves "/Pictures", which becomes home / "Pictures".
            p = *home / std::string_view(v).substr(v.starts_with('/') ? 1 : 0);
        } else {
            if (!v.starts_with('/')) continue;
            p = v;
        }
        // Compared part by part: "a..b" is a fine folder name, "a/../b" is refused.
        if (std::any_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; })) continue;
        found = p;
    }
    return found;
}

}  // namespace

// Opening with O_NONBLOCK keeps a pipe that has no writer from hanging the call; what was opened
// is then checked before anything is read from it.
Result<PictureSize> pngSize(const fs::path& png) {
    // Only the signature and the header chunk: 8 + 4 + 4 + 4 + 4 bytes.
    int fd = ::open(png.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    unsigned char h[24];
    std::size_t got = 0;
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced in between.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A read may return fewer bytes than asked for or be interrupted, hence the loop. A file
        // shorter than 24 bytes ends it early and is refused by the `got` test below.
        while (got < sizeof h) {
            ssize_t n = ::read(fd, h + got, sizeof h - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
    } else {
        ::close(fd);
        return fail("not a plain file");
    }
    ::close(fd);
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](int at) {
        // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of
        // 0x80 or more would run into the sign bit.
        return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) | (std::uint32_t(h[at + 2]) << 8) |
               std::uint32_t(h[at + 3]);
    };
    // At 8 stands the header chunk's length, at 12 its type, at 16 the width and at 20 the height,
    // highest byte first: 00 00 05 00 is 5 * 256 = 1280.
    if (got < sizeof h || std::memcmp(h, kSignature, 8) != 0 || be32(8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        return fail("not a PNG picture");
    }
    std::uint32_t w = be32(16), hgt = be32(20);
    // The upper bound keeps the casts to int below from turning negative, which would slip past
    // the limits in tooLarge.
    if (w == 0 || hgt == 0 || w > 0x7fffffffu || hgt > 0x7fffffffu) return fail("a PNG header of no size");
    return PictureSize{int(w), int(hgt)};
}

// Each side has its own limit and may equal it: against 1280x720, a 1280x720 picture passes and a
// 720x1280 one is refused for its height.
std::optional<std::string> tooLarge(PictureSize s, int maxWidth, int maxHeight) {
    if (s.width <= maxWidth && s.height <= maxHeight) return std::nullopt;
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " pixels, larger than the " +
           std::to_string(maxWidth) + "x" + std::to_string(maxHeight) + " the game makes";
}

FolderPhotoStore::FolderPhotoStore(PhotoPlaces places, Thumbnailer thumbnailer, Clock clock)
    : places_(std::move(places)), thumbnailer_(std::move(thumbnailer)), clock_(std::move(clock)) {
    // The prefix starts file names in the folder: never a path, and never empty (every file would be ours).
    if (!isPlainName(places_.prefix)) places_.prefix = PhotoPlaces::kDefaultPrefix;
    // keep() calls the clock without testing it, and calling an empty std::function throws.
    if (!clock_) clock_ = [] { return std::time(nullptr); };
    tidy();
}

std::optional<fs::path> FolderPhotoStore::defaultFolder(const std::string& appName) {
    if (auto x = absoluteEnv("XDG_PICTURES_DIR")) return *x / appName;
    auto home = absoluteEnv("HOME");
    auto config = absoluteEnv("XDG_CONFIG_HOME");
    if (!config && home) config = *home / ".config";
    if (config) {
        fs::path file = *config / "user-dirs.dirs";
        std::error_code ec;
        // The link itself is looked at, so a link to nothing counts as present and is reported
        // below instead of passing for a missing file.
        if (fs::exists(fs::symlink_status(file, ec))) {
            // a pipe or a device there would hold the game up at start
            auto text = fs::is_regular_file(file, ec) ? readFileSafely(file, kMaxUserDirsBytes)
                                                      : Result<std::string>(fail("not a plain file"));
            if (text) {
                // A file that reads well but names no usable folder falls through to ~/Pictures
                // without a log line.
                if (auto p = picturesIn(*text, home)) return *p / appName;
            } else {
                Log::error("the Pictures folder is not read from " + file.string() + ": " + text.error());
            }
        }
    }
    if (home) return *home / "Pictures" / appName;
    return std::nullopt;
}

std::optional<PhotoPlaces> FolderPhotoStore::playerPlaces(const std::string& appName, const std::string& appFolder,
                                                          const std::string& prefix) {
    auto folder = defaultFolder(appName);
    if (!folder) return std::nullopt;
#ifdef __EMSCRIPTEN__
    // The page's stored folder is the game's own, and stored thumbnails need not be made again after a reload.
    (void)appFolder;
    return PhotoPlaces{*folder, *folder / ".thumbs", prefix};
#else
    auto cache = absoluteEnv("XDG_CACHE_HOME");
    if (!cache)
        if (auto home = absoluteEnv("HOME")) cache = *home / ".cache";
    // With neither a cache nor a home folder the thumbnails path stays empty, and the store then
    // shows each photo from its own file.
    return PhotoPlaces{*folder, cache ? *cache / appFolder / "thumbnails" : fs::path(), prefix};
#endif
}

// Adds back the four characters that entries() cut off the file name.
fs::path FolderPhotoStore::imageOf(const std::string& name) const { return places_.folder / (name + ".png"); }
fs::path FolderPhotoStore::thumbOf(const std::string& name) const { return places_.thumbnails / (name + ".png"); }

void FolderPhotoStore::tidy() {
    const fs::path& thumbs = places_.thumbnails;
    const std::string& prefix = places_.prefix;
    removeStaleTemporaries(places_.folder, prefix);
    if (!thumbs.empty()) removeStaleTemporaries(thumbs, prefix);
    // A kill between keeping a photo and trimming the oldest leaves one too many.
    std::error_code ec;
    // No entry has an empty name, so trim({}) protects none and simply leaves the newest kKeep.
    bool changed = fs::is_directory(places_.folder, ec) && trim({});
    // Thumbnails used to live in a hidden folder among the photos: they move to their own (or go, to be made
    // again), and the folder goes once nothing else is in it.
    fs::path old = places_.folder / ".thumbs";
    // When the thumbnails are meant to live in ".thumbs", as in the browser, the two paths are
    // equal and nothing moves. A link by that name is not followed.
    if (old != thumbs && fs::is_directory(fs::symlink_status(old, ec))) {
        removeStaleTemporaries(old, prefix);
        if (!thumbs.empty()) fs::create_directories(thumbs, ec);
        for (fs::directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            std::error_code e2;
            // Files of any other shape stay where they are, and the folder then stays too, since
            // the removal below works only on an empty one.
            if (!parseName(file, prefix) || !it->is_regular_file(e2)) continue;
            fs::path to = thumbs / file;
            bool moved = false;
            // A thumbnail already in the new place wins over the old one, which a rename would put
            // in its stead. A rename that fails, as between two file systems, leaves `moved`
            // false: the old file is deleted and photos() makes a new one when it lists the photo.
            if (!thumbs.empty() && !fs::exists(fs::symlink_status(to, e2))) {
                fs::rename(it->path(), to, e2);
                moved = !e2;
            }
            if (!moved) fs::remove(it->path(), e2);
            changed = true;
        }
        std::error_code e3;
        fs::remove(old, e3);  // only when empty
    }
    // A thumbnail whose photo is gone (deleted by hand) is of no use.
    if (!thumbs.empty() && fs::is_directory(places_.folder, ec)) {
        for (fs::directory_iterator it(thumbs, ec), end; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            std::error_code e2;
            if (!parseName(file, prefix) || !it->is_regular_file(e2) || fs::exists(places_.folder / file, e2)) continue;
            if (fs::remove(it->path(), e2)) changed = true;
        }
    }
    if (changed) persistFiles();
}

std::vector<FolderPhotoStore::Entry> FolderPhotoStore::entries() {
    std::vector<Entry> out;
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and gives an empty list; an error midway ends the
    // loop with what was read so far.
    for (fs::directory_iterator it(places_.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        auto parsed = parseName(file, places_.prefix);
        std::error_code e2;
        if (!parsed || !it->is_regular_file(e2)) continue;
        auto size = pngSize(it->path());
        std::string why =
            size ? tooLarge(*size, PictureTaker::kWidth, PictureTaker::kHeight).value_or("") : size.error();
        if (!why.empty()) {
            // insert() reports true only for a name not yet in the set, so repeated listings log a
            // refused file once.
            if (refused_.insert(file).second) Log::error("photo refused: " + it->path().string() + ": " + why);
            continue;
        }
        // Forgets a file that has become acceptable, so it is logged again should it go bad later.
        refused_.erase(file);
        out.push_back({file.substr(0, file.size() - 4), parsed->number, parsed->stamp, parsed->serial});
    }
    // Numbered photos in the order they were kept, then those from before by their date.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // Photos without a number carry 0 and so sort after all numbered ones, which start at 1:
        // n12, n7, then the unnumbered by stamp and serial.
        if (a.number != b.number) return a.number > b.number;
        if (a.stamp != b.stamp) return a.stamp > b.stamp;
        if (a.serial != b.serial) return a.serial > b.serial;
        // File names in one folder differ, so this last key settles every tie and the order is the
        // same at each listing.
        return a.name > b.name;
    });
    return out;
}

Result<Photo> FolderPhotoStore::keep(const Picture& p) {
    long long number = 1;
    // One above the highest number listed; gaps are not filled: with 3 and 7 present the next is
    // 8, and an empty folder starts at 1. Unnumbered photos count as 0 and do not raise it.
    for (const Entry& e : entries()) number = std::max(number, e.number + 1);
    if (number > kMaxNumber)
        return fail(places_.folder.string() + ": no photo number left (one is numbered " + std::to_string(kMaxNumber) +
                    ")");
    // The number, not the stamp, carries the order, so two photos in one second or a clock set
    // back still sort as they were kept.
    std::string name = places_.prefix + stampOf(clock_()) + "-n" + std::to_string(number);
    // The thumbnail first: the picture itself is what makes a photo kept, so a failure in between leaves none.
    bool thumb = !p.thumbnail.empty() && !places_.thumbnails.empty();
    if (thumb) {
        if (auto w = writeFileAtomically(thumbOf(name), bytes(p.thumbnail), &faults_); !w) return fail(w.error());
    }
    if (auto w = writeFileAtomically(imageOf(name), bytes(p.png), &faults_); !w) {
        std::error_code ec;
        // Takes back the thumbnail written just before, which would otherwise belong to no photo.
        if (thumb) fs::remove(thumbOf(name), ec);
        return fail(w.error());
    }
    if (trim(name)) persistFiles();
    // Without a thumbnail of its own the photo's file stands in, so the path is never empty.
    return Photo{name, imageOf(name), thumb ? thumbOf(name) : imageOf(name)};
}

// The photo just kept (`keep`) stays whatever else the folder holds; the oldest beyond the limit go.
bool FolderPhotoStore::trim(const std::string& keep) {
    auto all = entries();
    // Brings the protected photo to the front and leaves the others newest first, so everything
    // from index kKeep on is the oldest. With 61 entries only index 60 goes, even if the protected
    // photo had sorted last.
    std::stable_partition(all.begin(), all.end(), [&](const Entry& e) { return e.name == keep; });
    for (std::size_t i = kKeep; i < all.size(); ++i) {
        std::error_code ec;
        fs::remove(imageOf(all[i].name), ec);
        if (!places_.thumbnails.empty()) fs::remove(thumbOf(all[i].name), ec);
    }
    return all.size() > kKeep;
}

std::vector<Photo> FolderPhotoStore::photos() {
    std::vector<Photo> out;
    for (const Entry& e : entries()) {
        Photo ph{e.name, imageOf(e.name), places_.thumbnails.empty() ? imageOf(e.name) : thumbOf(e.name)};
        // With no thumbnail folder nothing is made or checked: both paths already point to the
        // photo.
        if (places_.thumbnails.empty()) {
            out.push_back(std::move(ph));
            continue;
        }
        std::error_code ec;
        // A thumbnail that is simply absent is made without a log line. A link to nothing counts
        // as present, fails pngSize and is made again.
        bool have = fs::exists(fs::symlink_status(ph.thumbnail, ec));
        if (have) {
            // A thumbnail bigger than one the game makes is not shown: it is made again from the photo.
            auto size = pngSize(ph.thumbnail);
            std::string why = size ? tooLarge(*size, PictureTaker::kThumbWidth, PictureTaker::kThumbHeight).value_or("")
                                   : size.error();
            if (!why.empty()) {
                Log::error("thumbnail refused, made again: " + ph.thumbnail.string() + ": " + why);
                have = false;
            }
        }
        if (!have) {
            // This error stands when no thumbnailer was given; otherwise the result of making or
            // writing the thumbnail replaces it.
            Result<> made = fail("cannot be made");
            if (thumbnailer_) {
                auto png = thumbnailer_(ph.image);
                made = png ? writeFileAtomically(ph.thumbnail, bytes(*png), &faults_) : Result<>(fail(png.error()));
            }
            if (!made) {
                // shown from the photo itself, scaled down
                Log::error("no thumbnail for photo " + e.name + ": " + made.error());
                ph.thumbnail = ph.image;
            }
        }
        out.push_back(std::move(ph));
    }
    return out;
}

// Reads the header of each candidate file through entries(), so refused pictures are not counted
// and the cost grows with the folder.
std::size_t FolderPhotoStore::count() { return entries().size(); }

Result<> FolderPhotoStore::removeAll() {
    // One failure does not stop the rest; the last one is what the caller gets. Only listed photos
    // go, so refused pictures and files with other names stay.
    Result<> done = ok();
    for (const Entry& e : entries()) {
        std::error_code ec;
        if (!places_.thumbnails.empty()) fs::remove(thumbOf(e.name), ec);
        // remove() returns false without an error when the file is already gone, which is no
        // failure here.
        if (!fs::remove(imageOf(e.name), ec) && ec) done = fail(imageOf(e.name).string() + ": " + ec.message());
    }
    persistFiles();
    return done;
}

}  // namespace eng
