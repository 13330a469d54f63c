/*
 * Runs the grown-ups' settings page: start() fills in the words and closes both cards, show()
 * redraws the switches and the photo count from the saved state, and the button messages change
 * that state and call show() again. The confirming_ and licences_ flags say which card is up, and
 * the actions underneath check them before doing anything. The back key goes through the same
 * methods as the buttons. Banners are held off from start() until the object is destroyed.
 */
#include "shell/Corner.h"

#include <string>

#include "platform/scene/tween.h"
#include "shell/AppLinks.h"
#include "shell/BackKey.h"
#include "shell/GrownUpSettings.h"
#include "shell/Leaving.h"
#include "shell/ParentalGate.h"
#include "shell/Words.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(Corner);

using set = shell::GrownUpSettings;

// The position in this table ties three things together: Toggle's row number minus one, the entry
// here and the size kept in switchScale_. Row 3, for example, is entry 2, the ads switch.
// Reordering the rows means changing the numbers the scene's switches send.
const Corner::Switch Corner::kSwitches[4] = {
    {"Music_Switch", "Music_Label", "corner.music", set::kMusic},
    {"Sounds_Switch", "Sounds_Label", "corner.sounds", set::kSounds},
    {"Ads_Switch", "Ads_Label", "corner.ads", set::kAds},
    {"Gate_Switch", "Gate_Label", "corner.gate", set::kGate},
};

// The licences page, line by line: what ships inside the game and under which licence.
const char* const Corner::kLicenceLines[7] = {
    "licences.code", "licences.art", "licences.font", "licences.json", "licences.stb", "licences.sdl", "licences.texts",
};

namespace {

void setText(eng::Engine& e, const char* object, std::string text) {
    // the confirm card's words are set while it is still hidden
    if (auto* o = e.findAny(object); o && o->text()) o->text()->text = std::move(text);
}

// A card over the corner and the dim under it, which takes every finger beside the card.
void showCard(eng::Engine& e, const char* card, const char* dim, bool up) {
    // Card and dim change together; a dim left active by itself would go on taking the fingers
    // meant for the page.
    for (const char* name : {card, dim})
        if (auto* o = e.findAny(name)) o->setActive(up);
}

std::string languageOf(const eng::Behaviour& b) { return std::string(shell::language(b.engine())); }

void click() {
    // A scene without Click_S, or one whose object has no audio, simply stays silent.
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
        eng::method<&Corner::Licences_Btn>("Licences_Btn"),
        eng::method<&Corner::Licences_Close>("Licences_Close"),
        eng::method<&Corner::Back_Btn>("Back_Btn"),
    };
    return t;
}

const eng::FieldTable& Corner::fields() const {
    static const eng::FieldTable t{
        eng::field<&Corner::photoCount>("photoCount"),
        eng::computedField<&languageOf>("language"),
    };
    return t;
}

void Corner::start() {
    // Taken first, so no banner shows while the page is being filled in.
    noBanner_.hold(engine());
    eng::Engine& e = engine();
    setText(e, "Title_Label", shell::words(e, "corner.title"));
    for (const Switch& s : kSwitches) setText(e, s.label, shell::words(e, s.text));
    setText(e, "Delete_Label", shell::words(e, "corner.delete"));
    setText(e, "Privacy_Label", shell::words(e, "corner.privacy"));
    setText(e, "Licences_Label", shell::words(e, "corner.licences"));
    setText(e, "Version_Label", shell::words(e, "corner.version", {DOLLCAKE_VERSION}));
    setText(e, "Confirm_Label", shell::words(e, "confirm.question"));
    setText(e, "Confirm_Label2", shell::words(e, "confirm.warning"));
    setText(e, "Licences_Title", shell::words(e, "licences.title"));
    // The objects count from 1 and the array from 0: "Licences_Line1" gets kLicenceLines[0].
    // Another line needs both an id in the array and an object with the next number.
    for (std::size_t i = 0; i < std::size(kLicenceLines); ++i)
        setText(e, ("Licences_Line" + std::to_string(i + 1)).c_str(), shell::words(e, kLicenceLines[i]));
    // Both cards are closed whatever state the scene data left them in, which also brings the
    // objects into line with the two flags.
    setConfirm(false);
    setLicences(false);
    // The sizes are read before any tap can shrink a switch, so Toggle always has the true size to
    // return to.
    for (std::size_t i = 0; i < std::size(kSwitches); ++i)
        if (auto* o = find(kSwitches[i].object)) switchScale_[i] = o->localScale();
    show();
}

void Corner::show() {
    // Draws from the saved settings rather than from a copy, so it can be called after any change.
    // An engine without a photo store counts as 0 photos.
    for (const Switch& s : kSwitches)
        if (auto* o = find(s.object); o && o->sprite())
            o->sprite()->setFrame(set::isOn(engine(), s.pref) ? "switch-on" : "switch-off");
    photoCount = engine().photos() ? int(engine().photos()->count()) : 0;
    setText(engine(), "Photos_Label", shell::words(engine(), "corner.photos", {std::to_string(photoCount)}));
}

void Corner::onDestroy() { noBanner_.release(); }

void Corner::update() {
    bool back = shell::backKeyHeld(engine());
    // Only the frame on which the key goes down counts. With the confirm card up, one long press
    // closes the card and does not go on to leave the page; that takes a second press.
    if (back && !backWasDown_ && !leaving_) {
        if (confirming_) Confirm_No();
        else if (licences_) Licences_Close();
        else Back_Btn();
    }
    backWasDown_ = back;
}

void Corner::Toggle(int row) {
    // Rows outside 1 to 4 are dropped before they can index the table, and the switches are dead
    // while a card is up.
    if (row < 1 || row > int(std::size(kSwitches)) || confirming_ || licences_) return;
    const Switch& s = kSwitches[row - 1];
    click();
    // Saved before show(), which reads the setting back to choose the frame.
    set::set(engine(), s.pref, !set::isOn(engine(), s.pref));
    show();
    // A little press and back to the switch's own size (not to 1: that would grow it over its neighbours).
    if (auto* o = find(s.object)) {
        // The press starts from the stored size, not the current one, so quick taps cannot shrink
        // the switch step by step. A switch of size 0.8 drops to 0.72 and eases back to 0.8.
        const eng::Vec3 own = switchScale_[row - 1];
        o->setLocalScale({own.x * 0.9f, own.y * 0.9f, own.z});
        eng::scaleTo(o, {.x = own.x, .y = own.y}, {.time = 0.25, .ease = eng::Ease::easeOutBack});
    }
}

void Corner::setConfirm(bool up) {
    confirming_ = up;
    showCard(engine(), "Confirm_Card", "Confirm_Dim", up);
}

void Corner::Delete_Btn() {
    if (confirming_ || licences_) return;
    click();
    setConfirm(true);
}

void Corner::Confirm_Yes() {
    click();
    auto* store = engine().photos();
    // Having no store counts as success, since there is nothing to delete. A failure is only
    // logged: the card closes either way, and show() then puts up the count the store still
    // reports.
    if (auto done = store ? store->removeAll() : eng::ok(); !done)
        eng::Log::error("photos not deleted: " + done.error());
    else
        eng::log("photos deleted");
    setConfirm(false);
    show();
}

void Corner::Confirm_No() {
    click();
    setConfirm(false);
}

void Corner::Privacy_Btn() {
    if (confirming_ || licences_) return;
    click();
    shell::openOutside(engine(), shell::AppLinks::privacyPage(engine()));
}

void Corner::setLicences(bool up) {
    licences_ = up;
    showCard(engine(), "Licences_Card", "Licences_Dim", up);
}

void Corner::Licences_Btn() {
    if (confirming_ || licences_) return;
    click();
    setLicences(true);
}

void Corner::Licences_Close() {
    // Nothing happens, not even the click sound, unless the page is open.
    if (!licences_) return;
    click();
    setLicences(false);
}

eng::Sequence Corner::Back_Btn() {
    // Set as soon as the method is called, so the back key cannot start a second departure while
    // the first is under way.
    leaving_ = true;
    return shell::leaveScene(*this, "MainMenu");
}

}  // namespace shell
