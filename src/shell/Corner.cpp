#include "shell/Corner.h"

#include <string>

#include "platform/tween.h"
#include "shell/AppLinks.h"
#include "shell/BackKey.h"
#include "shell/GrownUpSettings.h"
#include "shell/Leaving.h"
#include "shell/ParentalGate.h"

DC_REGISTER_BEHAVIOUR(Corner);

namespace set = shell::settings;

const Corner::Switch Corner::kSwitches[4] = {
    {"Music_Switch", "Music_Label", "music", set::kMusic},
    {"Sounds_Switch", "Sounds_Label", "sounds", set::kSounds},
    {"Ads_Switch", "Ads_Label", "ads", set::kAds},
    {"Gate_Switch", "Gate_Label", "gate", set::kGate},
};

namespace {

void setText(const char* object, std::string text) {
    // the confirm card's words are set while it is still hidden
    if (auto* o = eng::Engine::current().findAny(object); o && o->text()) o->text()->text = std::move(text);
}

void click() {
    if (auto* c = eng::find("Click_S"); c && c->audio()) c->audio()->play();
}

}  // namespace

const eng::MessageTable& Corner::messages() const {
    static const eng::MessageTable t{
        eng::method<&Corner::Toggle>("Toggle"),
        eng::method<&Corner::Delete_Btn>("Delete_Btn"),
        eng::method<&Corner::Confirm_Yes>("Confirm_Yes"),
        eng::method<&Corner::Confirm_No>("Confirm_No"),
        eng::method<&Corner::Privacy_Btn>("Privacy_Btn"),
        eng::method<&Corner::Back_Btn>("Back_Btn"),
    };
    return t;
}

const eng::FieldTable& Corner::fields() const {
    static const eng::FieldTable t{eng::field<&Corner::photoCount>("photoCount")};
    return t;
}

void Corner::start() {
    noBanner_.hold();
    setText("Title_Label", std::string(set::text("title")));
    for (const Switch& s : kSwitches) setText(s.label, std::string(set::text(s.text)));
    setText("Delete_Label", std::string(set::text("delete")));
    setText("Privacy_Label", std::string(set::text("privacy")));
    setText("Version_Label", std::string(set::text("version")) + DOLLCAKE_VERSION);
    setText("Confirm_Label", std::string(set::text("confirm")));
    setText("Confirm_Label2", std::string(set::text("confirm2")));
    setConfirm(false);
    for (std::size_t i = 0; i < std::size(kSwitches); ++i)
        if (auto* o = find(kSwitches[i].object)) switchScale_[i] = o->localScale();
    show();
}

void Corner::show() {
    for (const Switch& s : kSwitches)
        if (auto* o = find(s.object); o && o->sprite())
            o->sprite()->setFrame(set::isOn(engine(), s.pref) ? "switch-on" : "switch-off");
    photoCount = engine().photos() ? int(engine().photos()->count()) : 0;
    setText("Photos_Label", std::string(set::text("photos")) + std::to_string(photoCount));
}

void Corner::onDestroy() { noBanner_.release(); }

void Corner::update() {
    bool back = shell::backKeyHeld(engine());
    if (back && !backWasDown_ && !leaving_) {
        if (confirming_) Confirm_No();
        else Back_Btn();
    }
    backWasDown_ = back;
}

void Corner::Toggle(int row) {
    if (row < 1 || row > int(std::size(kSwitches)) || confirming_) return;
    const Switch& s = kSwitches[row - 1];
    click();
    set::set(engine(), s.pref, !set::isOn(engine(), s.pref));
    show();
    // A little press and back to the switch's own size (not to 1: that would grow it over its neighbours).
    if (auto* o = find(s.object)) {
        const eng::Vec3 own = switchScale_[row - 1];
        o->setLocalScale({own.x * 0.9f, own.y * 0.9f, own.z});
        eng::scaleTo(o, {.x = own.x, .y = own.y}, {.time = 0.25, .ease = eng::Ease::easeOutBack});
    }
}

void Corner::setConfirm(bool up) {
    confirming_ = up;
    for (const char* name : {"Confirm_Card", "Confirm_Dim"})
        if (auto* o = engine().findAny(name)) o->setActive(up);
}

void Corner::Delete_Btn() {
    if (confirming_) return;
    click();
    setConfirm(true);
}

void Corner::Confirm_Yes() {
    click();
    std::string error;
    if (auto* store = engine().photos(); store && !store->removeAll(error)) eng::Log::error("photos not deleted: " + error);
    else eng::log("photos deleted");
    setConfirm(false);
    show();
}

void Corner::Confirm_No() {
    click();
    setConfirm(false);
}

void Corner::Privacy_Btn() {
    if (confirming_) return;
    click();
    shell::openOutside(engine(), shell::AppLinks::privacyPage());
}

eng::Sequence Corner::Back_Btn() {
    leaving_ = true;
    return shell::leaveScene(*this, "MainMenu");
}
