#pragma once
// StoryBulletPlateHost: the rebuttal's sword list over the trial HUD's story:
// the swords' package through the story's package manager, the bullets'
// names from its "Kotodama" table, its sound cues and debate menu page. The
// swords' pieces and names are not drawn yet (no sprite is made), so the
// list runs its places and timing on the sheath case alone.
#include "trial_hud/bullet_plate_list.h"
#include "trial_hud/trial_hud_story.h"

class StoryBulletPlateHost final : public BulletPlateHost {
 public:
  explicit StoryBulletPlateHost(TrialHudStory& story) : story_(&story) {}
  void RequestPackage(const char* name) override {
    story_->RequestPackage(name);
    requested_ = true;
  }
  bool IsPackageLoaded(const char* name) const override { return requested_ && story_->IsPackageLoaded(name); }
  bool IsPackageRequested(const char* /*name*/) const override { return requested_; }
  void ReleasePackage(const char* name) override {
    if (requested_) story_->ReleasePackage(name);
    requested_ = false;
  }
  const char16_t* BulletName(int32_t line) const override { return story_->Text("Kotodama", line); }
  void PlaySe(const char* cue) override { story_->PlaySe(cue, 1.0f); }
  void SetDebateMenuPage(int32_t page) override { story_->SetDebateMenuPage(page); }

 private:
  TrialHudStory* story_;
  bool requested_ = false;  // the list holds one package, its swords'
};
