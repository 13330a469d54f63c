// Photos the player keeps: a picture taken of the frame (PictureTaker, supplied by the host that can draw) and
// where kept pictures live (PhotoStore: a folder on desktop; a browser build supplies its own). Both reach the
// game through the engine and may be absent (tests, a build without pictures): the game then keeps nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/services/files.h"

namespace eng {

class Engine;
class Object;

// An encoded picture (PNG bytes) and its thumbnail.
struct Picture {
    std::vector<std::uint8_t> png, thumbnail;
    int width = 0, height = 0;
};

class PictureTaker {
public:
    static constexpr int kWidth = 1280, kHeight = 720;        // a photo, whatever the window
    static constexpr int kThumbWidth = 384, kThumbHeight = 216;
    virtual ~PictureTaker() = default;
    // Draws the current frame off screen at kWidth x kHeight, the design area filling it, with only the objects
    // `include` accepts (and their children) and no overlays.
    virtual Result<Picture> take(Engine& e, const std::function<bool(const Object&)>& include) = 0;
    // A thumbnail (kThumbWidth x kThumbHeight PNG) of a kept photo.
    virtual Result<std::vector<std::uint8_t>> thumbnail(const std::filesystem::path& png) = 0;
};

// One kept photo: a name (its number, date and time) and the files to show.
struct Photo {
    std::string name;
    std::filesystem::path image, thumbnail;
};

class PhotoStore {
public:
    static constexpr std::size_t kKeep = 60;
    virtual ~PhotoStore() = default;
    // Keeps a picture as the newest photo, then lets the oldest beyond kKeep go. On failure nothing kept
    // before is touched. Returns the new photo.
    virtual Result<Photo> keep(const Picture& p) = 0;
    virtual std::vector<Photo> photos() = 0;  // newest first, each with a thumbnail
    virtual std::size_t count() = 0;
    virtual Result<> removeAll() = 0;
};

// The size a PNG file's header gives, read without decoding it; refused when it is no PNG picture.
struct PictureSize { int width = 0, height = 0; };
Result<PictureSize> pngSize(const std::filesystem::path& png);
// Null when the game could have written a picture of this size (as a photo, at most that); else why not.
std::optional<std::string> tooLarge(PictureSize size, int maxWidth, int maxHeight);

// Where a store keeps its photos and their thumbnails (none kept when `thumbnails` is empty), and how the game
// names them: every photo's file name starts with `prefix` (a plain name; another is taken as the default).
struct PhotoPlaces {
    static constexpr const char* kDefaultPrefix = "photo-";
    std::filesystem::path folder, thumbnails;
    std::string prefix = kDefaultPrefix;
};

// Photos as PNG files in a folder, each named by the prefix, its date and time and the number of its place in the
// order kept ("photo-2026-12-24-101503-n7.png"; photos named before there were numbers are older than any numbered
// one, in the order of their dates), thumbnails of the same names in their own folder, made once (when kept, or
// the first time a photo without one is listed). A picture larger than the game makes is refused (one log line)
// and left alone, as are files in the folder that are not ours (another prefix among them). At start it clears
// what killed writers left.
class FolderPhotoStore : public PhotoStore {
public:
    using Thumbnailer = std::function<Result<std::vector<std::uint8_t>>(const std::filesystem::path&)>;
    using Clock = std::function<std::time_t()>;
    explicit FolderPhotoStore(PhotoPlaces places, Thumbnailer thumbnailer = {}, Clock clock = {});

    Result<Photo> keep(const Picture& p) override;
    std::vector<Photo> photos() override;
    std::size_t count() override;
    Result<> removeAll() override;

    const std::filesystem::path& folder() const { return places_.folder; }
    void setFaults(WriteFaults f) { faults_ = f; }
    // The player's photo folder: $XDG_PICTURES_DIR when absolute, else the Pictures folder user-dirs.dirs
    // names, else ~/Pictures; then the app's name. None without any.
    static std::optional<std::filesystem::path> defaultFolder(const std::string& appName);
    // The player's photo folder and, for its thumbnails, the cache folder ($XDG_CACHE_HOME when absolute, else
    // ~/.cache) under `appFolder`; in the browser the thumbnails are stored beside the photos. Photos are named
    // with `prefix`.
    static std::optional<PhotoPlaces> playerPlaces(const std::string& appName, const std::string& appFolder,
                                                   const std::string& prefix);

private:
    struct Entry { std::string name; long long number; std::string stamp; int serial; };
    std::vector<Entry> entries();  // newest first, pictures the game could have made only
    std::filesystem::path imageOf(const std::string& name) const;
    std::filesystem::path thumbOf(const std::string& name) const;
    void tidy();
    bool trim(const std::string& keep);  // true when something went
    PhotoPlaces places_;
    Thumbnailer thumbnailer_;
    Clock clock_;
    WriteFaults faults_;
    std::set<std::string> refused_;  // reported once each
};

}  // namespace eng
