#pragma once
// WrdTrialHudStory: the trial HUD's view of the running story on top of the
// game's answers (GameTrialHudStory): the debate that runs, the truth
// bullets the story loaded for it (the truth-bullet list of mode 15) and the
// one its data answers with, the bullet fired, the script's jumps and menus.
#include "trial_hud/game_trial_hud_story.h"

class WrdScriptManager;

class WrdTrialHudStory final : public GameTrialHudStory {
 public:
  explicit WrdTrialHudStory(WrdScriptManager& manager) : manager_(manager) {}

  int32_t DebateKind() const override;
  int32_t HeldBulletCount() const override;
  int32_t HeldBullet(int32_t i) const override;
  int32_t DebateBulletCount() const override { return HeldBulletCount(); }
  int32_t DebateBullet(int32_t i) const override { return HeldBullet(i); }
  const char* BulletLabel(int32_t id) const override;
  int32_t RightBullet() const override;
  void SetFiredBullet(int32_t id) override;
  // The panic debate's cylinder, once its loading effect starts: the lanes
  // leave their one full-screen view for their own three.
  void RestoreOffscreenViews() override;
  void JumpToLabel(const char* label) override;
  void AllowMenus(bool on) override;
  void SetAutoMode(bool on) override;
  int32_t ChapterNumber() const override;
  bool IsMenuOpen() const override;
  // The choice prompt and the retry window: the pad while one of them runs
  // (the debates' screens take theirs through their runners), the script's
  // check marks, the story's permissions while the answers are up, and the
  // end of the script's wait.
  TrialHudInput ReadInput() const override;
  TrialHudInput ReadConversationInput() const override;
  bool ChoiceChecked(int32_t answer) const override;
  bool ChoicesOpen() const override;
  void SetChoiceChecked(int32_t answer, bool on) override;
  bool IsWorldPaused() const override;
  void SetChoosing(bool on) override;
  void ClearScriptWait() override;
  // The retry window's confirmation: the menu window's yes/no question
  // (without a menu window it is answered yes at once, as the base does).
  void OpenDialog(const char16_t* text) override;
  bool IsDialogOpen() const override;
  int32_t DialogAnswer() const override;
  // The HUD's packages through the package manager while the HUD draws on the
  // game's flash slots; with no flash manager (nothing draws) each counts as
  // there, its pictures left out.
  void RequestPackage(const char* name) override;
  bool IsPackageLoaded(const char* name) const override;
  void ReleasePackage(const char* name) override;
  bool RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) override;

 private:
  WrdScriptManager& manager_;
};
