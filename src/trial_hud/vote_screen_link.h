#pragma once
// VoteScreenLink: the vote screen behind the trial controller's vote link.
// It makes and deletes the screen on the flash slots and host it was given
// (both must outlive it) and forwards the controller's calls while the
// screen exists; the story's part of the link (the flag, the script's name)
// is the owner's, which derives from it.
#include <memory>

#include "trial/trial_vote_link.h"
#include "trial_hud/vote_screen.h"

class VoteScreenLink : public TrialVoteLink {
 public:
  VoteScreenLink(FlashSlots& flash, VoteScreenHost& host) : flash_(flash), host_(host) {}

  void Construct() override {
    if (!screen_) screen_ = std::make_unique<VoteScreen>(flash_, host_);
  }
  void Destroy() override { screen_.reset(); }
  void RequestResources() override {
    if (screen_) screen_->RequestResources();
  }
  bool AreResourcesReady() override { return !screen_ || screen_->AreResourcesReady(); }
  void Open(int32_t kind, int32_t mode, const char* label, int32_t allow_any) override {
    if (screen_) screen_->Open(kind, mode, label, allow_any);
  }
  void Update() override {
    if (screen_) screen_->Update();
  }
  bool IsDone(int32_t kind) override { return !screen_ || screen_->IsDone(kind); }
  bool IsTimeUp(int32_t flag) override { return screen_ && screen_->IsTimeUp(flag); }
  void SetLayer(int32_t kind, int32_t layer) override {
    if (screen_) screen_->SetLayer(kind, layer);
  }
  void SetPriorityBase(int32_t kind, int32_t base) override {
    if (screen_) screen_->SetPriorityBase(kind, base);
  }
  void SetPositionVector(int32_t kind, const float* v) override {
    if (screen_) screen_->SetPositionVector(kind, v);
  }
  void SetRotationVector(int32_t kind, const float* v) override {
    if (screen_) screen_->SetRotationVector(kind, v);
  }
  void SetScaleVector(int32_t kind, const float* v) override {
    if (screen_) screen_->SetScaleVector(kind, v);
  }
  void SetVisible(int32_t kind, int32_t visible) override {
    if (screen_) screen_->SetVisible(kind, visible);
  }
  const VoteScreen* GetScreen() const { return screen_.get(); }

 private:
  FlashSlots& flash_;
  VoteScreenHost& host_;
  std::unique_ptr<VoteScreen> screen_;
};
