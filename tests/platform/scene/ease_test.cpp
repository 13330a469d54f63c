// The ease curves: their ends, known values, symmetry, range and names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/tween.h"

namespace {

using eng::Ease;

// Walks the enum by number from 0 up to and including Ease::spring, so it needs the values to run
// without gaps and spring to stay last. A curve placed after spring would be left out of every
// test that loops over this list.
std::vector<Ease> allEases() {
    std::vector<Ease> out;
    for (int i = 0; i <= int(Ease::spring); ++i) out.push_back(Ease(i));
    return out;
}

// Chosen by name prefix, so a new curve named easeInOut... joins the symmetry test by itself.
bool isInOut(Ease e) { return std::string(eng::easeName(e)).starts_with("easeInOut"); }

// Curves whose values leave 0..1 on the way. Spring is compared by value because its name holds
// neither of the two words.
bool overshoots(Ease e) {
    std::string n(eng::easeName(e));
    return n.find("Back") != std::string::npos || n.find("Elastic") != std::string::npos || e == Ease::spring;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : allEases()) {
        SCOPED_TRACE(std::string(eng::easeName(e)));
        // Exact equality at both ends, so that a finished tween lands on its target and not a
        // rounding error beside it.
        EXPECT_EQ(eng::evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(eng::evaluate(e, 1.0f), 1.0f);
        // The curve itself, not only the clamp, must approach the ends.
        EXPECT_NEAR(eng::evaluate(e, 1e-6f), 0.0f, 0.01f);
        // The tolerance is wide because some curves are steep or stop short here: a circular one
        // is still about sqrt(2e-6) = 0.0014 off, and 2^-10 leaves an exponential one about 0.001
        // off.
        EXPECT_NEAR(eng::evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease e;
        float t;
        double want;
    };
    // Worked by hand from the usual formulas. For easeInOutCubic at 0.75, 1 - (2 - 2 * 0.75)^3 / 2
    // = 1 - 0.0625 = 0.9375; for easeInCirc at 0.6, 1 - sqrt(1 - 0.36) = 0.2. easeInBounce at 0.5
    // is 1 minus easeOutBounce there, 1 - 0.765625.
    const Case cases[] = {
        {Ease::linear, 0.3f, 0.3},
        {Ease::easeInQuad, 0.5f, 0.25},
        {Ease::easeOutQuad, 0.5f, 0.75},
        {Ease::easeInOutQuad, 0.25f, 0.125},
        {Ease::easeInCubic, 0.5f, 0.125},
        {Ease::easeOutCubic, 0.5f, 0.875},
        {Ease::easeInOutCubic, 0.75f, 0.9375},
        {Ease::easeInQuart, 0.5f, 0.0625},
        {Ease::easeOutQuart, 0.5f, 0.9375},
        {Ease::easeInQuint, 0.5f, 0.03125},
        {Ease::easeOutQuint, 0.5f, 0.96875},
        {Ease::easeInOutQuint, 0.25f, 0.015625},
        {Ease::easeInSine, 0.5f, 1 - std::sqrt(0.5)},
        {Ease::easeOutSine, 0.5f, std::sqrt(0.5)},
        {Ease::easeInOutSine, 0.25f, (1 - std::sqrt(0.5)) / 2},
        {Ease::easeInExpo, 0.5f, 0.03125},
        {Ease::easeOutExpo, 0.5f, 0.96875},
        {Ease::easeInOutExpo, 0.25f, 0.015625},
        {Ease::easeInCirc, 0.6f, 0.2},
        {Ease::easeOutCirc, 0.4f, 0.8},
        {Ease::easeInBack, 0.5f, -0.0876975},
        {Ease::easeOutBack, 0.5f, 1.0876975},
        {Ease::easeOutBounce, 1 / 2.75f, 1.0},
        {Ease::easeOutBounce, 0.5f, 0.765625},
        {Ease::easeInBounce, 0.5f, 0.234375},
        {Ease::easeOutElastic, 0.075f, 1.0},  // a quarter period in: the first crest sits on 1
        {Ease::spring, 0.5f, 1.0510158},
        {Ease::spring, 0.25f, 0.6633367},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eng::easeName(c.e)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(eng::evaluate(c.e, c.t), c.want, 1e-5);
    }
}

TEST(Ease, InOutCurvesAreHalfWayAtTheMiddleAndJoinWithoutAJump) {
    for (Ease e : allEases()) {
        if (!isInOut(e)) continue;
        SCOPED_TRACE(std::string(eng::easeName(e)));
        EXPECT_NEAR(eng::evaluate(e, 0.5f), 0.5f, 1e-6f);
        // Samples just either side of the middle, where the two halves of the formula meet; a
        // mismatch between them would show as a jump.
        EXPECT_NEAR(eng::evaluate(e, 0.499999f), eng::evaluate(e, 0.500001f), 0.01f);
        // Symmetric about the middle.
        for (float t : {0.1f, 0.2f, 0.35f})
            EXPECT_NEAR(eng::evaluate(e, t), 1.0f - eng::evaluate(e, 1.0f - t), 1e-5f);
    }
}

TEST(Ease, PlainCurvesStayInsideAndNeverGoBack) {
    for (Ease e : allEases()) {
        if (overshoots(e)) continue;
        SCOPED_TRACE(std::string(eng::easeName(e)));
        float prev = 0;
        // Bounce curves stay in range but fall back between bounces, so they get the range checks
        // and skip the never-goes-back one.
        bool bounce = std::string(eng::easeName(e)).find("Bounce") != std::string::npos;
        for (int i = 0; i <= 1000; ++i) {
            float v = eng::evaluate(e, float(i) / 1000);
            EXPECT_GE(v, -1e-6f);
            EXPECT_LE(v, 1.0f + 1e-6f);
            if (!bounce) {
                EXPECT_GE(v, prev - 1e-6f) << "at " << i;
            }
            prev = v;
        }
    }
}

TEST(Ease, OvershootingCurvesLeaveTheRange) {
    // The lowest or highest of 1001 even samples. The start value lies far beyond any result, so
    // the first sample replaces it.
    auto extreme = [](Ease e, bool low) {
        float m = low ? 1e9f : -1e9f;
        for (int i = 0; i <= 1000; ++i) {
            float v = eng::evaluate(e, float(i) / 1000);
            m = low ? std::min(m, v) : std::max(m, v);
        }
        return m;
    };
    // The dip is deepest near t = 0.42, where 2.70158 * t^3 - 1.70158 * t^2 comes to about -0.1.
    // easeOutBack is the same curve turned round, hence its crest of 1.1.
    EXPECT_NEAR(extreme(Ease::easeInBack, true), -0.1f, 0.001f);
    EXPECT_NEAR(extreme(Ease::easeOutBack, false), 1.1f, 0.001f);
    EXPECT_LT(extreme(Ease::easeInOutBack, true), -0.05f);
    EXPECT_LT(extreme(Ease::easeInElastic, true), -0.3f);
    EXPECT_GT(extreme(Ease::easeOutElastic, false), 1.3f);
    EXPECT_GT(extreme(Ease::spring, false), 1.05f);
}

TEST(Ease, NamesReadBack) {
    // Going through the whole list also shows that no two curves share a name, since the second
    // would read back as the first.
    for (Ease e : allEases()) {
        auto n = eng::easeName(e);
        ASSERT_FALSE(n.empty());
        EXPECT_EQ(eng::easeFromName(n), e) << n;
    }
    EXPECT_EQ(eng::easeFromName("easeInOutBounce"), Ease::easeInOutBounce);
    EXPECT_EQ(eng::easeFromName("spring"), Ease::spring);
    EXPECT_EQ(eng::easeFromName("EaseInQuad"), std::nullopt);  // names are exact
    // A valid name with something after it is refused too, so matching by prefix would fail here.
    EXPECT_EQ(eng::easeFromName("easeInBounceX"), std::nullopt);
    EXPECT_EQ(eng::easeFromName(""), std::nullopt);
}

}  // namespace
