// Corner: the grown-ups' corner (scene "Corner"). Switches for music, sound effects, personalised ads ("GDPR")
// and the grown-ups' gate, each saved and in effect the moment it is tapped; how many photos are kept, and
// deleting them all after a confirm; the privacy page; the page of licences (what ships inside the game); the
// game's version. The words in the player's language (shell/Words.h).
//
// Objects: the switches "Music_Switch", "Sounds_Switch", "Ads_Switch", "Gate_Switch" (frames "switch-on" /
// "switch-off"; each sends Toggle with its row number), their labels "*_Label", "Photos_Label", "Delete_Btn",
// "Privacy_Btn", "Version_Label", "Title_Label", the confirm card "Confirm_Card" (with "Confirm_Yes",
// "Confirm_No") over "Confirm_Dim", the licences page "Licences_Card" (with "Licences_Title", "Licences_Line1" ..
// "Licences_Line7", "Licences_Close") over "Licences_Dim", opened by "Licences_Btn" ("Licences_Label" beside it),
// "Back_Btn", "Click_S". Fields: photoCount, language (the words' language: "en", "de" ...).
// Messages: Toggle(row), Delete_Btn, Confirm_Yes, Confirm_No, Privacy_Btn, Licences_Btn, Licences_Close, Back_Btn.
// The back key closes the confirm card or the licences page when one is up, else leaves.
#pragma once

#include "platform/engine/engine.h"
#include "shell/AdCalls.h"

namespace shell {

class Corner : public eng::Behaviour {
    DC_BEHAVIOUR(Corner)
public:
    struct Switch {
        const char* object;
        const char* label;
        const char* text;  // id of its words (po/)
        const char* pref;
    };
    // In the order the corner shows them; Toggle's argument is the row number (1-based).
    static const Switch kSwitches[4];
    static const char* const kLicenceLines[7];  // ids of the licences page's lines, top to bottom

    int photoCount = 0;

    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void Toggle(int row);
    void Delete_Btn();
    void Confirm_Yes();
    void Confirm_No();
    void Privacy_Btn();
    void Licences_Btn();
    void Licences_Close();
    eng::Sequence Back_Btn();

private:
    void show();
    void setConfirm(bool up);
    void setLicences(bool up);
    bool confirming_ = false, licences_ = false, backWasDown_ = false, leaving_ = false;
    eng::Vec3 switchScale_[4]{};  // each switch's own size, as the scene sets it
    shell::BannerHold noBanner_;  // no ad beside the grown-ups' switches
};

}  // namespace shell
