// The software renderer on fixture scenes: a handful of pixels per rule (drawing order, transforms, colour and
// alpha, masks, particles, text, overlays, density), and unreadable art.
#include <SDL_image.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <filesystem>

#include "platform/scene/object.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/render_support.h"
#include "support/temp_dir.h"

using namespace rendertest;
namespace fs = std::filesystem;

namespace {

// Counts lines, not occurrences: a line that holds the part twice counts once. The match is a
// case-sensitive substring, so a caller expecting an exact count needs a word that no other log
// line contains.
int logLinesWith(const std::string& part) {
    const auto& lines = eng::Log::lines();
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// One scene and one pixel to look at. The objects are the comma-separated JSON entries of the
// scene, and x and y are world units with y upwards, not screen pixels.
struct PixelCase {
    const char* what;
    std::string objects;
    float x, y;
    Px expected;
};

// Each case gets a fresh Scene, so the order of the cases does not matter. A scene that fails to
// open ends this function and skips the cases after it, but the calling test carries on with its
// next statement.
void checkCases(const std::vector<PixelCase>& cases) {
    for (const auto& c : cases) {
        Scene s(c.objects);
        ASSERT_TRUE(s.opened()) << c.what;
        s.draw();
        EXPECT_TRUE(near(s.at(c.x, c.y), c.expected)) << c.what << ": at (" << c.x << ", " << c.y << ") got "
                                                      << s.at(c.x, c.y) << ", expected " << c.expected;
    }
}

}  // namespace

// Both sprites lie over the origin, so the colour there tells which was painted last. The rule is
// order first, then depth with the larger z painted earlier, then place in the scene: at equal
// order, z 0 against z -1 leaves the one at -1 in front. Most rules come with a swapped pair, so
// that a renderer which simply kept the listed order would fail one of the two.
TEST(Render, DrawingOrder) {
    checkCases({
        {"higher order in front, whatever the scene order",
         sprite("A", "red", "", "\"order\": 2") + "," + sprite("B", "blue", "", "\"order\": 1"), 0, 0, kRed},
        {"same order: the farther sprite is drawn first (nearer listed first)",
         sprite("A", "blue", "\"position\": [0, 0, 0]") + "," + sprite("B", "red", "\"position\": [0, 0, 1]"), 0, 0, kBlue},
        {"same order: the nearer sprite in front (nearer listed last)",
         sprite("A", "blue", "\"position\": [0, 0, 0]") + "," + sprite("B", "red", "\"position\": [0, 0, -1]"), 0, 0, kRed},
        {"order beats depth",
         sprite("A", "blue", "\"position\": [0, 0, 5]", "\"order\": 2") + "," +
             sprite("B", "red", "\"position\": [0, 0, -5]", "\"order\": 1"), 0, 0, kBlue},
        {"same order and depth: later in scene order in front", sprite("A", "red") + "," + sprite("B", "blue"), 0, 0, kBlue},
        {"same order and depth, swapped", sprite("A", "blue") + "," + sprite("B", "red"), 0, 0, kRed},
        {"a child comes after its parent in scene order",
         R"({"name": "P", "sprite": {"collection": "shapes", "frame": "blue"}, "children": [)" + sprite("C", "red") + "]}," +
             sprite("Later", "green-small", "\"position\": [3, 0, 0]"), 0, 0, kRed},
    });
}

TEST(Render, Transforms) {
    // The child's centre lands at 2 + 1 * 2 = 4 and its one unit becomes two, so it covers x from
    // 3 to 5. That is why 4.9 is red and 2.9 is empty.
    const std::string parentScaled =
        R"({"name": "P", "position": [2, 0, 0], "scale": [2, 2], "children": [)" + sprite("C", "red", "\"position\": [1, 0, 0]") + "]}";
    // A quarter turn counter-clockwise takes the child's (2, 0) to (0, 2).
    const std::string parentTurned =
        R"({"name": "P", "rotation": 90, "children": [)" + sprite("C", "red", "\"position\": [2, 0, 0]") + "]}";
    // The child's x of 2 times -1 gives -2, so it must show on the other side of the parent.
    const std::string parentMirrored =
        R"({"name": "P", "scale": [-1, 1], "children": [)" + sprite("C", "red", "\"position\": [2, 0, 0]") + "]}";
    // Only the parent is flat here; the child's own scale is left alone, so the zero has to come
    // down through the parent.
    const std::string parentFlat =
        R"({"name": "P", "scale": [1, 0], "children": [)" + sprite("C", "red", "\"position\": [0, 0, 0]") + "]}";
    // The green-left frame is green from -0.5 to 0 and empty on the right, which makes a mirror or
    // a turn visible: mirrored, the green moves to x 0.25, and turned by 90 the point (-0.25, 0)
    // goes to (0, -0.25). At scale 1.5 the half size is 0.75, so 0.7 is covered where an unscaled
    // sprite ends at 0.5.
    checkCases({
        {"parent scale moves and sizes the child (centre)", parentScaled, 4, 0, kRed},
        {"parent scale sizes the child (near its corner)", parentScaled, 4.9f, 0.9f, kRed},
        {"parent scale: left of the scaled child is empty", parentScaled, 2.9f, 0, kBlack},
        {"parent rotation carries the child round", parentTurned, 0, 2, kRed},
        {"parent rotation: the unrotated place is empty", parentTurned, 2, 0, kBlack},
        {"parent mirror carries the child across", parentMirrored, -2, 0, kRed},
        {"parent mirror: the unmirrored place is empty", parentMirrored, 2, 0, kBlack},
        {"a flat parent draws no child", parentFlat, 0, 0, kBlack},
        {"negative x scale mirrors the frame", sprite("A", "green-left", "\"scale\": [-1, 1]"), 0.25f, 0, kGreen},
        {"negative x scale: the left half is empty", sprite("A", "green-left", "\"scale\": [-1, 1]"), -0.25f, 0, kBlack},
        {"unmirrored for reference", sprite("A", "green-left"), -0.25f, 0, kGreen},
        {"negative y scale turns a wide frame upside down (still covers its centre)",
         sprite("A", "yellow-wide", "\"scale\": [1, -1]"), 0.4f, 0.2f, kYellow},
        {"rotation is counter-clockwise: the left half goes down", sprite("A", "green-left", "\"rotation\": 90"), 0, -0.25f, kGreen},
        {"rotation is counter-clockwise: the top is empty", sprite("A", "green-left", "\"rotation\": 90"), 0, 0.25f, kBlack},
        {"a wide frame turned a quarter stands tall", sprite("A", "yellow-wide", "\"rotation\": 90"), 0, 0.4f, kYellow},
        {"a wide frame turned a quarter is narrow", sprite("A", "yellow-wide", "\"rotation\": 90"), 0.4f, 0, kBlack},
        {"zero x scale draws nothing", sprite("A", "red", "\"scale\": [0, 1]"), 0, 0, kBlack},
        {"zero y scale draws nothing", sprite("A", "red", "\"scale\": [1, 0]"), 0, 0, kBlack},
        {"scale 1.5 reaches further", sprite("A", "red", "\"scale\": [1.5, 1.5]"), 0.7f, 0.7f, kRed},
    });
    // A big turned copy is made in bands on several threads: every band has its part.
    const std::string big = sprite("A", "green-left", "\"scale\": [5, 5], \"rotation\": 90");
    // At scale 5 the frame covers -2.5 to 2.5 both ways, and after the turn its green half fills y
    // from -2.5 to 0. The samples at -0.1, -1.25 and -2.4 sit near the top, middle and bottom of
    // that half, so a missing band shows up as black.
    checkCases({
        {"a big turned copy: top band", big, 0.5f, -0.1f, kGreen},
        {"a big turned copy: middle band", big, -2.0f, -1.25f, kGreen},
        {"a big turned copy: bottom band", big, 2.3f, -2.4f, kGreen},
        {"a big turned copy: the half turned away is empty", big, 0, 1.25f, kBlack},
    });
}

TEST(Render, ColourAndAlpha) {
    // Colour multiplies the frame and every factor is held to 0..1 first: (2, -1, 0.5) on white
    // gives 255, 0 and 128, and half alpha on red over black gives 128. The blue sprite under the
    // alpha 2 case is there to show through or mix in if the value were not clamped.
    checkCases({
        {"half alpha over black", sprite("A", "red", "", "\"color\": [1, 1, 1, 0.5]"), 0, 0, {128, 0, 0}},
        {"alpha above 1 draws opaque", sprite("A", "blue", "", "\"color\": [1, 1, 1, 2]") + "," +
                                           sprite("B", "red", "", "\"color\": [1, 1, 1, 2]"), 0, 0, kRed},
        {"negative alpha draws nothing", sprite("A", "red", "", "\"color\": [1, 1, 1, -1]"), 0, 0, kBlack},
        {"zero alpha draws nothing over another", sprite("A", "blue") + "," + sprite("B", "red", "", "\"color\": [1, 1, 1, 0]"),
         0, 0, kBlue},
        {"colour tints", sprite("A", "white", "", "\"color\": [0, 1, 0, 1]"), 0, 0, kGreen},
        {"colour channels clamp", sprite("A", "white", "", "\"color\": [2, -1, 0.5, 1]"), 0, 0, {255, 0, 128}},
    });
}

TEST(Render, OnlyLiveActiveObjectsDraw) {
    // Three ways of not being drawn, at three places two units apart, so that each pixel answers
    // for one object alone.
    Scene s(R"({"name": "P", "active": false, "children": [)" + sprite("C", "red") + "]}," +
            sprite("Gone", "blue", "\"position\": [2, 0, 0]") + "," + sprite("Off", "red", "\"position\": [-2, 0, 0], \"active\": false"));
    ASSERT_TRUE(s.opened());
    // There is no step between this call and the draw, so the renderer itself has to pass over an
    // object that was destroyed in the current frame.
    s.e().destroy(s.e().findAny("Gone"));
    s.draw();
    EXPECT_TRUE(near(s.at(0, 0), kBlack)) << "child of an inactive parent: " << s.at(0, 0);
    EXPECT_TRUE(near(s.at(2, 0), kBlack)) << "destroyed this frame: " << s.at(2, 0);
    EXPECT_TRUE(near(s.at(-2, 0), kBlack)) << "inactive: " << s.at(-2, 0);
    // C's own active flag was never off, so switching on the parent alone must bring it back.
    s.e().findAny("P")->setActive(true);
    s.draw();
    EXPECT_TRUE(near(s.at(0, 0), kRed)) << "parent switched on: " << s.at(0, 0);
}

// The last scene bites into the cake with masks: a mask hides only its group's sprites, only where it lies, is
// never drawn itself, and sprites drawn between the group's sprites stay as they are.
TEST(Render, MasksHideTheirGroupOnly) {
    // Plate covers -1 to 1 and Cake -0.5 to 0.5. Bite has order 9 and Bite2 gives none, yet both
    // must act on the cake sprites at orders 1 and 3: a mask's own order does not limit it.
    // Sticker lies inside the bite at order 2, between the two cake sprites but in no group, so
    // hiding everything painted so far would wrongly take it away.
    Scene s(sprite("Plate", "blue", "\"scale\": [2, 2]", "\"order\": 0") + "," +
                sprite("Cake", "red", "", "\"order\": 1, \"group\": \"cake\"") + "," +
                sprite("Sticker", "yellow-wide", "\"position\": [0.35, -0.15, 0], \"scale\": [0.2, 0.2]", "\"order\": 2") + "," +
                sprite("Topping", "green-small", "\"position\": [-0.3, 0.3, 0]", "\"order\": 3, \"group\": \"cake\"") + "," +
                sprite("Bite", "hole", "\"position\": [0.4, 0, 0]", "\"order\": 9, \"mask\": \"cake\"") + "," +
                sprite("Bite2", "hole", "\"position\": [-0.3, 0.3, 0]", "\"mask\": \"cake\"") + "," +
                sprite("Other", "white", "\"position\": [3, 0, 0]", "\"group\": \"plate\""),
            "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    s.draw();
    // The point (0.55, 0) is past the cake's edge at 0.5 but still under Bite, so a mask drawn as
    // a picture would be seen there against the blue plate.
    struct { const char* what; float x, y; Px expected; } checks[] = {
        {"the cake where no mask lies", 0, 0, kRed},
        {"the bite shows the plate below", 0.4f, 0.1f, kBlue},
        {"the bite beyond the cake: the mask itself is not drawn", 0.55f, 0, kBlue},
        {"a sprite between the group's sprites is not hidden", 0.35f, -0.15f, kYellow},
        {"a later sprite of the group is hidden too", -0.3f, 0.3f, kBlue},
        {"the plate beyond the cake", 0.8f, 0, kBlue},
        {"another group is untouched", 3, 0, kWhite},
        {"background", 2, 0, kGrey},
    };
    for (auto& c : checks) EXPECT_TRUE(near(s.at(c.x, c.y), c.expected)) << c.what << ": " << s.at(c.x, c.y);

    // Bite2 stays active, but it lies at (-0.3, 0.3), away from the pixel checked next, so that
    // pixel depends on Bite alone.
    s.e().findAny("Bite")->setActive(false);
    s.draw();
    EXPECT_TRUE(near(s.at(0.4f, 0.1f), kRed)) << "an inactive mask hides nothing: " << s.at(0.4f, 0.1f);
    // From here on the scene is changed after it was drawn, so each draw must take up the mask's
    // new colour, state or scale.
    s.e().findAny("Bite2")->sprite()->color.a = 0.5f;
    s.draw();
    Px half = s.at(-0.3f, 0.3f);
    EXPECT_NEAR(half.g, 128, 12) << "a half mask leaves the topping at half: " << half;
    // The bound is low because two half-hidden sprites lie over the plate: its blue of 255 falls
    // to about 128 under the cake and to about 64 under the topping.
    EXPECT_GT(half.b, 30) << "and the plate shows through: " << half;
    // Switched on again before the scale goes to zero, so that the zero scale and not the inactive
    // flag is what hides nothing.
    s.e().findAny("Bite")->setActive(true);
    s.e().findAny("Bite")->setLocalScale({0, 1, 1});
    s.draw();
    EXPECT_TRUE(near(s.at(0.4f, 0.1f), kRed)) << "a zero-scale mask hides nothing: " << s.at(0.4f, 0.1f);
}

// Every press on the cake is a bite that stays: the software path stamps each bite into its mask picture once,
// so that a frame with thousands of bites costs what a frame with a few does, and draws the same picture.
TEST(Render, BitesAreStampedOnceAndDrawTheSamePicture) {
    // Cake covers -1.5 to 1.5 and the first Bite sits at (1, 1), well clear of the grid of copies
    // made below, so it can be moved later without touching them.
    Scene s(sprite("Plate", "blue", "\"scale\": [4, 4]", "\"order\": 0") + "," +
                sprite("Cake", "red", "\"scale\": [3, 3]", "\"order\": 1, \"group\": \"cake\"") + "," +
                sprite("Bite", "hole", "\"position\": [1, 1, 0], \"scale\": [0.3, 0.3]", "\"mask\": \"cake\""),
            "[0.5, 0.5, 0.5]");
    ASSERT_TRUE(s.opened());
    eng::Object* bite = s.e().findAny("Bite");
    // Makes n copies of the first bite, numbered on from the given index. The assertion inside
    // leaves only this lambda, not the test.
    auto bites = [&](int n, int from) {
        for (int i = from; i < from + n; ++i) {
            eng::Object* b = s.e().instantiate(*bite);
            ASSERT_NE(b, nullptr);
            // The index fills a 10 by 10 grid in steps of 0.1: 0 is at (-1.2, -1.2), 99 at (-0.3,
            // -0.3), and 100 wraps round to the place of 0 again.
            b->setPosition({-1.2f + float(i % 10) * 0.1f, -1.2f + float(i / 10 % 10) * 0.1f, 0});
        }
    };
    bites(100, 0);
    s.draw();
    // The hundred copies and the original make 101 stamps. The check is a lower bound because the
    // counter is not reset before this, so the later checks compare with this value instead of a
    // fixed number.
    auto base = eng::sdl::headlessMaskStamps();
    EXPECT_GE(base, 101u);
    s.draw();
    s.draw();
    EXPECT_EQ(eng::sdl::headlessMaskStamps(), base) << "nothing new: nothing stamped";
    // This bite lies exactly on top of copy 0, so the picture hardly tells whether it was stamped;
    // the counter does.
    bites(1, 100);
    s.draw();
    EXPECT_EQ(eng::sdl::headlessMaskStamps(), base + 1) << "one new bite: one stamp";
    // Takes the whole surface, with each row as long as the pitch says: the pitch is in bytes and
    // a pixel is four, hence the division.
    auto copy = [](SDL_Surface* f) {
        const auto* p = static_cast<const std::uint32_t*>(f->pixels);
        return std::vector<std::uint32_t>(p, p + std::size_t(f->pitch / 4) * std::size_t(f->h));
    };
    // The pixels are copied out before the release below, so the comparison does not depend on the
    // surface outliving it.
    std::vector<std::uint32_t> kept = copy(s.draw());
    EXPECT_TRUE(near(s.at(-1.2f, -1.2f), kBlue)) << "a bite shows the plate: " << s.at(-1.2f, -1.2f);
    // Dropping the renderer drops the mask built up over several draws, so the next draw has to
    // stamp all the bites in one go. The two pictures must be equal bit for bit, not just near.
    eng::sdl::releaseHeadless();
    EXPECT_EQ(copy(s.draw()), kept) << "the kept mask picture is the one drawn afresh";

    // An earlier bite that changes makes the picture whole again, without the old place.
    EXPECT_TRUE(near(s.at(1.f, 1.f), kBlue)) << s.at(1.f, 1.f);
    // A stamp cannot be taken back out of a mask that holds many, so a moved bite calls for a
    // rebuild. Both (1, 1) and (1, -1) lie on the cake and away from the grid, so their colours
    // depend on this bite alone.
    bite->setPosition({1.f, -1.f, 0});
    s.draw();
    EXPECT_TRUE(near(s.at(1.f, 1.f), kRed)) << "the moved bite left its old place: " << s.at(1.f, 1.f);
    EXPECT_TRUE(near(s.at(1.f, -1.f), kBlue)) << "and bites its new one: " << s.at(1.f, -1.f);
}

TEST(Render, ParticlesAreSprites) {
    // One particle with no speed, spread or gravity stays at (2, 0) for its whole life, so fixed
    // pixels can be checked. Under lies at the same place one order lower and shows wherever the
    // particle does not. The extra text closes the particle settings, so it must not end in a
    // comma.
    auto system = [](const std::string& extra) {
        return R"({"name": "Sparks", "position": [2, 0, 0], "particles": {"collection": "shapes", "frame": "red",
            "burst": 1, "rate": 0, "lifetime": [1, 1], "speed": [0, 0], "spread": [0, 0], "angle": [0, 0],
            "gravity": 0, "order": 5, )" + extra + "}}," + sprite("Under", "blue", "\"position\": [2, 0, 0]", "\"order\": 4");
    };
    {
        Scene s(system(R"("size": [1, 1], "fade": false)"));
        ASSERT_TRUE(s.opened());
        s.draw();
        EXPECT_TRUE(near(s.at(2, 0), kBlue)) << "nothing before play: " << s.at(2, 0);
        s.e().findAny("Sparks")->particles()->play();
        // The step after play is what lets the burst come out before the draw.
        s.step();
        s.draw();
        EXPECT_TRUE(near(s.at(2, 0), kRed)) << "a particle in its drawing order: " << s.at(2, 0);
        // At size 1 the particle covers x from 1.5 to 2.5, so this point is just inside its
        // corner.
        EXPECT_TRUE(near(s.at(2.45f, 0.45f), kRed)) << "size 1 is one unit: " << s.at(2.45f, 0.45f);
    }
    {
        Scene s(system(R"("size": [1, 0], "fade": false)"));
        s.e().findAny("Sparks")->particles()->play();
        s.step(31);  // half its life: half its size
        s.draw();
        // Halfway from size 1 to 0 it is 0.5 wide and covers 1.75 to 2.25: 2.15 is inside, and
        // 2.35, which the full size would cover, is not.
        EXPECT_TRUE(near(s.at(2.15f, 0), kRed)) << s.at(2.15f, 0);
        EXPECT_TRUE(near(s.at(2.35f, 0), kBlue)) << "shrunk over life: " << s.at(2.35f, 0);
    }
    {
        Scene s(system(R"("size": [1, 1], "fade": true)"));
        s.e().findAny("Sparks")->particles()->play();
        s.step(31);
        s.draw();
        Px p = s.at(2, 0);
        // Half red over blue comes to about 128 of each. The bounds are wide because 31 steps are
        // only roughly half the life.
        EXPECT_GT(p.r, 100) << p;
        EXPECT_LT(p.r, 155) << "faded to about half: " << p;
        EXPECT_GT(p.b, 100) << p;
        // With the 31 steps before, this makes 71, past the whole life of about 60.
        s.step(40);
        s.draw();
        EXPECT_TRUE(near(s.at(2, 0), kBlue)) << "gone after its life: " << s.at(2, 0);
    }
}

TEST(Render, TextIsDrawnWhereItStands) {
    Scene s(R"({"name": "Label", "position": [-3, 0, 0], "text": {"text": "HELLO", "size": 1, "color": [1, 1, 1, 1]}})");
    ASSERT_TRUE(s.opened());
    SDL_Surface* surf = s.draw();
    int bright = 0, elsewhere = 0;
    // Every second pixel both ways is enough, so the 200 bright samples asked for below stand for
    // about 800 pixels.
    for (int y = 0; y < surf->h; y += 2)
        for (int x = 0; x < surf->w; x += 2) {
            if (pixel(surf, x, y).r < 200) continue;
            // At 100 pixels per unit, x -3 is 640 - 300 = 340. The box allows two units to either
            // side and 0.6 up and down; as the label is the only object, a bright pixel outside it
            // means misplaced text.
            bool inBox = x > 340 - 200 && x < 340 + 200 && y > 360 - 60 && y < 360 + 60;
            (inBox ? bright : elsewhere)++;
        }
    EXPECT_GT(bright, 200) << "the letters are drawn around the object's position";
    EXPECT_EQ(elsewhere, 0);
}

// The font travels with the game: it is fonts/DejaVuSans.ttf in the first asset root that has it, and nowhere else.
TEST(Render, TheFontIsFoundOnlyInTheAssetRoots) {
    using eng::sdl::TextCache;
    // One root has no font at all and the other gets a copy of the same file, so only the returned
    // path can tell which root was used.
    testsupport::TempDir none("no-font"), other("other-font");
    fs::create_directories(other / "fonts");
    fs::copy_file(fontOnlyArt() / "fonts" / TextCache::kFontFile, other.path() / "fonts" / TextCache::kFontFile);
    const std::string ours = (fontOnlyArt() / "fonts" / TextCache::kFontFile).string();
    const std::string theirs = (other.path() / "fonts" / TextCache::kFontFile).string();
    // The same two roots in both orders show that the first one holding the file wins. With no
    // root holding it the path is empty, with no fallback to a font of the system.
    const struct {
        std::vector<fs::path> roots;
        std::string found;
    } cases[] = {
        {{}, ""},
        {{none.path()}, ""},
        {{none.path(), other.path()}, theirs},
        {{fontOnlyArt(), other.path()}, ours},
        {{other.path(), fontOnlyArt()}, theirs},
    };
    for (const auto& c : cases) EXPECT_EQ(TextCache::fontPath(c.roots), c.found) << c.roots.size() << " roots";
    // The game's own data has it.
    const std::string game = TextCache::fontPath(game::engineConfig().assetRoots);
    EXPECT_FALSE(game.empty());
    // A reverse search that may start only at position 0 finds the text only there, so this checks
    // that the path begins with the data folder.
    EXPECT_EQ(game.rfind(game::dataRoot().string(), 0), 0u) << game;
}

// A line longer than its room (maxWidth) is set smaller, to that width: not squeezed, not cut.
TEST(Render, ALineLongerThanItsRoomIsDrawnWithinIt) {
    // Returns the width and height in pixels of the box around everything bright. With nothing
    // drawn the width comes out negative, which the lower bounds below catch. The room text goes
    // in right after the colour, so it must start with a comma or be empty.
    auto extent = [](const std::string& room) {
        Scene s(R"({"name": "Label", "position": [0, 0, 0], "text": {"text": "Datenschutzerklärung", "size": 1,
                 "color": [1, 1, 1, 1])" + room + "}}");
        // An ASSERT would not compile here, as it returns without a value and this lambda has one
        // to return.
        EXPECT_TRUE(s.opened());
        SDL_Surface* surf = s.draw();
        int left = surf->w, right = -1, top = surf->h, bottom = -1;
        for (int y = 0; y < surf->h; ++y)
            for (int x = 0; x < surf->w; ++x)
                if (pixel(surf, x, y).r > 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return std::pair{right - left + 1, bottom - top + 1};
    };
    auto [freeW, freeH] = extent("");
    auto [roomW, roomH] = extent(R"(, "maxWidth": 5)");
    EXPECT_GT(freeW, 700) << "at its size the word is wider than its room";
    EXPECT_LE(roomW, 500) << "within 5 world units (100 pixels each)";
    EXPECT_GE(roomW, 470) << "no smaller than it must be";
    // Setting the word smaller shrinks both ratios alike, for example both to about a half.
    // Squeezing would leave the height ratio at 1. The tolerance is for letters rounded to whole
    // pixels.
    EXPECT_NEAR(double(roomH) / freeH, double(roomW) / freeW, 0.05) << "smaller as a whole, not squeezed";
}

// Text of several sizes, asked for in turns, comes at the size asked for each time (one font serves them all).
TEST(Render, TextOfSeveralSizesComesAtEachSize) {
    // There is no Scene in this test to start the libraries, so it does so itself.
    eng::sdl::initLibraries();
    // The surface can be tiny because nothing is drawn on it; the renderer is needed only for the
    // cache to make its pictures with.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        // The inner block ends the cache's life before the renderer it was given is destroyed.
        eng::sdl::TextCache texts(r);
        texts.lookForFontIn({fontOnlyArt()});
        int w20 = 0, h20 = 0, w40 = 0, h40 = 0, w = 0, h = 0;
        ASSERT_NE(texts.get("HELLO", 20, w20, h20), nullptr);
        ASSERT_NE(texts.get("HELLO", 40, w40, h40), nullptr);
        EXPECT_NEAR(double(h40) / h20, 2.0, 0.25) << h20 << " then " << h40;
        EXPECT_NEAR(double(w40) / w20, 2.0, 0.25) << w20 << " then " << w40;
        // A text not asked for before, so the cache cannot answer with the HELLO it already made
        // at 20. If the font were left at 40, the height would be about double h20.
        ASSERT_NE(texts.get("HELLO!", 20, w, h), nullptr);
        EXPECT_EQ(h, h20) << "back at 20 after 40";
        EXPECT_GT(w, w20);
        EXPECT_LT(w, w40);
    }
    // The renderer goes first, since it draws into the surface.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

namespace {
// Overlays draw in screen pixels from the top left, not in world units. The three shapes are far
// apart, so each can be checked against the sprite behind it.
struct BoxOverlay : eng::Overlay {
    void draw(eng::Canvas& c) override {
        c.fillRect(600, 320, 80, 80, {0, 1, 0, 1});
        c.fillCircle(200, 200, 50, {0, 0, 1, 1});
        c.strokeRect(900, 100, 100, 100, 4, {1, 1, 0, 1});
    }
};
}  // namespace

TEST(Render, OverlaysComeLast) {
    // At 20 by 20 units the sprite covers the whole screen, so any pixel that is not red was put
    // there by the overlay.
    Scene s(sprite("Top", "red", "\"scale\": [20, 20]", "\"order\": 1000"));
    ASSERT_TRUE(s.opened());
    BoxOverlay overlay;
    s.e().addOverlay(&overlay);
    SDL_Surface* surf = s.draw();
    EXPECT_TRUE(near(pixel(surf, 640, 360), kGreen)) << "over the frontmost sprite: " << pixel(surf, 640, 360);
    EXPECT_TRUE(near(pixel(surf, 200, 200), kBlue)) << pixel(surf, 200, 200);
    // The circle's radius is 50, so 45 below its centre is inside, and 55 below, checked next, is
    // outside.
    EXPECT_TRUE(near(pixel(surf, 200, 245), kBlue)) << pixel(surf, 200, 245);
    EXPECT_TRUE(near(pixel(surf, 200, 255), kRed)) << "outside the circle: " << pixel(surf, 200, 255);
    // The outline is 4 pixels thick from x 900, so 901 is on its left side, while 950 in the
    // middle must stay red.
    EXPECT_TRUE(near(pixel(surf, 901, 150), kYellow)) << pixel(surf, 901, 150);
    EXPECT_TRUE(near(pixel(surf, 950, 150), kRed)) << "inside the outline: " << pixel(surf, 950, 150);
    // The engine was given a pointer to a local that is destroyed before the scene, so it must be
    // taken out first.
    s.e().removeOverlay(&overlay);
}

// Wider or taller than 16:9, the screen shows more of the backdrops (sprites that cover the whole design area) and
// nothing else: an object waiting off stage stays unseen, even half in. Past its own edge a backdrop goes on.
TEST(Render, OffStageShowsOnlyBackdrops) {
    struct Point { float x, y; Px want; const char* why; };
    struct Shape { const char* what; int w, h; std::vector<Point> points; };
    // The design area is 12.8 by 7.2 units, so the stage ends at x 6.4 and y 3.6 either way. The
    // points lie past that but still on the screen: 1680 by 720 shows x up to 8.4, 960 by 720 at
    // 75 pixels per unit shows y up to 4.8, and the portrait screen shows y up to about 11.4,
    // beyond the backdrop's end at 7.
    const Shape shapes[] = {
        {"21:9", 1680, 720, {{7.5f, 0, kWhite, "the backdrop, not the red one waiting there"},
                             {-6.6f, -3.4f, kWhite, "the part of Edge off stage is not seen"}}},
        {"4:3", 960, 720, {{0, 4.5f, kWhite, "the backdrop, not the red one above"},
                           {-6.2f, -3.7f, kWhite, "the part of Edge off stage is not seen"}}},
        {"portrait", 720, 1280, {{0, 4.5f, kWhite, "the backdrop, not the red one above"},
                                 {0, 9, kWhite, "beyond the backdrop, its edge goes on"}}},
    };
    // Only Backdrop covers the whole design area. Edge is centred on the stage's lower left
    // corner, so it must be cut there: (-6.3, -3.5) shows it and points just past the corner do
    // not.
    const std::string objects = sprite("Backdrop", "white", "\"scale\": [20, 14, 1]", "\"order\": -5") + "," +
                                sprite("FarRight", "red", "\"position\": [7.5, 0, 0]") + "," +
                                sprite("Above", "red", "\"position\": [0, 4.5, 0]") + "," +
                                sprite("Edge", "blue", "\"position\": [-6.4, -3.6, 0]") + "," + sprite("Centre", "blue");
    for (const Shape& sh : shapes) {
        Scene s(objects, "[0.5, 0.5, 0.5]", sh.w, sh.h);
        ASSERT_TRUE(s.opened()) << sh.what;
        s.draw();
        EXPECT_TRUE(near(s.at(0, 0), kBlue)) << sh.what;
        EXPECT_TRUE(near(s.at(-6.3f, -3.5f), kBlue)) << sh.what << ": the part of Edge on stage shows";
        for (const Point& p : sh.points)
            EXPECT_TRUE(near(s.at(p.x, p.y), p.want)) << sh.what << " at " << p.x << " " << p.y << ": " << p.why
                                                      << ", got " << s.at(p.x, p.y);
    }
    // No backdrop: the scene's colour fills the screen around the design area.
    Scene s(sprite("FarRight", "red", "\"position\": [7.5, 0, 0]") + "," + sprite("Centre", "blue"), "[0.5, 0.5, 0.5]", 1600, 720);
    ASSERT_TRUE(s.opened());
    SDL_Surface* surf = s.draw();
    // The screen is 16 units wide here, so x 7.5 is on it, and only the cut at the design area
    // keeps the red sprite out of sight.
    EXPECT_TRUE(near(s.at(7.5f, 0), kGrey)) << "the waiting red one is not seen: " << s.at(7.5f, 0);
    EXPECT_TRUE(near(pixel(surf, 800, 360), kBlue)) << "the origin at the screen's centre";
    EXPECT_TRUE(near(pixel(surf, 800 + 49, 360), kBlue));
    // The scale is the smaller of 1600 / 12.8 = 125 and 720 / 7.2 = 100. Centre is therefore 100
    // pixels wide and ends 50 from the middle, between the two pixels checked.
    EXPECT_TRUE(near(pixel(surf, 800 + 51, 360), kGrey)) << "still 100 pixels per unit: the height decides";
}

// A backdrop shorter or narrower than the screen goes on to the screen's edges with its own edge rows and columns
// (a wall above, a floor below), never the scene's colour; the design area shows the picture as it is.
TEST(Render, ABackdropGoesOnToTheScreensEdges) {
    struct Point { float x, y; Px want; const char* why; };
    struct Shape { const char* what; int w, h; std::vector<Point> points; };
    // At 14 by 8 units the backdrop ends at x 7 and y 4, so the points at 8 and 9 lie beyond it.
    // The ones at (-9, 3.5) and (9, -3.5) show that each row is carried outwards with its own
    // colour, not one colour for the whole side.
    const Shape shapes[] = {
        {"portrait", 720, 1280, {{0, 8, kGreen, "above: its top row"}, {0, -8, kBlue, "below: its bottom row"},
                                 {-6, 8, kGreen, "above, at the side"}, {0, 0, kWhite, "the picture itself"}}},
        {"32:9", 2560, 720, {{-9, 0, kRed, "left: its left column"}, {9, 0, kYellow, "right: its right column"},
                             {-9, 3.5f, kGreen, "left of the top band"}, {9, -3.5f, kBlue, "right of the bottom band"}}},
    };
    for (const Shape& sh : shapes) {
        Scene s(sprite("Backdrop", "banded", "\"scale\": [14, 8, 1]", "\"order\": -5"), "[0.5, 0.5, 0.5]", sh.w, sh.h);
        ASSERT_TRUE(s.opened()) << sh.what;
        s.draw();
        for (const Point& p : sh.points)
            EXPECT_TRUE(near(s.at(p.x, p.y), p.want)) << sh.what << " at " << p.x << " " << p.y << ": " << p.why
                                                      << ", got " << s.at(p.x, p.y);
    }
    // Not a backdrop (it leaves part of the design area bare): nothing of it beyond its edges.
    Scene s(sprite("Small", "banded", "\"scale\": [4, 4, 1]"), "[0.5, 0.5, 0.5]", 720, 1280);
    ASSERT_TRUE(s.opened());
    s.draw();
    // Small ends at y 2, so 8 is bare background, and the check at 1.5 makes sure that the sprite
    // was drawn at all.
    EXPECT_TRUE(near(s.at(0, 8), kGrey)) << s.at(0, 8);
    EXPECT_TRUE(near(s.at(0, 1.5f), kGreen)) << s.at(0, 1.5f);
}

// On a 4K-class screen the art is rasterised at that density, not stretched: the hard edge inside the frame
// stays hard.
TEST(Render, SharpAtHighDensity) {
    Scene s(sprite("A", "green-left"), "[0, 0, 0]", 2560, 1440);
    ASSERT_TRUE(s.opened());
    SDL_Surface* surf = s.draw();
    // At 200 pixels per unit the sprite starts at 1280 - 100 = 1180 and its green ends at 1279.
    // Art made at a lower density and stretched would blend the colours on both sides of that
    // edge, hence the narrow tolerance of 2.
    for (int x : {1181, 1278, 1279}) EXPECT_TRUE(near(pixel(surf, x, 720), kGreen, 2)) << x << ": " << pixel(surf, x, 720);
    for (int x : {1280, 1281}) EXPECT_TRUE(near(pixel(surf, x, 720), kBlack, 2)) << x << ": " << pixel(surf, x, 720);
    EXPECT_TRUE(near(pixel(surf, 1179, 720), kBlack, 2)) << "200 pixels per unit";
}

TEST(Render, UnreadableArtGivesOneErrorLineAndNothing) {
    // Each case names the word to count in the log and sets a good sprite at (2, 0) beside the bad
    // art.
    struct Case { const char* what; std::string objects; std::string inLog; float x, y; };
    Case cases[] = {
        {"garbage in an .svg file", sprite("Bad", "broken") + "," + sprite("Fine", "red", "\"position\": [2, 0, 0]"), "broken", 0, 0},
        {"markup that is not SVG", sprite("Bad", "not-svg") + "," + sprite("Fine", "red", "\"position\": [2, 0, 0]"), "not-svg", 0, 0},
        {"an SVG with no size", sprite("Bad", "empty") + "," + sprite("Fine", "red", "\"position\": [2, 0, 0]"), "empty", 0, 0},
        {"a particle frame with no file",
         R"({"name": "P", "particles": {"collection": "shapes", "frame": "no-such-spark", "burst": 3, "speed": [0, 0],
             "lifetime": [5, 5], "playOnStart": true}},)" + sprite("Fine", "red", "\"position\": [2, 0, 0]"),
         "no-such-spark", 0, 0},
    };
    for (auto& c : cases) {
        Scene s(c.objects);
        // Only the particle case has an object P. Its burst of three asks for the same missing
        // frame several times.
        if (auto* p = s.e().findAny("P")) p->particles()->play();
        s.step();
        s.draw();
        // The second round is the point of the test: the bad art is wanted again, and the failure
        // must be remembered, not reported once a frame.
        s.step();
        s.draw();
        EXPECT_EQ(logLinesWith(c.inLog), 1) << c.what;
        EXPECT_TRUE(near(s.at(c.x, c.y), kBlack)) << c.what << ": " << s.at(c.x, c.y);
        EXPECT_TRUE(near(s.at(2, 0), kRed)) << c.what << ": the rest of the scene still draws";
    }
}

TEST(Render, ScreenshotWritesAPng) {
    Scene s(sprite("A", "red") + "," + sprite("B", "blue", "\"position\": [3, 2, 0]"), "[0, 0, 0]", 640, 360);
    ASSERT_TRUE(s.opened());
    // The process number keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("dollcake-shots-" + std::to_string(::getpid()));
    // Neither the folder nor its sub folder exists yet, so the call has to create both.
    auto shot = eng::sdl::screenshot(s.e(), dir / "sub" / "shot.png");
    ASSERT_TRUE(shot) << shot.error();
    SDL_Surface* png = IMG_Load((dir / "sub" / "shot.png").string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 360);
    // The loader picks a pixel layout to suit the file, so the picture is brought to a known one
    // before single pixels are read.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_TRUE(near(pixel(argb, 320, 180), kRed)) << pixel(argb, 320, 180);
    // B stands at (3, 2), which is 150 pixels right of the centre and 100 above it, as screen rows
    // count downwards.
    EXPECT_TRUE(near(pixel(argb, 320 + 150, 180 - 100), kBlue)) << "50 pixels per unit on a 640 x 360 screen";
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
    // No folder can be made under /proc, whatever the user's rights, so this fails even when the
    // tests run as root.
    auto refused = eng::sdl::screenshot(s.e(), "/proc/no-such-dir/shot.png");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    fs::remove_all(dir);
}

// Beside a window a screenshot need not keep its renderer: the same picture, and nothing left once written.
TEST(Render, AScreenshotThatKeepsNoArtIsTheSamePictureAndLeavesNothing) {
    // The scene needs a mask, because the stamp counter is what shows whether a renderer is still
    // kept.
    Scene s(sprite("Cake", "red", "\"scale\": [3, 3]", "\"order\": 1, \"group\": \"cake\"") + "," +
                sprite("Bite", "hole", "\"position\": [1, 1, 0], \"scale\": [0.3, 0.3]", "\"mask\": \"cake\""),
            "[0.5, 0.5, 0.5]", 640, 360);
    ASSERT_TRUE(s.opened());
    fs::path dir = fs::temp_directory_path() / ("dollcake-shots-" + std::to_string(::getpid()));
    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Starts the counter from nothing, so that stamps counted after the first picture come from
    // that picture.
    eng::sdl::releaseHeadless();
    ASSERT_TRUE(eng::sdl::screenshot(s.e(), dir / "kept.png"));
    EXPECT_GT(eng::sdl::headlessMaskStamps(), 0u) << "the renderer and its mask stay for the next picture";
    ASSERT_TRUE(eng::sdl::screenshot(s.e(), dir / "gone.png", false));
    EXPECT_EQ(eng::sdl::headlessMaskStamps(), 0u) << "nothing of the renderer left";
    // The picture before this one could still use the renderer kept from the first; this one has
    // to start with none.
    ASSERT_TRUE(eng::sdl::screenshot(s.e(), dir / "again.png", false));
    // A file that cannot be read gives an empty string, so without this check missing files would
    // count as equal pictures.
    EXPECT_FALSE(read(dir / "kept.png").empty());
    EXPECT_EQ(read(dir / "gone.png"), read(dir / "kept.png"));
    EXPECT_EQ(read(dir / "again.png"), read(dir / "kept.png"));
    fs::remove_all(dir);
}

// A screenshot goes through the safe writer: a link waiting under its name is replaced, never followed, and a
// write that fails (the disk full) leaves no broken picture behind.
TEST(Render, AScreenshotNeverWritesThroughALinkNorLeavesABrokenPicture) {
    Scene s(sprite("A", "red"), "[0, 0, 0]", 640, 360);
    ASSERT_TRUE(s.opened());
    fs::path dir = fs::temp_directory_path() / ("dollcake-shots-link-" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process number would make creating the link
    // throw.
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    const fs::path outside = dir / "outside.txt", shot = dir / "shots" / "shot.png";
    std::ofstream(outside) << "not a picture";
    fs::create_symlink(outside, shot);
    auto written = eng::sdl::screenshot(s.e(), shot);
    ASSERT_TRUE(written) << written.error();
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a picture");
    // The untouched text shows that the link was not followed, and this with the size below shows
    // that a real picture took its place.
    EXPECT_FALSE(fs::is_symlink(shot));
    EXPECT_GT(fs::file_size(shot), 100u);

    // A file-size limit stands in for the full disk: the write fails part way.
    const fs::path full = dir / "shots" / "full.png";
    // The limit is set in a child process because it would otherwise hold for every file the rest
    // of the tests write.
    pid_t child = ::fork();
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write return an error,
        // which is the path to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        // The same kind of picture was over 100 bytes above, so 64 lets the write begin but not
        // finish. The child then exits with 0 when the screenshot reports failure and 1 when it
        // claims success, without running the test program's own exit work.
        rlimit lim{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ::_exit(eng::sdl::screenshot(s.e(), full) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal does not count as a normal exit, so a crash during the failed
    // write fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write is reported";
    EXPECT_FALSE(fs::exists(full)) << "no broken picture";
    // Looks for any other name as well, since a half-written temporary file would not be called
    // full.png.
    for (auto& e : fs::directory_iterator(dir / "shots")) EXPECT_EQ(e.path().filename(), "shot.png") << "no leftover";
    fs::remove_all(dir);
}
