#include "scenes/SceneSeven.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/kit.h"
#include "platform/scene/tween.h"
#include "behaviours/SceneButton.h"
#include "scenes/EatScript.h"
#include "scenes/SceneFive.h"
#include "shell/AppLinks.h"
#include "shell/OwnSound.h"
#include "shell/ParentalGate.h"
#include "state/GameManager.h"
#include "shell/Leaving.h"

namespace scenes {

DC_REGISTER_BEHAVIOUR(SceneSeven);

namespace {

const char* const kEndButtons[] = {"Eat_Btn", "Home_Btn", "Replay_Btn", "RateUs_Btn"};

// What a photo shows: the cake, the doll and her skirt on the background (with any bites, under "Mask").
const std::string_view kInPhoto[] = {"Bg", "Board", "Doll", "Skirt", "Mask"};

constexpr float kFlyScale = 0.6f;       // the picture starts this big (of the whole screen) ...
constexpr double kFlyTime = 0.7;        // ... and shrinks into the frame icon in this time
constexpr double kFlashTime = 0.35;
constexpr double kNoShownFor = 1.6;
constexpr double kOutTime = 0.4, kBigFor = 1.6, kBackTime = 0.35;  // the frame icon's photo
constexpr float kIconScale = 0.06f;
constexpr const char* kShownPhotos = "photo-shown";

// A white mat under the shown photo, so it reads as a picture and not as the scene behind it.
eng::Object* photoMat(eng::Engine& e, eng::Object& fly) {
    if (auto* mat = e.findAny("Photo_Mat")) return mat;
    eng::Object& mat = e.create("Photo_Mat", &fly);
    auto& s = mat.addSprite();
    s.collection = "scene7";
    s.frame = "flash";
    s.order = fly.sprite() ? fly.sprite()->order - 1 : 0;
    const eng::Vec2 size = s.frameSize();
    if (size.x > 0 && size.y > 0)
        mat.setLocalScale({eng::Camera::kDesignWidth * 1.05f / size.x, eng::Camera::kDesignHeight * 1.08f / size.y, 1});
    mat.setLocalPosition({0, 0, 0.01f});
    return &mat;
}

bool cakeIsWhole(eng::Engine& e) {
    auto* mask = e.find("Mask");
    if (!mask) return true;
    for (auto* bite : mask->children())
        if (!bite->destroyed()) return false;
    return true;
}

// Keeps a picture of the cake; the photo, or none (and one line saying why: an error when a store failed, plain
// information when this build or run keeps no photos at all).
std::optional<eng::Photo> keepPhoto(eng::Engine& e) {
    if (!e.pictures() || !e.photos()) {
        eng::log(std::string("photo not kept: ") + (e.photos() ? "pictures are not available" : "there is no photo folder"));
        return std::nullopt;
    }
    auto picture = e.pictures()->take(e, [](const eng::Object& o) {
        return std::find(std::begin(kInPhoto), std::end(kInPhoto), o.name()) != std::end(kInPhoto);
    });
    auto photo = picture ? e.photos()->keep(*picture) : eng::Result<eng::Photo>(eng::fail(picture.error()));
    if (!photo) {
        eng::Log::error("photo not kept: " + photo.error());
        return std::nullopt;
    }
    eng::log("photo kept: " + photo->name);
    return std::move(photo).take();
}

}  // namespace

const eng::MessageTable& SceneSeven::messages() const {
    static const eng::MessageTable t{
        eng::method<&SceneSeven::TakePhoto>("TakePhoto"),
        eng::method<&SceneSeven::ShowPhoto>("ShowPhoto"),
        eng::method<&SceneSeven::TapToEat>("TapToEat"),
        eng::method<&SceneSeven::EatAgain_Btn>("EatAgain_Btn"),
        eng::method<&SceneSeven::Home_Btn>("Home_Btn"),
        eng::method<&SceneSeven::Replay_Btn>("Replay_Btn"),
        eng::method<&SceneSeven::RateUs_Btn>("RateUs_Btn"),
    };
    return t;
}

void SceneSeven::start() {
    auto& gm = state::GameManager::of(engine());
    showFrame("Doll", numbered("d", gm.i_Doll));
    showFrame("Skirt", numbered("c", gm.i_Skirt));
    eng::scaleTo(find("Text"), {1.1f, 1.1f, 0.0f},
                 {.time = 0.5, .delay = 0.5, .ease = eng::Ease::easeInBounce, .loop = eng::Loop::loop});
    gm.EatCount = 0;
    // The frame icon looks tappable, so it is. It does not grow when pressed: a new photo makes it bump.
    if (auto* icon = find("Photo_Icon"); icon && !icon->get<behaviours::SceneButton>()) {
        // A touch area of a child's fingertip at least, larger than the little frame itself.
        if (!icon->collider()) {
            const eng::Vec2 art = icon->sprite() ? icon->sprite()->frameSize() : eng::Vec2{};
            auto& c = icon->addCollider();
            c.size = {std::max(art.x, 1.2f), std::max(art.y, 1.2f)};
            c.depth = 0.2f;
        }
        auto& b = icon->add<behaviours::SceneButton>();
        b.targetObject = &object();
        b.ActionUp = "ShowPhoto";
        b.buttonDownSprite = b.buttonUpSprite = b.buttonPressedSprite = "";
        b.targetScale = 1;
    }
    // they pulse wherever they are, also while still out of view
    for (const char* name : kEndButtons)
        eng::scaleTo(find(name), {0.95f, 0.95f, 0.0f},
                     {.time = 0.5, .ease = eng::Ease::easeInOutBounce, .loop = eng::Loop::pingPong});
}

void SceneSeven::update() {
    if (auto* camera = engine().findAny("Camera_Btn")) camera->setActive(cakeIsWhole(engine()));
    if (state::GameManager::of(engine()).EatCount < kBitesForFinale) return;
    // Asked again every frame; an equal request is dropped, so each button glides in once and stays. The rows
    // stand 1.6 apart: the buttons are 1.3 tall (1.43 while held), so no edge of one lies on another.
    struct Glide { const char* name; float x, y; double delay; };
    for (const Glide& g : {Glide{"Replay_Btn", 3.18f, 0.8f, 0.5}, Glide{"Home_Btn", 3.18f, 2.4f, 0.6},
                           Glide{"RateUs_Btn", -3.18f, 0.8f, 0.6}, Glide{"Eat_Btn", -3.18f, 2.4f, 0.7}})
        eng::moveTo(find(g.name), {.x = g.x, .y = g.y}, {.time = 1, .delay = g.delay, .ease = eng::Ease::easeInBack});
}

eng::Sequence SceneSeven::TakePhoto() {
    kit::play(find("Shutter_S"));
    // Taken before the flash shows, so the flash is never in the picture.
    auto photo = keepPhoto(engine());
    if (auto* flash = engine().findAny("Photo_Flash"); flash && flash->sprite()) {
        flash->setActive(true);
        flash->sprite()->color.a = 1;
        eng::fadeAlpha(flash, 0, kFlashTime).setEase(eng::Ease::easeOutQuad);
    }
    auto* icon = find("Photo_Icon");
    if (!photo) {
        if (auto* no = engine().findAny("Photo_No")) {
            no->setActive(true);
            no->setLocalScale({0.2f, 0.2f, 1});
            eng::scaleTo(no, {.x = 1, .y = 1}, {.time = 0.4, .ease = eng::Ease::easeOutBack});
            co_await eng::seconds(kNoShownFor);
            no->setActive(false);
        }
        co_return;
    }
    auto* fly = engine().findAny("Photo_Fly");
    if (!fly || !fly->sprite() || !icon) co_return;
    // The picture itself flies, so the child sees where it went.
    engine().assets().addFrame("photo-taken", photo->name, photo->image,
                               {eng::Camera::kDesignWidth, eng::Camera::kDesignHeight});
    fly->sprite()->collection = "photo-taken";
    fly->sprite()->setFrame(photo->name);
    fly->setActive(true);
    fly->setPosition({0, 0, fly->position().z});
    fly->setLocalScale({kFlyScale, kFlyScale, 1});
    eng::Vec3 to = icon->position();
    co_await eng::seconds(kFlashTime / 2);
    eng::moveTo(fly, {.x = to.x, .y = to.y}, {.time = kFlyTime, .ease = eng::Ease::easeInCubic});
    eng::scaleTo(fly, {.x = 0.06f, .y = 0.06f}, {.time = kFlyTime, .ease = eng::Ease::easeInCubic});
    co_await eng::seconds(kFlyTime);
    fly->setActive(false);
    engine().assets().removeFrame("photo-taken", photo->name);
    eng::scaleTo(icon, {.x = 1.25f, .y = 1.25f}, {.time = 0.3, .ease = eng::Ease::easeOutBack, .loop = eng::Loop::none});
    co_await eng::seconds(0.3);
    eng::scaleTo(icon, {.x = 1, .y = 1}, {.time = 0.25, .ease = eng::Ease::easeInOutQuad});
}

eng::Sequence SceneSeven::ShowPhoto() {
    auto* icon = find("Photo_Icon");
    auto* fly = engine().findAny("Photo_Fly");
    if (!icon || !fly || !fly->sprite() || fly->activeSelf()) co_return;  // a photo is on its way already
    std::vector<eng::Photo> kept;
    if (auto* store = engine().photos()) kept = store->photos();
    if (kept.empty()) {
        shell::playOwnSound(icon, "NotYet_S");
        if (!eng::hasTween(icon, eng::TweenKind::shake))
            eng::shakeRotation(icon, {0, 0, 12}, {.time = 0.5, .ease = eng::Ease::easeOutQuad});
        co_return;
    }
    const std::string name = kept.front().name;
    shell::playOwnSound(icon, "Particle_S");
    eng::Object* mat = photoMat(engine(), *fly);
    mat->setActive(true);
    engine().assets().addFrame(kShownPhotos, name, kept.front().image,
                               {eng::Camera::kDesignWidth, eng::Camera::kDesignHeight});
    fly->sprite()->collection = kShownPhotos;
    fly->sprite()->setFrame(name);
    fly->setActive(true);
    const eng::Vec3 at = icon->position();
    fly->setPosition({at.x, at.y, fly->position().z});
    fly->setLocalScale({kIconScale, kIconScale, 1});
    eng::moveTo(fly, {.x = 0, .y = 0}, {.time = kOutTime, .ease = eng::Ease::easeOutBack});
    eng::scaleTo(fly, {.x = kFlyScale, .y = kFlyScale}, {.time = kOutTime, .ease = eng::Ease::easeOutBack});
    co_await eng::seconds(kOutTime + kBigFor);
    // The camera may have taken the picture over meanwhile: then it is the camera's to put away.
    const bool stillOurs = fly->sprite()->collection == kShownPhotos;
    if (!stillOurs) mat->setActive(false);
    if (stillOurs) {
        eng::moveTo(fly, {.x = at.x, .y = at.y}, {.time = kBackTime, .ease = eng::Ease::easeInCubic});
        eng::scaleTo(fly, {.x = kIconScale, .y = kIconScale}, {.time = kBackTime, .ease = eng::Ease::easeInCubic});
        co_await eng::seconds(kBackTime);
        if (fly->sprite()->collection == kShownPhotos) fly->setActive(false);
        mat->setActive(false);
    }
    engine().assets().removeFrame(kShownPhotos, name);
}

eng::Sequence SceneSeven::TapToEat() {
    shell::playClick();
    co_await eng::seconds(0.5);
    engine().destroy("Text");
    // A second tap during the wait must not give the background a second handler: every press would bite twice.
    if (auto* bg = find("Bg"); bg && !bg->get<EatScript>()) bg->add<EatScript>();
}

eng::Sequence SceneSeven::EatAgain_Btn() {
    return shell::clickThen(*this, [this] {
        if (auto* mask = find("Mask"))
            for (auto* bite : std::vector<eng::Object*>(mask->children())) engine().destroy(bite);
    });
}

eng::Sequence SceneSeven::Home_Btn() { return shell::leaveScene(*this, "MainMenu"); }
eng::Sequence SceneSeven::Replay_Btn() { return shell::leaveScene(*this, "Scene1", 2); }
eng::Sequence SceneSeven::RateUs_Btn() {
    return shell::clickThen(*this, [this] { shell::openOutside(engine(), shell::AppLinks::storePage(engine())); });
}

}  // namespace scenes
