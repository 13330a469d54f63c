// Banner size types and anchors as the game configures them, and one configured banner entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ads {

// Values as stored in configuration.
enum class BannerAdType : int {
    BANNER = 0,
    SMARTBANNER = 1,
    ADOPTIVEBANNER = 2,
    MEDIUM_RECTANGLE = 3,
    LEADERBOARD = 4,
    BANNER_1 = 5,
};

enum class BannerAdPosition : int {
    TOP_LEFT = 0,
    TOP_CENTER = 1,
    TOP_RIGHT = 2,
    BOTTOM_LEFT = 3,
    BOTTOM_CENTER = 4,
    BOTTOM_RIGHT = 5,
    CUSTOM_POSITION = 6,
};

struct BannerData {
    BannerAdType bannerAdType = BannerAdType::BANNER;
    std::string bannerId;
};

// Code names ("SMARTBANNER"); a value outside the enumeration has none ("").
std::string_view codeName(BannerAdType t);
std::string_view codeName(BannerAdPosition p);
std::optional<BannerAdType> bannerAdTypeNamed(std::string_view name);
std::optional<BannerAdPosition> bannerAdPositionNamed(std::string_view name);

}  // namespace ads
