// The program world's music display, frame and zoom.
#include "trial_hud/program_world_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "trial_hud/program_world_story.h"

namespace {

struct OverlayPackage {
  const char* path;  // "%s": the language code
  int32_t priority;
};
constexpr OverlayPackage kPackages[ProgramWorldOverlay::kPlayers] = {
    {"flash/p_world/p_bgm_%s.ktc", 3900},
    {"flash/p_world/p_frame.ktc", 3800},
    {"flash/p_world/p_zoom.ktc", 3750},
};
constexpr const char* kBarNames[ProgramWorldOverlay::kBars] = {"p_vis_00", "p_vis_01", "p_vis_02", "p_vis_03",
                                                               "p_vis_04", "p_vis_05", "p_vis_06", "p_vis_07"};
constexpr int32_t kMusicStartFrames = 30;
constexpr float kRise = 0.15f;   // a bar rises this much a frame
constexpr float kFall = 0.1f;    // and loses this share of its height

}  // namespace

void ProgramWorldOverlay::Release() {
  for (int32_t& slot : players_) {
    if (slot >= 0) flash_->Release(slot);
    slot = -1;
  }
}

bool ProgramWorldOverlay::IsReady() const {
  return std::all_of(states_, states_ + kPlayers, [](int32_t s) { return s >= kReady; });
}

bool ProgramWorldOverlay::IsFirstIdle() const {
  for (int32_t i = 0; i < kPlayers; ++i) {
    if (players_[i] >= 0) return states_[i] == kReady;
  }
  return false;
}

void ProgramWorldOverlay::PlayLabel(int32_t index, const char* name) {
  if (index < 0 || index >= kPlayers || name == nullptr || players_[index] < 0 || states_[index] < kReady) return;
  const int32_t slot = players_[index];
  if (std::strcmp(name, "fl_in") == 0) {
    flash_->SetActive(slot, 1);
    if (index == kMusic) music_started_ = 1;
    // The frame and the zoom count as shown too, so that hiding the window
    // hides them and their "fl_out" waits for its timeline.
    states_[index] = kShown;
  } else if (std::strcmp(name, "fl_out") == 0 && states_[index] == kShown) {
    states_[index] = kClosing;
  }
  flash_->GotoLabelName(slot, name, 1);
}

void ProgramWorldOverlay::Update() {
  if (states_[kMusic] >= kReady && music_started_ != 0) {
    music_started_ = std::min(music_started_ + 1, kMusicStartFrames);
    story_->BgmLevels(targets_);
    for (int32_t k = 0; k < kBars; ++k) {
      if (targets_[k] > levels_[k]) {
        levels_[k] = std::min(std::min(levels_[k] + kRise, targets_[k]), 1.0f);
      } else if (targets_[k] < levels_[k]) {
        levels_[k] = std::max(levels_[k] - levels_[k] * kFall, 0.0f);
      }
    }
  }
  for (int32_t i = 0; i < kPlayers; ++i) {
    switch (states_[i]) {
      case kToLoad:
        std::snprintf(names_[i], kNameSize, kPackages[i].path, story_->LanguageWord());
        players_[i] = flash_->Load(names_[i], kLoadGroup, -1);
        states_[i] = kLoading;
        break;
      case kLoading:
        if (players_[i] < 0 || !flash_->IsLoaded(players_[i])) break;
        flash_->SetPriority(players_[i], kPackages[i].priority);
        flash_->SetActive(players_[i], 0);
        states_[i] = kReady;
        break;
      case kShown:
        if (i != kMusic) break;
        for (int32_t k = 0; k < kBars; ++k)
          flash_->SetChildPosition(players_[i], kBarNames[k], 0.0f, kBarHeight - kBarHeight * levels_[k]);
        break;
      case kClosing:
        if (i == kMusic) {
          // The music display ends at once, without its out-animation.
          flash_->GotoFrame(players_[i], 0, 1);
          flash_->SetActive(players_[i], 0);
          states_[i] = kReady;
        } else if (flash_->IsPlayEnd(players_[i])) {
          flash_->SetActive(players_[i], 0);
          states_[i] = kReady;
        }
        break;
      default:
        break;
    }
  }
  const bool hidden = story_->IsWindowHidden();
  for (int32_t i = 0; i < kPlayers; ++i) {
    if (states_[i] == kShown || states_[i] == kClosing) flash_->SetActive(players_[i], hidden ? 0 : 1);
  }
}
