// Ease curves. Worked in double so that long tweens (minutes) still land on the exact end values.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/scene/tween.h"

namespace eng {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;          // the classic ~10% overshoot
// Each half of easeInOutBack is worked at full height and then halved, so it needs a stronger
// pull. At about 2.595 a half swings out some 20% of its own height, which halving brings back to
// about 10%.
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;

// Four parabolas of equal curvature, each shifted sideways and raised. Because n equals d * d,
// every piece reaches exactly 1 where it meets the next: at t = 1/d the first gives n / (d * d) =
// 1 and the second gives 0.25 + 0.75 = 1. Changing one constant alone opens a jump at the joins.
double outBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// A sine under an exponential envelope. The quarter-period shift s puts the sine at -1 when t = 1,
// so the result there is 1. At t = 0 it is only near zero (about -0.0005 with period 0.3), which
// is why the callers answer the ends themselves.
double elasticIn(double t, double period) {
    double s = period / 4;
    double u = t - 1;
    return -std::pow(2.0, 10 * u) * std::sin((u - s) * 2 * kPi / period);
}

// Expects t between 0 and 1; evaluate() answers the ends before calling. The result may leave that
// range, since the back, elastic and spring curves overshoot. The in-out curves split at t = 0.5,
// and both formulas must give 0.5 there or the motion jumps.
double eval(Ease e, double t) {
    switch (e) {
    case Ease::linear: return t;
    case Ease::easeInQuad: return t * t;
    case Ease::easeOutQuad: return t * (2 - t);
    case Ease::easeInOutQuad: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::easeInCubic: return t * t * t;
    case Ease::easeOutCubic: { double u = t - 1; return u * u * u + 1; }
    // The second half measures back from the end: t = 0.75 gives u = -0.5 and 0.5 * -0.125 + 1 =
    // 0.9375.
    case Ease::easeInOutCubic: { double u = 2 * t - 2; return t < 0.5 ? 4 * t * t * t : 0.5 * u * u * u + 1; }
    case Ease::easeInQuart: return t * t * t * t;
    case Ease::easeOutQuart: { double u = t - 1; return 1 - u * u * u * u; }
    case Ease::easeInOutQuart: { double u = t - 1; return t < 0.5 ? 8 * t * t * t * t : 1 - 8 * u * u * u * u; }
    case Ease::easeInQuint: return t * t * t * t * t;
    case Ease::easeOutQuint: { double u = t - 1; return 1 + u * u * u * u * u; }
    case Ease::easeInOutQuint: {
        double u = t - 1;
        return t < 0.5 ? 16 * t * t * t * t * t : 1 + 16 * u * u * u * u * u;
    }
    case Ease::easeInSine: return 1 - std::cos(t * kPi / 2);
    case Ease::easeOutSine: return std::sin(t * kPi / 2);
    case Ease::easeInOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // The power never reaches zero: at t = 0 it would still be 2^-10, about 0.001, hence the
    // explicit start.
    case Ease::easeInExpo: return t <= 0 ? 0 : std::pow(2.0, 10 * (t - 1));
    case Ease::easeOutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0, -10 * t);
    case Ease::easeInOutExpo:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
    // The clamp keeps a negative number out of the square root, which would return NaN.
    case Ease::easeInCirc: return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case Ease::easeOutCirc: { double u = t - 1; return std::sqrt(std::max(0.0, 1 - u * u)); }
    case Ease::easeInOutCirc: {
        if (t < 0.5) return (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2;
        double u = -2 * t + 2;
        return (std::sqrt(std::max(0.0, 1 - u * u)) + 1) / 2;
    }
    // Negative until t passes kBack / (kBack + 1), about 0.63; at t = 0.5 it is about -0.088, so
    // the value first moves away from its target.
    case Ease::easeInBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::easeOutBack: { double u = t - 1; return 1 + u * u * ((kBack + 1) * u + kBack); }
    case Ease::easeInOutBack: {
        double u = 2 * t;
        if (u < 1) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
        u -= 2;
        return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
    case Ease::easeInElastic:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return elasticIn(t, kElasticPeriod);
    case Ease::easeOutElastic:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        // The out form is the in form turned round in both time and value.
        return 1 - elasticIn(1 - t, kElasticPeriod);
    case Ease::easeInOutElastic: {
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        // Each half runs through elasticIn at double speed, so the longer period of 0.45 spans
        // 0.225 of the whole tween.
        constexpr double p = kElasticPeriod * 1.5;
        if (t < 0.5) return elasticIn(2 * t, p) / 2;
        return 1 - elasticIn(2 - 2 * t, p) / 2;
    }
    case Ease::easeInBounce: return 1 - outBounce(1 - t);
    case Ease::easeOutBounce: return outBounce(t);
    // Each half is a complete bounce at half height; the two meet at 0.5 because outBounce(0) is
    // 0.
    case Ease::easeInOutBounce: return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::spring: {
        double u = 1 - t;
        // The sine term fades out with u, leaving t * 1 = 1 at the end. Halfway the value is
        // already about 1.05, past the destination, and it then settles back.
        return (std::sin(t * kPi * (0.2 + 2.5 * t * t * t)) * std::pow(u, 2.2) + t) * (1 + 1.2 * u);
    }
    }
    // Reached only by a value that matches no enumerator, which then behaves as linear.
    return t;
}

struct Named {
    Ease ease;
    std::string_view name;
};

// Both lookups search this table, so the order of rows is free, but the spelling is what
// easeFromName() accepts.
constexpr std::array kNames{
    Named{Ease::linear, "linear"},
    Named{Ease::easeInQuad, "easeInQuad"},       Named{Ease::easeOutQuad, "easeOutQuad"},
    Named{Ease::easeInOutQuad, "easeInOutQuad"}, Named{Ease::easeInCubic, "easeInCubic"},
    Named{Ease::easeOutCubic, "easeOutCubic"},   Named{Ease::easeInOutCubic, "easeInOutCubic"},
    Named{Ease::easeInQuart, "easeInQuart"},     Named{Ease::easeOutQuart, "easeOutQuart"},
    Named{Ease::easeInOutQuart, "easeInOutQuart"}, Named{Ease::easeInQuint, "easeInQuint"},
    Named{Ease::easeOutQuint, "easeOutQuint"},   Named{Ease::easeInOutQuint, "easeInOutQuint"},
    Named{Ease::easeInSine, "easeInSine"},       Named{Ease::easeOutSine, "easeOutSine"},
    Named{Ease::easeInOutSine, "easeInOutSine"}, Named{Ease::easeInExpo, "easeInExpo"},
    Named{Ease::easeOutExpo, "easeOutExpo"},     Named{Ease::easeInOutExpo, "easeInOutExpo"},
    Named{Ease::easeInCirc, "easeInCirc"},       Named{Ease::easeOutCirc, "easeOutCirc"},
    Named{Ease::easeInOutCirc, "easeInOutCirc"}, Named{Ease::easeInBack, "easeInBack"},
    Named{Ease::easeOutBack, "easeOutBack"},     Named{Ease::easeInOutBack, "easeInOutBack"},
    Named{Ease::easeInElastic, "easeInElastic"}, Named{Ease::easeOutElastic, "easeOutElastic"},
    Named{Ease::easeInOutElastic, "easeInOutElastic"}, Named{Ease::easeInBounce, "easeInBounce"},
    Named{Ease::easeOutBounce, "easeOutBounce"}, Named{Ease::easeInOutBounce, "easeInOutBounce"},
    Named{Ease::spring, "spring"},
};
// Compares counts only, so spring must stay the last enumerator for a missing row to be noticed.
static_assert(kNames.size() == std::size_t(Ease::spring) + 1, "every ease needs its name");

}  // namespace

float evaluate(Ease e, float t) {
    // Ends are exact whatever the curve's arithmetic does, so a finished tween sits on its destination.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return float(eval(e, double(t)));
}

// The match is exact, including case; an unknown name gives nullopt and leaves the choice of
// fallback to the caller.
std::optional<Ease> easeFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.ease;
    return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view easeName(Ease e) {
    for (const auto& n : kNames)
        if (n.ease == e) return n.name;
    return "linear";
}

}  // namespace eng
