// The photo folder: names numbered in the order kept, newest first, the 60 newest kept and never the one just
// taken, thumbnails made once in their own folder, pictures larger than the game makes refused, what killed
// writers left cleared at start, and a full disk or a folder that takes no files failing cleanly without touching
// a photo kept before; where the player's photos and thumbnails are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/services/photos.h"
#include "platform/sdl/sdl_app.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder of its own. Members are destroyed in reverse order of declaration,
// so a store declared after its TempDir is gone before the folder is removed.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a
        // writable local string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "dollcake-photos-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A file that cannot be opened reads as an empty string, so a missing photo shows up as a failed
// comparison and not as an exception.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The start of a PNG file (signature and header chunk, as far as the size), then `body`: enough for the store,
// which reads no further than the header.
std::string png(int w, int h, const std::string& body = "") {
    // Big-endian, as PNG stores its numbers: 1280 is 0x500 and becomes the bytes 00 00 05 00.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit lengths matter: built from a bare literal, a string would end at its first zero
    // byte. The pieces add up to 8 + 4 + 4 + 4 + 4 + 9 = 33 bytes, and no real checksum is
    // computed.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(std::uint32_t(w)) + be32(std::uint32_t(h)) +
           std::string("\x08\x02\0\0\0\0\0\0\0", 9) + body;
}
// Must equal the number of bytes png() writes before its body; otherwise body() returns part of
// the header or loses the start of the text.
constexpr std::size_t kHeader = 33;

// What a kept photo holds after its header.
std::string body(const fs::path& p) { return read(p).substr(std::min(kHeader, read(p).size())); }

// The text stands in for the image data, so a test can tell photos apart by reading them back with
// body(). The size is the largest the store accepts. An empty `thumb` gives a picture without a
// thumbnail.
eng::Picture picture(const std::string& text, const std::string& thumb = png(384, 216, "thumb")) {
    eng::Picture p;
    std::string image = png(1280, 720, text);
    p.png.assign(image.begin(), image.end());
    p.thumbnail.assign(thumb.begin(), thumb.end());
    return p;
}

// The stream is a temporary that closes at the end of the statement, so the content is on disk
// before the next line builds a store that looks for it.
void write(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Photos and thumbnails lie in separate branches below `dir`, so filesIn() can count either one
// alone, or both together from the top.
eng::PhotoPlaces placesIn(const fs::path& dir) {
    return {dir / "Doll Cake", dir / "cache" / "thumbnails", "doll-cake-"};
}

// Counts through all subfolders and whatever the file is called, so a forgotten temporary shows up
// in the total. It throws if `dir` does not exist.
std::size_t filesIn(const fs::path& dir) {
    std::size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// A clock the test moves on by one second per photo (or not at all).
struct StepClock {
    // The time the next call will return; the step is added after it has been read.
    std::time_t t = 1798100000;  // a winter day
    int step = 1;
    // The returned function holds a pointer to this object, so the StepClock must outlive the
    // store that uses it. Time moves on with each call, whoever makes it.
    eng::FolderPhotoStore::Clock fn() {
        return [this] {
            std::time_t now = t;
            t += step;
            return now;
        };
    }
};

}  // namespace

TEST(PhotoStore, NamesAreNumberedInTheOrderKeptNewestFirst) {
    TempDir dir;
    StepClock clock;
    // With the clock standing still all three photos carry the same date and time, so the number
    // alone can keep their names apart and in order.
    clock.step = 0;
    eng::FolderPhotoStore store(placesIn(dir.path), {}, clock.fn());
    auto a = store.keep(picture("one"));
    auto b = store.keep(picture("two"));
    auto c = store.keep(picture("three"));
    ASSERT_TRUE(a && b && c) << a.error() << b.error() << c.error();
    // Only the start and the end of the name are checked; the date and time between them are left
    // open.
    EXPECT_TRUE(a->name.starts_with("doll-cake-20"));
    EXPECT_TRUE(a->name.ends_with("-n1")) << a->name;
    // Swapping the last digit of the first name gives the whole expected name: "...-n1" becomes
    // "...-n2". This also proves that the date part did not change.
    EXPECT_EQ(b->name, a->name.substr(0, a->name.size() - 1) + "2");
    EXPECT_EQ(c->name, a->name.substr(0, a->name.size() - 1) + "3");
    auto all = store.photos();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(body(all[0].image), "three");
    EXPECT_EQ(body(all[1].image), "two");
    EXPECT_EQ(body(all[2].image), "one");
    EXPECT_EQ(body(all[0].thumbnail), "thumb");
    EXPECT_EQ(all[0].thumbnail.parent_path(), placesIn(dir.path).thumbnails);
}

// An unusable prefix falls back to "photo-" and does not make keep() fail. In each case the folder
// already holds a well-formed photo under a different prefix, which must not be counted, listed as
// the store's own or deleted.
TEST(PhotoStore, PhotosAreNamedByTheHostsPrefixAndOnlyThoseAreTheStores) {
    struct Case {
        const char* what;
        std::optional<std::string> prefix;  // none: the places' default
        std::string named, other;           // how a kept photo starts; a photo of another prefix in the folder
    };
    const Case cases[] = {
        {"the game's prefix", "doll-cake-", "doll-cake-20", "photo-2026-12-24-101503-n1.png"},
        {"none given", std::nullopt, "photo-20", "doll-cake-2026-12-24-101503-n1.png"},
        {"an empty one", "", "photo-20", "doll-cake-2026-12-24-101503-n1.png"},
        {"a path", "../up-", "photo-20", "up-2026-12-24-101503-n1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Leaving the third field out keeps the default prefix, which is what the "none given"
        // case needs; an empty string is a separate case.
        eng::PhotoPlaces places{dir.path / "photos", dir.path / "thumbnails"};
        if (c.prefix) places.prefix = *c.prefix;
        write(places.folder / c.other, png(1280, 720, "another game's"));
        StepClock clock;
        eng::FolderPhotoStore store(places, {}, clock.fn());
        EXPECT_EQ(store.count(), 0u);
        auto kept = store.keep(picture("cake"));
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_TRUE(kept->name.starts_with(c.named)) << kept->name;
        // Taken literally, "../up-" would put the photo one level above the folder.
        EXPECT_EQ(kept->image.parent_path(), places.folder);
        // Removing everything is the harshest check of ownership: the other prefix's photo must
        // come through it byte for byte.
        ASSERT_TRUE(store.removeAll());
        EXPECT_EQ(read(places.folder / c.other), png(1280, 720, "another game's"));
    }
}

TEST(PhotoStore, KeepsTheSixtyNewestAndLeavesOtherFilesAlone) {
    TempDir dir;
    StepClock clock;
    eng::PhotoPlaces places = placesIn(dir.path);
    eng::FolderPhotoStore store(places, {}, clock.fn());
    // Has the right extension but not the prefix, so it must neither use up one of the sixty
    // places nor be trimmed.
    write(places.folder / "holiday.png", "not ours");
    // Three more than the limit: photos 0, 1 and 2 have to go, which leaves 62 down to 3.
    for (int i = 0; i < 63; ++i) {
        auto kept = store.keep(picture("photo " + std::to_string(i)));
        ASSERT_TRUE(kept) << kept.error();
    }
    auto all = store.photos();
    ASSERT_EQ(all.size(), eng::PhotoStore::kKeep);
    EXPECT_EQ(body(all.front().image), "photo 62");
    EXPECT_EQ(body(all.back().image), "photo 3");
    // 60 photos and the file that is not ours; their 60 thumbnails in their own folder
    EXPECT_EQ(filesIn(places.folder), 61u);
    // A trimmed photo takes its thumbnail with it; otherwise 63 would be left here.
    EXPECT_EQ(filesIn(places.thumbnails), 60u);
    auto removed = store.removeAll();
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(store.count(), 0u);
    // Counted from the top folder, so this covers the thumbnails as well: holiday.png is the one
    // file left.
    EXPECT_EQ(filesIn(dir.path), 1u);
    EXPECT_EQ(read(places.folder / "holiday.png"), "not ours");
}

TEST(PhotoStore, ThePhotoJustTakenIsNeverTheOneTrimmed) {
    // Sixty photos already there, each case a way their names' dates or numbers mislead; then one more is taken.
    struct Case {
        const char* what;
        // Must give sixty different names, since a repeated one would overwrite an earlier file
        // and leave the folder below its limit.
        std::function<std::string(int)> name;  // of the i-th photo already there, i = 0 oldest
        std::string oldestGone;                // the one that makes room
    };
    // Earlier than the dates in the first two cases, so a store that sorted by date would take the
    // new photo for the oldest and trim it at once.
    std::time_t now = 1798100000;  // 2026-12-24
    // In the third case dates and numbers disagree: i = 5 gives 2045 with n16, but i = 6 gives
    // 2012 with n19. The numbers run up to n178 and the years up to 2049, so a photo taken in 2026
    // is the newest by its number alone.
    const Case cases[] = {
        {"dated a year ahead (a tablet's clock, a moved time zone)",
         [](int i) { return "doll-cake-2027-12-24-10" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "00.png"; },
         "doll-cake-2027-12-24-100000.png"},
        {"copied from another device, numbered far beyond this one's",
         [](int i) { return "doll-cake-2030-01-01-1200" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "-n" +
                            std::to_string(900 + i) + ".png"; },
         "doll-cake-2030-01-01-120000-n900.png"},
        {"numbered, some deleted by hand, dates all over",
         [](int i) { return "doll-cake-20" + std::to_string(10 + (i * 7) % 40) + "-06-01-120000-n" +
                            std::to_string(1 + 3 * i) + ".png"; },
         "doll-cake-2010-06-01-120000-n1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        eng::PhotoPlaces places = placesIn(dir.path);
        // Exactly as many as the store keeps, so the very next photo forces one out. They are
        // written before the store is built, as a folder filled in an earlier run would be.
        for (int i = 0; i < 60; ++i) write(places.folder / c.name(i), png(1280, 720, "old " + std::to_string(i)));
        // The clock stands still, so the two photos taken below share one date and time and differ
        // by number.
        eng::FolderPhotoStore store(places, {}, [now] { return now; });
        auto kept = store.keep(picture("the new cake"));
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_TRUE(fs::exists(kept->image));
        EXPECT_EQ(store.count(), 60u);
        auto all = store.photos();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(body(all.front().image), "the new cake");
        // Checks which photo made room; the count of 60 alone would also hold if the wrong one had
        // gone.
        EXPECT_FALSE(fs::exists(places.folder / c.oldestGone));
        // and the next one is newer still
        auto next = store.keep(picture("another"));
        ASSERT_TRUE(next) << next.error();
        all = store.photos();
        ASSERT_GE(all.size(), 2u);
        // Two photos in a row, because the second must be numbered after the first and not just
        // after the sixty old ones.
        EXPECT_EQ(body(all[0].image), "another");
        EXPECT_EQ(body(all[1].image), "the new cake");
    }
}

TEST(PhotoStore, AClockThatGoesBackDoesNotReorderThePhotos) {
    TempDir dir;
    StepClock clock;
    // Each reading is an hour earlier than the one before, so the dates run exactly against the
    // order of taking. Sorted by date, photo 61 would be the oldest.
    clock.step = -3600;
    eng::FolderPhotoStore store(placesIn(dir.path), {}, clock.fn());
    for (int i = 0; i < 62; ++i) {
        auto kept = store.keep(picture("photo " + std::to_string(i)));
        ASSERT_TRUE(kept) << kept.error();
    }
    auto all = store.photos();
    ASSERT_EQ(all.size(), 60u);
    EXPECT_EQ(body(all.front().image), "photo 61");
    // 62 photos less the 60 kept: 0 and 1 are gone, although they carry the latest dates.
    EXPECT_EQ(body(all.back().image), "photo 2");
}

TEST(PhotoStore, PhotosFromBeforeNumberingStillShowOldestFirstToGo) {
    TempDir dir;
    eng::PhotoPlaces places = placesIn(dir.path);
    // Names without "-n" are ordered by date and time, then by the suffix for a second photo in
    // the same second. Comparing whole file names would get this wrong: '-' sorts before '.', so
    // "101503-2.png" would come before "101503.png".
    write(places.folder / "doll-cake-2026-12-24-101503.png", png(1280, 720, "first"));
    write(places.folder / "doll-cake-2026-12-24-101503-2.png", png(1280, 720, "second"));
    write(places.folder / "doll-cake-2026-12-25-090000.png", png(1280, 720, "third"));
    // This clock starts on 24 December, before the date of "third", yet the numbered photo must
    // come out newest: any number ranks above none.
    StepClock clock;
    eng::FolderPhotoStore store(places, {}, clock.fn());
    auto kept = store.keep(picture("numbered"));
    ASSERT_TRUE(kept) << kept.error();
    auto all = store.photos();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(body(all[0].image), "numbered");
    EXPECT_EQ(body(all[1].image), "third");
    EXPECT_EQ(body(all[2].image), "second");
    EXPECT_EQ(body(all[3].image), "first");
    // The "-2" of an old name is not taken for a number, so counting starts at 1.
    EXPECT_TRUE(all[0].name.ends_with("-n1")) << all[0].name;
}

// Whatever step of keeping a photo fails, the folder must look as it did before. The faults are
// set after one good photo is in place, so there is something to lose.
TEST(PhotoStore, AFullDiskOrARefusedFolderKeepsNothingNewAndLosesNothingOld) {
    struct Case {
        const char* what;
        // Simulated by the store's own writing code, so the test needs neither a full disk nor
        // changed permissions.
        eng::WriteFaults faults;
        const char* reason;
    };
    // The sizes fit the picture refused below: its thumbnail is 5 bytes and its photo 33 + 15 =
    // 48. With 3 bytes left the thumbnail is cut short; with 40 it fits and leaves 35, too few for
    // the photo.
    const Case cases[] = {
        {"no room at all", {.spaceLeft = 0}, "No space left on device"},
        {"room for part of the thumbnail", {.spaceLeft = 3}, "No space left on device"},
        {"room for the thumbnail, not the photo", {.spaceLeft = 40}, "No space left on device"},
        {"a read-only folder", {.readOnly = true}, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        StepClock clock;
        eng::FolderPhotoStore store(placesIn(dir.path), {}, clock.fn());
        ASSERT_TRUE(store.keep(picture("the first cake")));
        store.setFaults(c.faults);
        // The bare word "thumb" instead of a PNG header keeps the thumbnail at 5 bytes, which the
        // space limits above rely on.
        auto refused = store.keep(picture("the second cake", "thumb"));
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find(c.reason), std::string::npos) << refused.error();
        // The two files expected on disk are the first photo and its thumbnail. In the 40-byte
        // case this means that the second thumbnail, already written in full, was taken away
        // again.
        auto all = store.photos();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(body(all[0].image), "the first cake");
        // no half-written file, no leftover temporary
        EXPECT_EQ(filesIn(dir.path), 2u);
        // The same store must work again once there is room; a failure may not leave it stuck.
        store.setFaults({});
        auto third = store.keep(picture("the third cake"));
        EXPECT_TRUE(third) << third.error();
        EXPECT_EQ(store.count(), 2u);
    }
}

TEST(PhotoStore, AFolderThatCannotBeMadeIsOneClearReason) {
    TempDir dir;
    // A regular file in the middle of the path stops the folders from being created, whatever user
    // runs the test.
    std::ofstream(dir.path / "blocked") << "a file where the folder should be";
    eng::FolderPhotoStore store({dir.path / "blocked" / "Doll Cake", dir.path / "cache"});
    auto refused = store.keep(picture("cake"));
    EXPECT_FALSE(refused);
    // The message has to name the path, so that a player can tell which folder is at fault.
    EXPECT_NE(refused.error().find("blocked"), std::string::npos) << refused.error();
    // Counting and listing must also cope with a folder that does not exist.
    EXPECT_EQ(store.count(), 0u);
    EXPECT_TRUE(store.photos().empty());
}

TEST(PhotoStore, AMissingThumbnailIsMadeOnceAndKept) {
    TempDir dir;
    int made = 0;
    // The result contains the photo's own text, which proves that the thumbnailer was handed the
    // photo's file and that its output is what got stored.
    eng::FolderPhotoStore store(placesIn(dir.path), [&made](const fs::path& file) {
        ++made;
        std::string s = png(384, 216, "small " + body(file));
        return eng::Result<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(s.begin(), s.end()));
    });
    ASSERT_TRUE(store.keep(picture("cake", "")));
    auto first = store.photos();
    // The second listing must find the thumbnail the first one stored, so `made` stays at 1.
    auto second = store.photos();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(body(second[0].thumbnail), "small cake");
    // A photo that has no thumbnail may be listed with its own image in that place, so the two
    // paths have to differ.
    EXPECT_NE(second[0].thumbnail, second[0].image);
}

// Sets environment variables for one test and puts them back after it.
struct Env {
    // The old values in the order they were changed; nullopt marks a variable that was not set,
    // which differs from one set to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const std::string& name, const std::optional<std::string>& value) {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    ~Env() {
        // Backwards, so that a variable set twice ends with the value it had before the first
        // change.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
};

TEST(PhotoStore, ThePlayersPicturesFolderAsTheDesktopNamesIt) {
    // A fake home; "~" below is it. user-dirs.dirs is that of the desktop (XDG_CONFIG_HOME or ~/.config).
    struct Case {
        const char* what;
        // nullopt leaves the variable unset, so the tests do not depend on the desktop they run
        // on.
        std::optional<std::string> pictures, config;  // XDG_PICTURES_DIR, XDG_CONFIG_HOME ("~" for the home)
        std::string userDirs;                          // in ~/.config/user-dirs.dirs, or in XDG_CONFIG_HOME's
        std::string expected;                          // "~/..." or an absolute path; "" none
        bool noHome = false;
    };
    // A refused line counts as not written. In "the last good line wins" the third line holds a
    // command and is dropped, so the second one, Zwei, decides. Where no line is left the answer
    // is ~/Pictures, or no folder at all when there is no home either.
    const Case cases[] = {
        {"nothing set", {}, {}, "", "~/Pictures/Doll Cake"},
        {"a German desktop", {}, {}, "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "~/Bilder/Doll Cake"},
        {"an absolute folder, CRLF, blanks", {}, {}, "  XDG_PICTURES_DIR=\"/srv/family pictures\"  \r\n",
         "/srv/family pictures/Doll Cake"},
        {"the file's own escapes", {}, {}, "XDG_PICTURES_DIR=\"$HOME/Bilder \\\"alt\\\"\"\n",
         "~/Bilder \"alt\"/Doll Cake"},
        {"the last good line wins", {}, {}, "XDG_PICTURES_DIR=\"$HOME/Eins\"\nXDG_PICTURES_DIR=\"$HOME/Zwei\"\n"
                                            "XDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", "~/Zwei/Doll Cake"},
        {"the home itself", {}, {}, "XDG_PICTURES_DIR=\"$HOME/\"\n", "~/Doll Cake"},
        {"XDG_CONFIG_HOME's file", {}, "~/conf", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "~/Fotos/Doll Cake"},
        {"XDG_PICTURES_DIR first", "/srv/pictures", {}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/srv/pictures/Doll Cake"},
        {"a relative XDG_PICTURES_DIR is ignored", "Pictures", {}, "", "~/Pictures/Doll Cake"},
        {"a relative XDG_CONFIG_HOME is ignored", {}, "conf", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "~/Bilder/Doll Cake"},
        // odd values: no folder from the file
        {"a relative value", {}, {}, "XDG_PICTURES_DIR=\"Bilder\"\n", "~/Pictures/Doll Cake"},
        {"unquoted", {}, {}, "XDG_PICTURES_DIR=$HOME/Bilder\n", "~/Pictures/Doll Cake"},
        {"another variable", {}, {}, "XDG_PICTURES_DIR=\"$PWD/Bilder\"\n", "~/Pictures/Doll Cake"},
        {"a command", {}, {}, "XDG_PICTURES_DIR=\"/tmp/`id`\"\n", "~/Pictures/Doll Cake"},
        {"climbing out", {}, {}, "XDG_PICTURES_DIR=\"$HOME/../../etc\"\n", "~/Pictures/Doll Cake"},
        {"a control character", {}, {}, std::string("XDG_PICTURES_DIR=\"$HOME/Bil\x1b" "der\"\n"),
         "~/Pictures/Doll Cake"},
        {"commented out", {}, {}, "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "~/Pictures/Doll Cake"},
        {"no home, an absolute value", {}, "/CONF", "XDG_PICTURES_DIR=\"/srv/p\"\n", "/srv/p/Doll Cake", true},
        {"no home, a value from it", {}, "/CONF", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "", true},
        {"no home at all", {}, {}, "", "", true},
        {"a pipe where the file should be", {}, {}, "FIFO", "~/Pictures/Doll Cake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string home = (dir.path / "home").string();
        // "/CONF" stands for a folder beside the home, for the cases without one: they still need
        // a real, absolute place for the settings file. Other values pass through unchanged,
        // relative ones included.
        auto expand = [&](const std::string& v) {
            if (v.starts_with("~")) return home + v.substr(1);
            if (v.starts_with("/CONF")) return (dir.path / "conf").string() + v.substr(5);
            return v;
        };
        Env env;
        // Has to be set before defaultFolder() is called. Without HOME the local `home` path still
        // exists as a string, but the code under test cannot learn of it.
        env.set("HOME", c.noHome ? std::nullopt : std::optional<std::string>(home));
        env.set("XDG_PICTURES_DIR", c.pictures);
        env.set("XDG_CONFIG_HOME", c.config ? std::optional<std::string>(expand(*c.config)) : std::nullopt);
        // Puts the file where it should be looked for. A relative XDG_CONFIG_HOME is to be
        // ignored, so for "conf" the file goes to ~/.config and the expected ~/Bilder shows that
        // it was read there.
        fs::path conf = c.config && fs::path(expand(*c.config)).is_absolute() ? fs::path(expand(*c.config))
                                                                               : fs::path(home) / ".config";
        if (c.userDirs == "FIFO") {
            fs::create_directories(conf);
            // Nothing ever writes to this pipe, so a plain blocking open for reading would hang
            // the test here.
            ASSERT_EQ(::mkfifo((conf / "user-dirs.dirs").c_str(), 0600), 0);
        } else if (!c.userDirs.empty()) {
            write(conf / "user-dirs.dirs", c.userDirs);
        }
        auto got = eng::FolderPhotoStore::defaultFolder("Doll Cake");
        if (c.expected.empty()) EXPECT_FALSE(got) << got->string();
        else EXPECT_EQ(got.value_or("(none)"), fs::path(expand(c.expected)));
    }
}

TEST(PhotoStore, ThumbnailsGoToTheCacheFolder) {
    TempDir dir;
    std::string home = (dir.path / "home").string();
    struct Case {
        const char* what;
        std::optional<std::string> cache;
        fs::path expected;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME", (dir.path / "cache").string(), dir.path / "cache" / "dollcake" / "thumbnails"},
        {"no XDG_CACHE_HOME", {}, fs::path(home) / ".cache" / "dollcake" / "thumbnails"},
        {"a relative XDG_CACHE_HOME", "cache", fs::path(home) / ".cache" / "dollcake" / "thumbnails"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        env.set("HOME", home);
        // Cleared along with XDG_CONFIG_HOME, so that the photo folder depends on HOME alone while
        // the cache variable changes.
        env.set("XDG_PICTURES_DIR", {});
        env.set("XDG_CONFIG_HOME", {});
        env.set("XDG_CACHE_HOME", c.cache);
        auto places = eng::FolderPhotoStore::playerPlaces("Doll Cake", "dollcake", "doll-cake-");
        ASSERT_TRUE(places);
        EXPECT_EQ(places->folder, fs::path(home) / "Pictures" / "Doll Cake");
        EXPECT_EQ(places->thumbnails, c.expected);
    }
    // The thumbnails of a folder from before move out of its hidden folder (which goes once empty); a
    // thumbnail whose photo was deleted by hand goes too.
    eng::PhotoPlaces places = placesIn(dir.path);
    // One photo with its thumbnail in the old hidden folder, and two thumbnails without a photo,
    // one in the old place and one in the new. Just one of the three thumbnails may survive.
    write(places.folder / "doll-cake-2026-12-24-101503.png", png(1280, 720, "cake"));
    write(places.folder / ".thumbs" / "doll-cake-2026-12-24-101503.png", png(384, 216, "its thumbnail"));
    write(places.folder / ".thumbs" / "doll-cake-2026-12-01-101503.png", "a thumbnail of a photo deleted by hand");
    write(places.thumbnails / "doll-cake-2026-11-01-101503-n4.png", "another");
    {
        // No thumbnailer is passed, so the thumbnail found below can only be the old file, moved.
        eng::FolderPhotoStore store(places);
        auto all = store.photos();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(body(all[0].thumbnail), "its thumbnail");
    }
    EXPECT_FALSE(fs::exists(places.folder / ".thumbs"));
    EXPECT_EQ(filesIn(places.thumbnails), 1u);
    // something of the family's own in the hidden folder stays, and so does the folder
    write(places.folder / ".thumbs" / "notes.txt", "ours");
    // This photo already has a thumbnail in the new folder, so the old copy is dropped. The count
    // of 1 below is then notes.txt alone.
    write(places.folder / ".thumbs" / "doll-cake-2026-12-24-101503.png", "an old copy");
    // Building the store is enough to tidy up; nothing is listed or kept here.
    eng::FolderPhotoStore again(places);
    EXPECT_EQ(read(places.folder / ".thumbs" / "notes.txt"), "ours");
    EXPECT_EQ(filesIn(places.folder / ".thumbs"), 1u);
}

TEST(PhotoStore, TemporariesOfKilledWritersGoAtStart) {
    // A process that has ended: its number names no running one (until reused, which the store allows for).
    pid_t gone = ::fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent. The wait that follows is needed too: until it is reaped, an ended process still
    // holds its number and would look alive.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // A temporary carries the number of the process writing it; this test's own number stands for
    // a writer still at work.
    std::string dead = ".tmp" + std::to_string(gone), alive = ".tmp" + std::to_string(::getpid());
    TempDir dir;
    eng::PhotoPlaces places = placesIn(dir.path);
    // One in each place a writer may have been at work, the old hidden folder included.
    const fs::path leftovers[] = {
        places.folder / ("doll-cake-2026-12-24-101503-n3.png" + dead),
        places.thumbnails / ("doll-cake-2026-12-24-101503-n3.png" + dead),
        places.folder / ".thumbs" / ("doll-cake-2026-12-24-101503.png" + dead),
    };
    // Each of these fails one condition for removal: the writer has ended, the name is one of the
    // store's, and the ending is ".tmp" followed by digits alone.
    const fs::path staying[] = {
        places.folder / ("doll-cake-2026-12-24-101503-n4.png" + alive),  // being written right now
        places.folder / ("holiday.png" + dead),                          // not ours
        places.folder / ("doll-cake-2026-12-24-101503-n5.png.tmp12x"),   // not a temporary of ours
    };
    for (const auto& f : leftovers) write(f, "half a photo");
    for (const auto& f : staying) write(f, "left alone");
    // The clearing is done by the constructor, before any photo is asked for.
    eng::FolderPhotoStore store(places);
    for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : staying) EXPECT_EQ(read(f), "left alone") << f;
    EXPECT_EQ(store.count(), 0u);
}

TEST(PhotoStore, APictureLargerThanTheGameMakesIsRefusedInOneLineAndLeftAlone) {
    TempDir dir;
    eng::PhotoPlaces places = placesIn(dir.path);
    const fs::path huge = places.folder / "doll-cake-2026-12-24-101503-n9.png";
    const fs::path wide = places.folder / "doll-cake-2026-12-24-101504.png";
    const fs::path notPng = places.folder / "doll-cake-2026-12-24-101505.png";
    const fs::path cut = places.folder / "doll-cake-2026-12-24-101506.png";
    // The file is tiny and only its header claims the size. Decoded at 4 bytes a pixel it would
    // take about a gigabyte, so it has to be judged by the header.
    write(huge, png(16000, 16000, "a bomb"));
    // One pixel over the limit, while the 1280x720 photo below is exactly on it and accepted.
    write(wide, png(1281, 720));
    write(notPng, "GIF89a, named as ours");
    // 20 bytes end right after the width (8 + 4 + 4 + 4), so the height is missing.
    write(cut, png(1280, 720).substr(0, 20));
    write(places.folder / "doll-cake-2026-12-24-101507.png", png(1280, 720, "a real one"));
    write(places.folder / "doll-cake-2026-12-24-101508.png", png(640, 360, "a small one"));
    // a thumbnail far larger than one the game makes is made again from its photo
    write(places.thumbnails / "doll-cake-2026-12-24-101507.png", png(16000, 16000));
    std::vector<fs::path> thumbnailed;
    // The log is shared by the whole program; it is emptied so that the counts below start from
    // zero.
    eng::Log::clear();
    eng::Log::setQuiet(true);
    eng::FolderPhotoStore store(places, [&](const fs::path& p) {
        thumbnailed.push_back(p);
        std::string t = png(384, 216, "small");
        return eng::Result<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(t.begin(), t.end()));
    });
    auto all = store.photos();
    // A second listing, so that a refusal logged again each time the folder is read would push the
    // count past 4.
    store.photos();
    EXPECT_EQ(store.count(), 2u);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(body(all[0].image), "a small one");
    EXPECT_EQ(body(all[1].image), "a real one");
    EXPECT_EQ(body(all[1].thumbnail), "small");
    // each refusal once, naming the file and why
    EXPECT_EQ(testsupport::loggedCount("photo refused: "), 4);
    EXPECT_TRUE(testsupport::logged("photo refused: " + huge.string() +
                                    ": 16000x16000 pixels, larger than the 1280x720 the game makes"));
    EXPECT_TRUE(testsupport::logged("photo refused: " + wide.string() +
                                    ": 1281x720 pixels, larger than the 1280x720 the game makes"));
    EXPECT_TRUE(testsupport::logged("photo refused: " + notPng.string() + ": not a PNG picture"));
    EXPECT_TRUE(testsupport::logged("photo refused: " + cut.string() + ": not a PNG picture"));
    EXPECT_EQ(testsupport::loggedCount("thumbnail refused, made again: " +
                                       (places.thumbnails / "doll-cake-2026-12-24-101507.png").string() +
                                       ": 16000x16000 pixels, larger than the 384x216 the game makes"),
              1);
    // thumbnails only from what the game could have made
    for (const auto& p : thumbnailed) EXPECT_TRUE(p != huge && p != wide && p != notPng && p != cut) << p;
    // nothing is lost: the refused files are not the game's to trim or delete
    for (int i = 0; i < 70; ++i) {
        auto kept = store.keep(picture("more"));
        ASSERT_TRUE(kept) << kept.error();
    }
    auto removed = store.removeAll();
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(read(huge), png(16000, 16000, "a bomb"));
    EXPECT_TRUE(fs::exists(wide) && fs::exists(notPng) && fs::exists(cut));
    // Seventy more photos and a full removal have passed, and still no refusal has been logged
    // twice.
    EXPECT_EQ(testsupport::loggedCount("photo refused: "), 4);
    // Quiet is a setting of the shared log, so it is put back for the tests that follow.
    eng::Log::setQuiet(false);
}

TEST(PhotoStore, TheDesktopThumbnailerDecodesNothingLargerThanAPhoto) {
    TempDir dir;
    auto taker = eng::sdl::makePictureTaker();
    // The body is just 4096 zero bytes and not image data. The exact message expected below
    // therefore shows that the size was refused before any decoding was tried.
    write(dir.path / "huge.png", png(16000, 16000, std::string(4096, '\0')));
    auto refused = taker->thumbnail(dir.path / "huge.png");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), (dir.path / "huge.png").string() + ": 16000x16000 pixels, larger than the 1280x720 the game makes");
}

TEST(PreferencesFile, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    fs::path file = dir.path / "prefs.txt";
    ASSERT_TRUE(eng::writeFileAtomically(file, "old values\n"));
    // The new text is 19 bytes long, so the write fails partway through, the moment at which
    // writing straight over the old file would have ruined it.
    eng::WriteFaults full{.spaceLeft = 4};
    auto refused = eng::writeFileAtomically(file, "new values, longer\n", &full);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("No space left"), std::string::npos) << refused.error();
    EXPECT_EQ(read(file), "old values\n");
    // The half-written temporary must be gone as well, leaving the old file alone in the folder.
    EXPECT_EQ(filesIn(dir.path), 1u);
}
