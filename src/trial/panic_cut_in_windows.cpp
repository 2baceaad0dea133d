#include "trial/panic_cut_in_windows.h"

#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr const char* kPackage = "flash/trial/t_panic_in_window.ktc";
constexpr const char* kCopyName = "eFLASH_WINDOW1_COPY";
constexpr int32_t kGroup = 6;
constexpr int32_t kPriority = 1000;
constexpr int32_t kDictionary = 3;
constexpr int32_t kQuietFrames = 60;
constexpr const char* kLabels[9] = {"fl_stop", "fl_in",    "fl_out",   "fl_in_1", "fl_in_2",
                                    "fl_in_3", "fl_out_1", "fl_out_2", "fl_out_3"};
constexpr uint32_t kTextKeys[3] = {KtStringHash("t_panic_in_1"), KtStringHash("t_panic_in_2"),
                                   KtStringHash("t_panic_in_3")};

enum Window : int32_t { kNone = 0, kRequested, kLoading, kCopyRequested, kCopyLoading, kLoaded, kShown };

}  // namespace

void PanicCutInWindows::Start(const Lists& lists) {
  lists_ = lists;
  for (int32_t& s : window_states_) s = kRequested;
  state_ = 1;
  finished_ = 0;
}

void PanicCutInWindows::PlayLabel(int32_t window, int32_t index, FlashSlots& flash) const {
  if (window < 0 || window >= kWindows || index < 0 || index >= 9 || players_[window] < 0) return;
  flash.GotoLabelName(players_[window], kLabels[index], 1);
}

void PanicCutInWindows::Release(FlashSlots& flash) {
  for (int32_t i = 0; i < kWindows; ++i) {
    if (players_[i] != -1) flash.Release(players_[i]);
    players_[i] = -1;
    window_states_[i] = kNone;
  }
}

void PanicCutInWindows::Update(FlashSlots& flash, TrialSoundCalls& sound) {
  if (state_ == 1) {
    for (int32_t i = 0; i < kWindows; ++i) {
      int32_t& s = window_states_[i];
      int32_t& slot = players_[i];
      switch (s) {
        case kRequested:
          if (i == 0) {
            slot = flash.Load(kPackage, kGroup, -1);
            s = kLoading;
          } else {
            s = kCopyRequested;
          }
          break;
        case kLoading:
          if (!flash.IsLoaded(slot)) break;
          flash.SetPriority(slot, kPriority);
          flash.CreateTextDictionary(slot, kDictionary);
          s = kLoaded;
          break;
        case kCopyRequested:
          if (players_[0] < 0 || !flash.IsLoaded(players_[0])) break;
          slot = flash.CreateInstance(players_[0], kCopyName, -1);
          s = kCopyLoading;
          break;
        case kCopyLoading:
          if (flash.IsLoaded(slot)) s = kLoaded;
          break;
        case kLoaded: {
          if (i > 0) flash.CreateTextDictionary(slot, kDictionary);
          const char* in = lists_.in_labels != nullptr ? lists_.in_labels[i] : nullptr;
          if (in != nullptr) {
            flash.GotoLabelName(slot, in, 1);
            // The window's text goes to the key of the in-label it plays (compared over 8 bytes).
            for (int32_t k = 0; k < 3; ++k) {
              if (std::strncmp(in, kLabels[3 + k], 8) == 0 && lists_.texts != nullptr)
                flash.SetDictionaryText(slot, kTextKeys[k], lists_.texts[i]);
            }
          }
          if (lists_.positions != nullptr) flash.SetPosition(slot, lists_.positions[i][0], lists_.positions[i][1]);
          if (lists_.voices != nullptr && lists_.voices[i] != nullptr) sound.PlayVoice(lists_.voices[i], 1.0f);
          s = kShown;
          break;
        }
        default:
          break;
      }
    }
    bool shown = true;
    for (const int32_t s : window_states_) shown = shown && s == kShown;
    if (shown) {
      state_ = 2;
      wait_frames_ = 0;
    }
    return;
  }
  if (state_ == 2) {
    // The quiet second counts only while no voice plays, and resumes where it stopped.
    if (sound.IsVoicePlaying()) return;
    if (++wait_frames_ < kQuietFrames) return;
    for (int32_t i = 0; i < kWindows; ++i) {
      if (lists_.out_labels != nullptr && lists_.out_labels[i] != nullptr)
        flash.GotoLabelName(players_[i], lists_.out_labels[i], 1);
    }
    state_ = 3;
    return;
  }
  if (state_ == 3 && flash.IsPlayEnd(players_[0])) {
    Release(flash);
    finished_ = 1;
    state_ = 0;
  }
}
