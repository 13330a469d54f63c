/*
 * Shows the saved photos as a row of thumbnails that can be swiped, and opens one large when it is
 * tapped. start() builds the row, and GallerySwipe passes each object's press, drag and release on
 * to the Gallery on "Gallery_Ctrl". Those three methods change offset and velocity; update() adds
 * the glide and the spring back, moves the row and has showNear() fill in the pictures coming into
 * view. While a photo is open, shown holds its number and presses no longer move the row.
 */
#include "shell/Gallery.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/tween.h"
#include "shell/BackKey.h"
#include "shell/Leaving.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(Gallery);
DC_REGISTER_BEHAVIOUR(GallerySwipe);

namespace {
// Thumbnails and full pictures use the same photo names as frame names, so separate collections
// keep them apart.
constexpr const char* kThumbs = "photo-thumbs";
constexpr const char* kFull = "photo-full";
}  // namespace

const eng::MessageTable& Gallery::messages() const {
    static const eng::MessageTable t{
        eng::method<&Gallery::Back_Btn>("Back_Btn"),
    };
    return t;
}

const eng::FieldTable& Gallery::fields() const {
    static const eng::FieldTable t{
        eng::field<&Gallery::photoCount>("photoCount"),
        eng::field<&Gallery::offset>("offset"),
        eng::field<&Gallery::velocity>("velocity"),
        eng::field<&Gallery::shown>("shown"),
    };
    return t;
}

void Gallery::configure(const eng::Settings& s) { s.templ("thumb", thumb_); }

void Gallery::start() {
    noBanner_.hold(engine());
    auto& e = engine();
    std::vector<eng::Photo> photos;
    if (e.photos()) photos = e.photos()->photos();
    photoCount = int(photos.size());
    if (auto* empty = e.findAny("Gallery_Empty")) empty->setActive(photos.empty());
    auto* row = find("Gallery_Row");
    // Without the row there are no thumbnails, but the photo count and the empty notice are
    // already set.
    if (!row) return;
    // Fewer than a screenful sit in the middle; more start at the newest, on the left.
    float first = photoCount >= kShownAtOnce ? -kSpacing : -float(photoCount - 1) * kSpacing / 2;
    for (int i = 0; i < photoCount; ++i) {
        const eng::Photo& p = photos[std::size_t(i)];
        e.assets().addFrame(kThumbs, p.name, p.thumbnail, {kThumbWidth, kThumbHeight});
        eng::Object* t = e.instantiate(thumb_, row);
        if (!t) break;
        t->setName("Photo" + std::to_string(i + 1));
        t->setLocalPosition({first + float(i) * kSpacing, 0, 0});
        if (auto* swipe = t->get<GallerySwipe>()) swipe->photo = i + 1;
        // The three lists grow together, so index i means the same photo in each; photo numbers
        // start at 1, hence the photo - 1 used on them elsewhere.
        names_.push_back(p.name);
        images_.push_back(p.image.string());
        thumbs_.push_back(t);
    }
    bound_.assign(thumbs_.size(), false);
    showNear();
}

void Gallery::showNear() {
    // A thumbnail's picture is only asked for once it comes near the screen: sixty at once would be sixty
    // textures where a page shows three. A margin of one more on each side is made before it is seen.
    auto* row = find("Gallery_Row");
    if (!row) return;
    const eng::Camera& cam = engine().camera();
    float left = cam.screenToWorld({0, 0}).x, right = cam.screenToWorld({float(cam.screenWidth()), 0}).x;
    // One spacing of margin plus half a thumbnail, because positions are measured at the centre.
    float reach = kSpacing + kThumbWidth / 2;
    float x0 = row->position().x;
    for (std::size_t i = 0; i < thumbs_.size(); ++i) {
        if (bound_[i]) continue;
        float x = x0 + thumbs_[i]->localPosition().x;
        if (x < left - reach || x > right + reach) continue;
        for (auto* c : thumbs_[i]->children())
            if (c->sprite()) {
                c->sprite()->collection = kThumbs;
                c->sprite()->setFrame(names_[i]);
            }
        // Marked once and never unmarked: a thumbnail that scrolls away keeps its picture and is
        // skipped from then on.
        bound_[i] = true;
    }
}

void Gallery::onDestroy() { noBanner_.release(); }

// The furthest left the row may go; the right-hand limit is 0. With five photos and three shown at
// once this is -2 spacings, and a row that fits gives 0, so it cannot be scrolled.
float Gallery::minOffset() const { return -float(std::max(0, photoCount - kShownAtOnce)) * kSpacing; }

float Gallery::pointerX() const {
    return engine().camera().screenToWorld(engine().input().pointerScreen()).x;
}

void Gallery::update() {
    // The back key closes the photo first; held down, it does one thing.
    bool back = shell::backKeyHeld(engine());
    if (back && !backWasDown_ && !leaving_) {
        if (shown) Close_Full();
        else Back_Btn();
    }
    backWasDown_ = back;
    // A finger on the row has full control; glide and spring run only once it is lifted.
    if (!held_) {
        float dt = float(engine().deltaTime());
        float lo = minOffset();
        if (offset > 0 || offset < lo) {
            // past an end: no more momentum, the row eases back to the end
            float end = offset > 0 ? 0.0f : lo;
            velocity = 0;
            // The distance to the end shrinks by a factor that depends on elapsed time, so the row
            // settles equally fast at any frame rate. The snap below finishes an approach that
            // would otherwise never quite arrive.
            offset = end + (offset - end) * std::exp(-kSpringBack * dt);
            if (std::fabs(offset - end) < 0.005f) offset = end;
        } else if (velocity != 0) {
            offset += velocity * dt;
            velocity *= std::exp(-kFriction * dt);
            if (std::fabs(velocity) < kStopSpeed) velocity = 0;
        }
    }
    if (auto* row = find("Gallery_Row")) {
        eng::Vec3 p = row->localPosition();
        row->setLocalPosition({offset, p.y, p.z});
    }
    showNear();
}

void Gallery::press(int photo) {
    if (shown) {
        // With a photo open, only a press on the full view prepares to close it, and the closing
        // waits for release(). held_ stays false, so drag() ignores the finger.
        closing_ = photo == kFullView;
        return;
    }
    held_ = true;
    dragging_ = false;
    pressedPhoto_ = photo;
    pressX_ = lastX_ = pointerX();
    pressOffset_ = offset;
    // Touching a gliding row stops it.
    velocity = 0;
}

void Gallery::drag() {
    if (!held_) return;
    float x = pointerX();
    // Movement up to kTapSlop still counts as a tap. Once passed, dragging_ stays true for the
    // whole press, so bringing the finger back does not open a photo.
    if (!dragging_ && std::fabs(x - pressX_) > kTapSlop) dragging_ = true;
    if (dragging_) {
        // The floor keeps a frame of zero length from dividing by zero.
        float dt = std::max(float(engine().deltaTime()), 1e-4f);
        // Averaged with the previous value, so one jerky frame does not decide the speed of the
        // glide.
        velocity = 0.5f * velocity + 0.5f * (x - lastX_) / dt;
        // Worked out afresh from where the press began, so the halving below is not applied on top
        // of itself frame after frame. Pulled to 0.8, the row sits at 0.4; with lo at -4, a pull
        // to -5 gives -4.5.
        offset = pressOffset_ + (x - pressX_);
        // past an end the row follows the finger only half way, so the end is felt
        float lo = minOffset();
        if (offset > 0) offset *= 0.5f;
        if (offset < lo) offset = lo + (offset - lo) * 0.5f;
    }
    lastX_ = x;
}

void Gallery::release() {
    if (closing_) {
        closing_ = false;
        Close_Full();
        return;
    }
    if (!held_) return;
    held_ = false;
    // A tap opens its photo, and a number of 0 or less opens nothing. After a drag the velocity is
    // left alone, and update() turns it into the glide.
    if (!dragging_) {
        velocity = 0;
        if (pressedPhoto_ > 0) open(pressedPhoto_);
    }
}

void Gallery::open(int photo) {
    auto& e = engine();
    auto* full = e.findAny("Photo_Full");
    if (!full || !full->sprite() || photo < 1 || photo > photoCount) return;
    shell::playClick();
    const std::string& name = names_[std::size_t(photo - 1)];
    // Only the photo looked at is decoded at full size.
    e.assets().addFrame(kFull, name, images_[std::size_t(photo - 1)],
                        {eng::Camera::kDesignWidth, eng::Camera::kDesignHeight});
    full->sprite()->collection = kFull;
    full->sprite()->setFrame(name);
    full->setActive(true);
    // Starts over the tapped thumbnail at a quarter of full scale, so the photo seems to grow out
    // of it; its own z is kept.
    if (auto* from = find("Photo" + std::to_string(photo))) full->setPosition({from->position().x, from->position().y, full->position().z});
    full->setLocalScale({0.25f, 0.25f, 1});
    eng::moveTo(full, {.x = 0, .y = 0}, {.time = 0.3, .ease = eng::Ease::easeOutCubic});
    // a little under the whole screen, on the dimmed room, so it reads as a photo
    eng::scaleTo(full, {.x = kFullScale, .y = kFullScale}, {.time = 0.3, .ease = eng::Ease::easeOutBack});
    if (auto* dim = e.findAny("Photo_Dim")) dim->setActive(true);
    shown = photo;
}

void Gallery::Close_Full() {
    shell::playClick();
    if (!shown) return;
    auto& e = engine();
    if (auto* full = e.findAny("Photo_Full")) {
        full->setActive(false);
        // Hidden first, then its frame is removed, so full-size pictures do not pile up as photos
        // are looked at. The name comes from shown, which is why shown is reset last.
        e.assets().removeFrame(kFull, names_[std::size_t(shown - 1)]);
    }
    if (auto* dim = e.findAny("Photo_Dim")) dim->setActive(false);
    shown = 0;
}

eng::Sequence Gallery::Back_Btn() {
    leaving_ = true;
    return shell::leaveScene(*this, "MainMenu");
}

// ---- GallerySwipe -------------------------------------------------------------------------------------------------

void GallerySwipe::configure(const eng::Settings& s) { photo = s.getInt("photo", photo); }

const eng::FieldTable& GallerySwipe::fields() const {
    static const eng::FieldTable t{eng::field<&GallerySwipe::photo>("photo")};
    return t;
}

// Looked up at each event, so a swipe object holds no pointer to the controller; without one the
// finger is ignored.
Gallery* GallerySwipe::gallery() const {
    auto* ctrl = find("Gallery_Ctrl");
    return ctrl ? ctrl->get<Gallery>() : nullptr;
}

void GallerySwipe::onPress() {
    if (auto* g = gallery()) g->press(photo);
}
void GallerySwipe::onDrag() {
    if (auto* g = gallery()) g->drag();
}
void GallerySwipe::onRelease() {
    if (auto* g = gallery()) g->release();
}

}  // namespace shell
