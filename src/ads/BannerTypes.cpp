/*
 * Translates banner types and positions to and from their code names. Each table is indexed by the
 * enum's numeric value, so one lookup serves both directions, and a new enumerator needs its name
 * at the matching index.
 */
#include "ads/BannerTypes.h"

#include <array>

namespace ads {
namespace {
constexpr std::array<std::string_view, 6> kTypes{"BANNER",           "SMARTBANNER", "ADOPTIVEBANNER",
                                                 "MEDIUM_RECTANGLE", "LEADERBOARD", "BANNER_1"};
constexpr std::array<std::string_view, 7> kPositions{"TOP_LEFT",    "TOP_CENTER",    "TOP_RIGHT",      "BOTTOM_LEFT",
                                                     "BOTTOM_CENTER", "BOTTOM_RIGHT", "CUSTOM_POSITION"};
}  // namespace

// The range check covers values cast from plain integers: 1 gives "SMARTBANNER", while -1 or 6
// gives an empty view.
std::string_view codeName(BannerAdType t) {
    auto i = static_cast<int>(t);
    return i >= 0 && i < int(kTypes.size()) ? kTypes[std::size_t(i)] : std::string_view{};
}
std::string_view codeName(BannerAdPosition p) {
    auto i = static_cast<int>(p);
    return i >= 0 && i < int(kPositions.size()) ? kPositions[std::size_t(i)] : std::string_view{};
}
// The match is exact and case-sensitive; the index found is the enum value, so "LEADERBOARD" at
// index 4 becomes 4.
std::optional<BannerAdType> bannerAdTypeNamed(std::string_view name) {
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i] == name) return static_cast<BannerAdType>(i);
    return std::nullopt;
}
std::optional<BannerAdPosition> bannerAdPositionNamed(std::string_view name) {
    for (std::size_t i = 0; i < kPositions.size(); ++i)
        if (kPositions[i] == name) return static_cast<BannerAdPosition>(i);
    return std::nullopt;
}

}  // namespace ads
