#include "trial_minigames/theory_arming_flash_notes.h"

#include <cstdio>

#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_host.h"

namespace {

constexpr int32_t kNoteLayer = -1;
constexpr int32_t kNotePriority = 1000;

}  // namespace

void TheoryArmingFlashNotes::StartLoad(int32_t /*stage_index*/) {
  Release();
  char path[96];
  std::snprintf(path, sizeof(path), "flash/trial/t_riron_rythm_%s.ktc", host_.GetLanguageWord());
  for (int32_t& note : notes_) note = flash_.Load(path, kNoteLayer, kNotePriority);
  loading_ = true;
}

bool TheoryArmingFlashNotes::IsReady() {
  if (!loading_) return true;
  for (const int32_t note : notes_) {
    if (note >= 0 && !flash_.IsLoaded(note)) return false;
  }
  return true;
}

void TheoryArmingFlashNotes::Play(int32_t slot, int32_t part, const char* label) {
  if (!loading_ || part != kNote || slot < 0 || slot >= kSlots || notes_[slot] < 0) return;
  flash_.Play(notes_[slot], label);
}

void TheoryArmingFlashNotes::Place(int32_t slot, float x, float y, float scale, float /*word_rotation*/,
                                     float /*word_scale*/) {
  if (!loading_ || slot < 0 || slot >= kSlots || notes_[slot] < 0) return;
  flash_.Place(notes_[slot], x, y, scale, scale);
}

void TheoryArmingFlashNotes::Release() {
  if (!loading_) return;
  for (int32_t& note : notes_) {
    if (note >= 0) flash_.Release(note);
    note = -1;
  }
  loading_ = false;
}
