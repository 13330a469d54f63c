// The gallery with a full store of photos: every thumbnail on screen shows its photo, wherever the row is, while
// those far off screen are not asked for (each one asked for is a texture the renderer holds).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "shell/Gallery.h"
#include "support/engine_fixture.h"

namespace {

// Sixty photos that are never read: the gallery only names their files.
class FullStore : public eng::PhotoStore {
public:
    eng::Result<eng::Photo> keep(const eng::Picture&) override { return eng::fail("full"); }
    std::vector<eng::Photo> photos() override {
        std::vector<eng::Photo> out;
        for (std::size_t i = 0; i < kKeep; ++i) {
            std::string name = "photo-" + std::to_string(i);
            out.push_back({name, "/nowhere/" + name + ".png", "/nowhere/thumbs/" + name + ".png"});
        }
        return out;
    }
    std::size_t count() override { return kKeep; }
    eng::Result<> removeAll() override { return eng::ok(); }
};

struct Shown {
    int onScreen = 0, onScreenWithPhoto = 0, withPhoto = 0;
};

Shown shown(eng::Engine& e) {
    Shown s;
    const eng::Camera& cam = e.camera();
    float left = cam.screenToWorld({0, 0}).x, right = cam.screenToWorld({float(cam.screenWidth()), 0}).x;
    for (std::size_t i = 1; i <= eng::PhotoStore::kKeep; ++i) {
        eng::Object* thumb = e.findAny("Photo" + std::to_string(i));
        if (!thumb) continue;
        bool photo = false;
        for (auto* c : thumb->children())
            if (c->sprite() && c->sprite()->collection == "photo-thumbs") photo = true;
        float x = thumb->position().x;
        bool on = x + shell::Gallery::kThumbWidth / 2 > left && x - shell::Gallery::kThumbWidth / 2 < right;
        s.onScreen += on;
        s.onScreenWithPhoto += on && photo;
        s.withPhoto += photo;
    }
    return s;
}

TEST(Gallery, ThumbnailsOnScreenShowTheirPhotosAndFarOnesAreNotAskedFor) {
    testsupport::TestEngine t;
    FullStore store;
    t->setPhotoStore(&store);
    ASSERT_TRUE(t.open("Gallery"));
    t.step(2);
    auto* ctrl = t->findAny("Gallery_Ctrl")->get<shell::Gallery>();
    ASSERT_EQ(ctrl->photoCount, 60);
    Shown first = shown(t.e());
    EXPECT_GE(first.onScreen, 3);
    EXPECT_EQ(first.onScreenWithPhoto, first.onScreen);
    EXPECT_LE(first.withPhoto, first.onScreen + 2) << "at most one more on each side";
    // Dragged along a few photos at a time to the far end: whatever comes on screen shows its photo there and then.
    for (int drag = 0; drag < 20 && ctrl->offset > -4.2f * 56; ++drag) {
        t.press(4, 0);
        for (int i = 1; i <= 8; ++i) {
            t.moveTo(4 - float(i), 0);
            t.step();
            Shown s = shown(t.e());
            ASSERT_EQ(s.onScreenWithPhoto, s.onScreen) << "drag " << drag << ", offset " << ctrl->offset;
        }
        t.release();
        for (int i = 0; i < 90; ++i) {
            t.step();
            Shown s = shown(t.e());
            ASSERT_EQ(s.onScreenWithPhoto, s.onScreen) << "drag " << drag << ", offset " << ctrl->offset;
        }
    }
    EXPECT_LT(ctrl->offset, -4.2f * 50) << "the row reached the far end";
    EXPECT_GE(shown(t.e()).onScreen, 3);
}

}  // namespace
