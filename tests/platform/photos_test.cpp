// The photo folder: names by date and time, newest first, the 60 newest kept, thumbnails made once, and a full
// disk or a folder that takes no files failing cleanly without touching a photo kept before.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/photos.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace {

// Runs eng::FolderPhotoStore and eng::writeFileAtomically against real directories on disk, each
// test in a fresh TempDir that is deleted with its contents when the test ends. Pictures are short
// texts instead of real images, so reading a kept file back tells which photo it is. A StepClock
// stands in for the system time where names or order matter, and injected WriteFaults imitate a
// full or read-only disk. filesIn then counts what is really on disk, which catches leftovers that
// the store's own listing would not show.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "dollcake-photos-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An empty thumb stands for a picture that arrives without a thumbnail; the default gives it five
// bytes, a size the disk-space cases below count on.
eng::Picture picture(const std::string& body, const std::string& thumb = "thumb") {
    eng::Picture p;
    p.png.assign(body.begin(), body.end());
    p.thumbnail.assign(thumb.begin(), thumb.end());
    return p;
}

std::size_t filesIn(const fs::path& dir) {
    std::size_t n = 0;
    // is_regular_file() adds 0 or 1, so directories don't count while files inside subfolders do.
    for (auto& e : fs::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// A clock the test moves on by one second per photo (or not at all).
struct StepClock {
    std::time_t t = 1798100000;  // a winter day
    int step = 1;
    // The returned function holds a pointer to this clock, so the clock must outlive the store and
    // stay where it is. The tests declare it before the store, which destroys it after.
    eng::FolderPhotoStore::Clock fn() {
        return [this] {
            std::time_t now = t;
            t += step;
            return now;
        };
    }
};

}  // namespace

TEST(PhotoStore, NamesAreDateAndTimeNewestFirstAndTheSameSecondGetsASerial) {
    TempDir dir;
    StepClock clock;
    // A clock that stands still puts all three photos in the same second, so their names can
    // differ only by the serial.
    clock.step = 0;
    eng::FolderPhotoStore store(dir.path / "Doll Cake", {}, clock.fn());
    std::string err;
    auto a = store.keep(picture("one"), err);
    auto b = store.keep(picture("two"), err);
    auto c = store.keep(picture("three"), err);
    ASSERT_TRUE(a && b && c) << err;
    EXPECT_TRUE(a->name.starts_with("doll-cake-20"));
    EXPECT_EQ(b->name, a->name + "-2");
    EXPECT_EQ(c->name, a->name + "-3");
    auto all = store.photos();
    ASSERT_EQ(all.size(), 3u);
    // With equal times the serial has to decide the order: -3 comes before -2, and the name
    // without a serial is the oldest.
    EXPECT_EQ(read(all[0].image), "three");
    EXPECT_EQ(read(all[1].image), "two");
    EXPECT_EQ(read(all[2].image), "one");
    EXPECT_EQ(read(all[0].thumbnail), "thumb");
}

TEST(PhotoStore, KeepsTheSixtyNewestAndLeavesOtherFilesAlone) {
    TempDir dir;
    StepClock clock;
    eng::FolderPhotoStore store(dir.path, {}, clock.fn());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the first photo is kept.
    std::ofstream(dir.path / "holiday.png") << "not ours";
    std::string err;
    // Three more than the limit: photos 0 to 62 are kept in turn, 0, 1 and 2 drop out, and 3 is
    // the oldest left.
    for (int i = 0; i < 63; ++i) ASSERT_TRUE(store.keep(picture("photo " + std::to_string(i)), err)) << err;
    auto all = store.photos();
    ASSERT_EQ(all.size(), eng::PhotoStore::kKeep);
    EXPECT_EQ(read(all.front().image), "photo 62");
    EXPECT_EQ(read(all.back().image), "photo 3");
    // 60 photos, their 60 thumbnails, and the file that is not ours
    EXPECT_EQ(filesIn(dir.path), 121u);
    ASSERT_TRUE(store.removeAll(err)) << err;
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(filesIn(dir.path), 1u);
    EXPECT_EQ(read(dir.path / "holiday.png"), "not ours");
}

TEST(PhotoStore, AFullDiskOrARefusedFolderKeepsNothingNewAndLosesNothingOld) {
    struct Case {
        const char* what;
        eng::WriteFaults faults;
        const char* reason;
    };
    // Space is counted in bytes against a 5-byte thumbnail and a 15-byte photo: 3 runs out within
    // the thumbnail, while 8 covers it and leaves 3 for the photo.
    const Case cases[] = {
        {"no room at all", {.spaceLeft = 0}, "No space left on device"},
        {"room for part of the thumbnail", {.spaceLeft = 3}, "No space left on device"},
        {"room for the thumbnail, not the photo", {.spaceLeft = 8}, "No space left on device"},
        {"a read-only folder", {.readOnly = true}, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        StepClock clock;
        eng::FolderPhotoStore store(dir.path, {}, clock.fn());
        std::string err;
        ASSERT_TRUE(store.keep(picture("the first cake", "thumb"), err));
        // The faults start only after one photo is in, so that each failure has something it could
        // damage.
        store.setFaults(c.faults);
        // Emptied so that the reason found below can only come from the failing call.
        err.clear();
        EXPECT_FALSE(store.keep(picture("the second cake", "thumb"), err));
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        auto all = store.photos();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(read(all[0].image), "the first cake");
        // no half-written file, no leftover temporary
        EXPECT_EQ(filesIn(dir.path), 2u);
        // Default faults lift the limit; the same store must work again after a failure, without
        // being reopened.
        store.setFaults({});
        EXPECT_TRUE(store.keep(picture("the third cake"), err)) << err;
        EXPECT_EQ(store.count(), 2u);
    }
}

TEST(PhotoStore, AFolderThatCannotBeMadeIsOneClearReason) {
    TempDir dir;
    // A regular file in the middle of the path stops the directory from being created even for a
    // user whom permissions would not stop.
    std::ofstream(dir.path / "blocked") << "a file where the folder should be";
    eng::FolderPhotoStore store(dir.path / "blocked" / "Doll Cake");
    std::string err;
    EXPECT_FALSE(store.keep(picture("cake"), err));
    EXPECT_NE(err.find("blocked"), std::string::npos) << err;
    // Counting and listing must also cope with a folder that does not exist, giving nothing.
    EXPECT_EQ(store.count(), 0u);
    EXPECT_TRUE(store.photos().empty());
}

TEST(PhotoStore, AMissingThumbnailIsMadeOnceAndKept) {
    TempDir dir;
    int made = 0;
    // The maker's result depends on the photo it is given, so "small cake" proves it was handed
    // the right file. The counter covers keep() and both listings together.
    eng::FolderPhotoStore store(dir.path, [&made](const fs::path& png, std::string&) {
        ++made;
        std::string s = "small " + read(png);
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(s.begin(), s.end()));
    });
    std::string err;
    ASSERT_TRUE(store.keep(picture("cake", ""), err));
    auto first = store.photos();
    auto second = store.photos();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(read(second[0].thumbnail), "small cake");
    // The thumbnail must be a file of its own, not the full picture given in its place.
    EXPECT_NE(second[0].thumbnail, second[0].image);
}

TEST(PhotoStore, DefaultFolderFollowsThePicturesFolder) {
    const char* oldXdg = std::getenv("XDG_PICTURES_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv or
    // unsetenv changes the variable.
    std::string keepXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string keepHome = oldHome ? oldHome : "";
    ::setenv("XDG_PICTURES_DIR", "/srv/pictures", 1);
    EXPECT_EQ(eng::FolderPhotoStore::defaultFolder("Doll Cake"), fs::path("/srv/pictures/Doll Cake"));
    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(eng::FolderPhotoStore::defaultFolder("Doll Cake"), fs::path("/home/ann/Pictures/Doll Cake"));
    ::unsetenv("HOME");
    // With neither variable set there is no folder to offer, and the result is empty.
    EXPECT_FALSE(eng::FolderPhotoStore::defaultFolder("Doll Cake"));
    // Both variables are unset by now, so one that was missing at the start needs no restoring.
    if (oldXdg) ::setenv("XDG_PICTURES_DIR", keepXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
}

TEST(PreferencesFile, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    fs::path file = dir.path / "prefs.txt";
    std::string err;
    ASSERT_TRUE(eng::writeFileAtomically(file, "old values\n", err));
    // Four bytes are fewer than the 19 of the new text, so the write fails partway; the single
    // file counted below shows that no temporary stays behind.
    eng::WriteFaults full{.spaceLeft = 4};
    EXPECT_FALSE(eng::writeFileAtomically(file, "new values, longer\n", err, &full));
    EXPECT_EQ(read(file), "old values\n");
    EXPECT_EQ(filesIn(dir.path), 1u);
}
