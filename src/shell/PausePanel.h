// The pause panel: a card ("P_Bg") that scales in over a making scene when the pause button is pressed and
// scales out on resume. The buttons change at once; the card's tween starts 0.5 s after the press. Game time,
// tweens, sequences and dragging go on underneath.
//
// Scenes with the shared component (Paused_Menu) get all of this from it. Scenes Three, Five and Six drive the
// panel from their own controller and call:
//
//   void SceneFive::Paused_Fun() { shell::pauseWithPanel(Panel.get()); }
//   void SceneFive::Resume_Fun() { shell::resumeWithPanel(Panel.get(), true); }
//   void SceneThree::Resume_Fun() { shell::resumeWithPanel(Panel.get(), state::GameManager::of(engine()).PanelOn); }
//
// pauseWithPanel(panel): logs "Paused Fun Activate", scales "P_Bg" to (1, 1, 1) in 0.5 s (easeOutBack), switches
//   the "Paused_Menu" button off and "P_Resume_X" on, hides `panel` (may be null).
// resumeWithPanel(panel, showPanel): logs "Resume Fun Activate", scales "P_Bg" to 0 in 0.5 s (easeInBack),
//   "Paused_Menu" on, "P_Resume_X" off, and shows `panel` when showPanel is true.
// "Next_Btn" is left alone by these two; the Paused_Menu variant (pauseMenuOpen / pauseMenuClose) scales the card
// to (0.8, 0.8, 1) linearly and switches "Next_Btn" off and on as well.
#pragma once

namespace eng { class Object; }

namespace shell {

inline constexpr double kPanelDelay = 0.5;
inline constexpr double kPanelTime = 0.5;

void pauseWithPanel(eng::Object* panel);
void resumeWithPanel(eng::Object* panel, bool showPanel);

void pauseMenuOpen();
void pauseMenuClose();

}  // namespace shell
