// Photos the player keeps: a picture taken of the frame (PictureTaker, supplied by the host that can draw) and
// where kept pictures live (PhotoStore: a folder on desktop; a browser build supplies its own). Both reach the
// game through the engine and may be absent (tests, a build without pictures): the game then keeps nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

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
    // `include` accepts (and their children) and no overlays. Null and `error` set when it cannot.
    virtual std::optional<Picture> take(Engine& e, const std::function<bool(const Object&)>& include,
                                        std::string& error) = 0;
    // A thumbnail (kThumbWidth x kThumbHeight PNG) of a kept photo.
    virtual std::optional<std::vector<std::uint8_t>> thumbnail(const std::filesystem::path& png,
                                                               std::string& error) = 0;
};

// One kept photo: a name (its date and time) and the files to show.
struct Photo {
    std::string name;
    std::filesystem::path image, thumbnail;
};

class PhotoStore {
public:
    static constexpr std::size_t kKeep = 60;
    virtual ~PhotoStore() = default;
    // Keeps a picture as the newest photo, then lets the oldest beyond kKeep go. On failure nothing kept
    // before is touched; `error` says why. Returns the new photo.
    virtual std::optional<Photo> keep(const Picture& p, std::string& error) = 0;
    virtual std::vector<Photo> photos() = 0;  // newest first, each with a thumbnail
    virtual std::size_t count() = 0;
    virtual bool removeAll(std::string& error) = 0;
};

// Photos as PNG files in a folder, named by date and time ("doll-cake-2026-12-24-101503.png"), thumbnails in
// its ".thumbs" folder, made once (when kept, or the first time a photo without one is listed). Files in the
// folder that are not ours are left alone.
class FolderPhotoStore : public PhotoStore {
public:
    using Thumbnailer = std::function<std::optional<std::vector<std::uint8_t>>(const std::filesystem::path&, std::string&)>;
    using Clock = std::function<std::time_t()>;
    explicit FolderPhotoStore(std::filesystem::path folder, Thumbnailer thumbnailer = {}, Clock clock = {});

    std::optional<Photo> keep(const Picture& p, std::string& error) override;
    std::vector<Photo> photos() override;
    std::size_t count() override;
    bool removeAll(std::string& error) override;

    const std::filesystem::path& folder() const { return folder_; }
    void setFaults(WriteFaults f) { faults_ = f; }
    // The player's photo folder: $XDG_PICTURES_DIR or ~/Pictures, then the app's name. None without either.
    static std::optional<std::filesystem::path> defaultFolder(const std::string& appName);

private:
    struct Entry { std::string name; std::string stamp; int serial; };
    std::vector<Entry> entries();  // newest first
    std::filesystem::path imageOf(const std::string& name) const;
    std::filesystem::path thumbOf(const std::string& name) const;
    std::filesystem::path folder_;
    Thumbnailer thumbnailer_;
    Clock clock_;
    WriteFaults faults_;
};

}  // namespace eng
