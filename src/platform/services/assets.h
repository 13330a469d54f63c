// The asset catalogue: which sprite frames and sound clips exist under the art folders, their sizes and lengths,
// read from file headers only. Needs core.h's Vec2; offers Assets, readSvgSize and readOggLength.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/core.h"

namespace eng {

// Knows which sprite frames and sound clips exist, their sizes and lengths, without loading pixels or samples.
class Assets {
public:
    explicit Assets(std::vector<std::filesystem::path> roots);

    bool hasFrame(const std::string& collection, const std::string& frame) const;
    Vec2 frameSize(const std::string& collection, const std::string& frame) const;  // world units
    std::optional<std::filesystem::path> framePath(const std::string& collection, const std::string& frame) const;
    std::vector<std::string> collections() const;
    std::vector<std::string> frames(const std::string& collection) const;

    // Frames made while the game runs (photos): a PNG or SVG file shown as a frame of `collection`, `size` in
    // world units. Such a collection holds only frames added this way.
    void addFrame(const std::string& collection, const std::string& frame, const std::filesystem::path& file,
                  Vec2 size);
    void removeFrame(const std::string& collection, const std::string& frame);

    bool hasSound(const std::string& clip) const;
    double soundLength(const std::string& clip) const;  // seconds; 0 when unknown
    std::optional<std::filesystem::path> soundPath(const std::string& clip) const;

    const std::vector<std::filesystem::path>& roots() const { return roots_; }

private:
    struct FrameInfo { std::filesystem::path path; Vec2 size; };
    struct Collection { std::map<std::string, FrameInfo> frames; };
    const Collection* collection(const std::string& name) const;
    std::vector<std::filesystem::path> roots_;
    mutable std::map<std::string, std::optional<Collection>> collections_;
    mutable std::map<std::string, std::optional<std::pair<std::filesystem::path, double>>> sounds_;
};

// Reads width/height of an SVG file (100 SVG px = 1 world unit). Exposed for tests.
std::optional<Vec2> readSvgSize(const std::filesystem::path& file);
// Length in seconds of an Ogg Vorbis file, from its headers and its last page (nothing is decoded).
std::optional<double> readOggLength(const std::filesystem::path& file);

}  // namespace eng
