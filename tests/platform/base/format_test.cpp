// The browser build prints numbers without std::to_chars: its fallback must write exactly what to_chars writes,
// or session lines and log lines would differ between the desktop and the browser.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/base/core.h"

namespace {

// Converts to float before printing when asked, because the shortest text depends on the type:
// 0.1f prints as 0.1, but the same value held as a double needs 0.10000000149011612.
std::string viaToChars(double v, bool asFloat) {
    char buf[64];
    auto r = asFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v)) : std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string must end at the pointer it returns.
    return std::string(buf, r.ptr);
}

TEST(FormatShortest, MatchesToCharsOnChosenValues) {
    // Among the edges here, 16777217 is the first whole number a float cannot hold, and 5e-324 and
    // 1.7976931348623157e308 are the smallest and largest positive doubles.
    const double values[] = {1, -1, 0.5, 0.1, -0.25, 1.5, 2.75, 10, 100, 1000, 12345, 100000, 1e6, 1234567, 1e7,
                             1e15, 1e16, 1e17, 1e21, 1e22, 1e-3, 1e-4, 1e-5, 1e-7, 0.001234, 123.456, 3.14159265358979,
                             1.0 / 3, 2.0 / 3, 16777216, 16777217, 0.30000000000000004, 5e-324, 1.7976931348623157e308,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::denorm_min(), 9.5, 99.5, 123456789012.0, 0.000001};
    for (double v : values) {
        for (bool asFloat : {false, true}) {
            double x = asFloat ? double(float(v)) : v;
            // As floats, 1.7976931348623157e308 becomes infinity and 5e-324 becomes zero, so
            // neither has digits left to compare.
            if (asFloat && (std::isinf(float(v)) || float(v) == 0)) continue;
            EXPECT_EQ(eng::formatShortest(x, asFloat), viaToChars(x, asFloat)) << v << (asFloat ? " as float" : "");
        }
    }
}

TEST(FormatShortest, MatchesToCharsOnRandomValues) {
    std::mt19937_64 gen(20261224);
    std::uniform_int_distribution<std::uint64_t> bits;
    int mismatches = 0;
    // Stops once five mismatches are counted, so a broken formatter does not flood the report.
    for (int i = 0; i < 50000 && mismatches < 5; ++i) {
        std::uint64_t b = bits(gen);
        double d;
        float f;
        std::uint32_t b32 = std::uint32_t(b);
        std::memcpy(&d, &b, sizeof d);
        std::memcpy(&f, &b32, sizeof f);
        // Random bits also form NaNs and infinities, which are skipped along with zero.
        if (std::isfinite(d) && d != 0 && eng::formatShortest(d, false) != viaToChars(d, false)) {
            ++mismatches;
            ADD_FAILURE() << "double " << viaToChars(d, false) << " written as " << eng::formatShortest(d, false);
        }
        if (std::isfinite(f) && f != 0 && eng::formatShortest(f, true) != viaToChars(f, true)) {
            ++mismatches;
            ADD_FAILURE() << "float " << viaToChars(f, true) << " written as " << eng::formatShortest(f, true);
        }
        // Game-sized numbers: a few decimals, as the scenes hold them.
        double g = std::round((double(b % 2000000) - 1000000.0)) / std::pow(10.0, double(b % 5));
        // If b % 2000000 is 1012343, the whole number is 12343 and b % 5 is 3, so g is 12.343.
        // Both sides print the float nearest to it.
        if (g != 0 && eng::formatShortest(double(float(g)), true) != viaToChars(g, true)) {
            ++mismatches;
            ADD_FAILURE() << "game number " << viaToChars(g, true) << " written as " << eng::formatShortest(double(float(g)), true);
        }
    }
}

}  // namespace
