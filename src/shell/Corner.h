// Corner: the grown-ups' corner (scene "Corner"). Switches for music, sound effects, personalised ads ("GDPR")
// and the grown-ups' gate, each saved and in effect the moment it is tapped; how many photos are kept, and
// deleting them all after a confirm; the privacy page; the game's version. Words from the one table of
// shell/GrownUpSettings.
//
// Objects: the switches "Music_Switch", "Sounds_Switch", "Ads_Switch", "Gate_Switch" (frames "switch-on" /
// "switch-off"; each sends Toggle with its row number), their labels "*_Label", "Photos_Label", "Delete_Btn",
// "Privacy_Btn", "Version_Label", "Title_Label", the confirm card "Confirm_Card" (with "Confirm_Yes",
// "Confirm_No") over "Confirm_Dim", "Back_Btn", "Click_S".
// Messages: Toggle(row), Delete_Btn, Confirm_Yes, Confirm_No, Privacy_Btn, Back_Btn.
#pragma once

#include "platform/engine.h"
#include "shell/AdCalls.h"

class Corner : public eng::Behaviour {
    DC_BEHAVIOUR(Corner)
public:
    struct Switch {
        const char* object;
        const char* label;
        const char* text;  // id in the strings table
        const char* pref;
    };
    // In the order the corner shows them; Toggle's argument is the row number (1-based).
    static const Switch kSwitches[4];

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
    eng::Sequence Back_Btn();

private:
    void show();
    void setConfirm(bool up);
    bool confirming_ = false, backWasDown_ = false, leaving_ = false;
    eng::Vec3 switchScale_[4]{};  // each switch's own size, as the scene sets it
    shell::ads::BannerHold noBanner_;  // no ad beside the grown-ups' switches
};
