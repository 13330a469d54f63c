// Gallery: every kept photo as a big thumbnail in a row the child swipes (drag to scroll, with momentum); a tap
// shows one photo full screen, a tap on it (or back) closes it; back leaves for the menu. No words anywhere.
//
// Objects: "Gallery_Row" (parent of the thumbnails), the template "Thumb" (a frame with a "Picture" child) copied
// once per photo as "Photo1" (newest) ... "PhotoN", "Gallery_Empty" (the empty frame and the camera, shown when
// there is no photo), "Photo_Full" and "Photo_Dim" (the full-screen view), "Click_S". The background and every
// thumbnail carry a GallerySwipe, which hands presses to the gallery; so does the full-screen photo (photo -1: a
// tap on it closes it).
// Messages: Back_Btn. Fields (for sessions): photoCount, offset, velocity, shown (1-based, 0 = none).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "shell/AdCalls.h"

namespace shell {

class Gallery : public eng::Behaviour {
    DC_BEHAVIOUR(Gallery)
public:
    static constexpr float kSpacing = 4.2f;     // thumbnail to thumbnail
    static constexpr float kThumbWidth = 3.2f, kThumbHeight = 1.8f;
    static constexpr float kTapSlop = 0.25f;    // a finger that moves less than this taps
    static constexpr float kFriction = 4.0f;    // momentum fades by e every 1/kFriction s
    static constexpr float kStopSpeed = 0.05f;
    static constexpr float kSpringBack = 10.0f; // past an end, the row comes back this briskly
    static constexpr int kShownAtOnce = 3;
    static constexpr int kFullView = -1;  // GallerySwipe's photo on the full-screen view
    static constexpr float kFullScale = 0.82f;  // of the design area

    int photoCount = 0;
    float offset = 0, velocity = 0;
    int shown = 0;

    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;
    void configure(const eng::Settings& s) override;
    void start() override;
    void update() override;
    void onDestroy() override;
    eng::Sequence Back_Btn();

    // From GallerySwipe: photo is 1-based, 0 for the background.
    void press(int photo);
    void drag();
    void release();

private:
    void Close_Full();
    float pointerX() const;
    float minOffset() const;
    void open(int photo);
    void showNear();
    eng::TemplateRef thumb_;
    std::vector<std::string> names_;
    std::vector<std::string> images_;
    std::vector<eng::Object*> thumbs_;  // owned by the scene, which outlives this
    std::vector<bool> bound_;           // its picture asked for
    bool held_ = false, dragging_ = false, backWasDown_ = false, leaving_ = false, closing_ = false;
    int pressedPhoto_ = 0;
    float pressX_ = 0, pressOffset_ = 0, lastX_ = 0;
    shell::BannerHold noBanner_;  // a child's swipe here must not land on an ad
};

// Hands its object's presses to the gallery.
class GallerySwipe : public eng::Behaviour {
    DC_BEHAVIOUR(GallerySwipe)
public:
    int photo = 0;
    void configure(const eng::Settings& s) override;
    const eng::FieldTable& fields() const override;
    void onPress() override;
    void onDrag() override;
    void onRelease() override;

private:
    Gallery* gallery() const;
};

}  // namespace shell
