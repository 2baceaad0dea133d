#include "trial_minigames/theory_arming_flash_notes.h"

#include <cstdio>
#include <initializer_list>

#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_host.h"

namespace {

constexpr int32_t kNoteLayer = -1;
constexpr int32_t kNotePriority = 1000;
constexpr int32_t kEffectPriority = 1100;
constexpr int32_t kStages = 6;
// The words' colour style (the sixth stage has its own) and font.
constexpr uint8_t kWordStyle = 39;
constexpr uint8_t kWordStyleStage6 = 53;
constexpr uint8_t kWordFont = 1;
constexpr int32_t kStage6 = 5;
constexpr int32_t kWordBreakLayer = 0;

}  // namespace

void TheoryArmingFlashNotes::StartLoad(int32_t stage_index) {
  Release();
  word_style_ = stage_index == kStage6 ? kWordStyleStage6 : kWordStyle;
  const char* language = host_.GetLanguageWord();
  char note[96], effect[96], cover[96];
  std::snprintf(note, sizeof(note), "flash/trial/t_riron_rythm_%s.ktc", language);
  std::snprintf(effect, sizeof(effect), "flash/trial/t_riron_hit_%s.ktc", language);
  std::snprintf(cover, sizeof(cover), "flash/trial/t_riron_kakusi_s%d_%s.ktc",
                (stage_index >= 0 && stage_index < kStages ? stage_index : 0) + 1, language);
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    notes_[slot] = flash_.Load(note, kNoteLayer, kNotePriority);
    effects_[slot] = flash_.Load(effect, kNoteLayer, kEffectPriority);
    covers_[slot] = flash_.Load(cover, kNoteLayer, kEffectPriority);
  }
  loading_ = true;
}

bool TheoryArmingFlashNotes::IsReady() {
  if (!loading_) return true;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    for (const int32_t flash : {notes_[slot], effects_[slot], covers_[slot]}) {
      if (flash >= 0 && !flash_.IsLoaded(flash)) return false;
    }
  }
  return true;
}

void TheoryArmingFlashNotes::Play(int32_t slot, int32_t part, const char* label) {
  if (!loading_ || slot < 0 || slot >= kSlots) return;
  const int32_t flash = part == kNote     ? notes_[slot]
                        : part == kEffect ? effects_[slot]
                        : part == kCover  ? covers_[slot]
                                          : -1;
  if (flash >= 0) flash_.Play(flash, label);
}

bool TheoryArmingFlashNotes::IsEffectEnded(int32_t slot) {
  if (!loading_ || slot < 0 || slot >= kSlots || effects_[slot] < 0) return true;
  return flash_.IsPlayEnd(effects_[slot]);
}

void TheoryArmingFlashNotes::SetCoverVisible(int32_t slot, bool visible) {
  if (loading_ && slot >= 0 && slot < kSlots && covers_[slot] >= 0) flash_.SetVisible(covers_[slot], visible);
}

void TheoryArmingFlashNotes::SetNotePartFrame(int32_t slot, const char* part, int32_t frame) {
  if (loading_ && slot >= 0 && slot < kSlots && notes_[slot] >= 0) flash_.SetPartFrame(notes_[slot], part, frame);
}

void TheoryArmingFlashNotes::Place(int32_t slot, float x, float y, float scale, float word_rotation,
                                     float word_scale) {
  if (slot < 0 || slot >= kSlots) return;
  if (words_[slot] >= 0) host_.GetSprites().Place(words_[slot], x, y, word_rotation, word_scale);
  if (!loading_) return;
  for (const int32_t flash : {notes_[slot], effects_[slot], covers_[slot]}) {
    if (flash >= 0) flash_.Place(flash, x, y, scale, scale);
  }
}

int32_t TheoryArmingFlashNotes::CreateWord(int32_t slot, const char16_t* word, int32_t priority) {
  if (slot < 0 || slot >= kSlots) return -1;
  ReleaseWord(slot);
  if (word == nullptr || word[0] == u'\0') return -1;
  TheoryArmingSprites& sprites = host_.GetSprites();
  const int32_t sprite = sprites.Create(word, word_style_, kWordFont, priority);
  if (sprite < 0) return -1;
  // Shown from the spawn at scale 0: the note's growth scales it up.
  sprites.Place(sprite, 0.0f, 0.0f, 0.0f, 0.0f);
  sprites.SetVisible(sprite, true);
  words_[slot] = sprite;
  word_priorities_[slot] = priority + 1;  // the shatter lies just above the word
  return sprite;
}

void TheoryArmingFlashNotes::HideWord(int32_t slot) {
  if (slot >= 0 && slot < kSlots && words_[slot] >= 0) host_.GetSprites().SetVisible(words_[slot], false);
}

void TheoryArmingFlashNotes::BreakWord(int32_t slot, float force, int32_t frames) {
  if (slot < 0 || slot >= kSlots || words_[slot] < 0) return;
  host_.GetSprites().Break(words_[slot], word_priorities_[slot], kWordBreakLayer, force, frames);
}

void TheoryArmingFlashNotes::ReleaseWord(int32_t slot) {
  if (slot < 0 || slot >= kSlots || words_[slot] < 0) return;
  host_.GetSprites().Release(words_[slot]);
  words_[slot] = -1;
}

void TheoryArmingFlashNotes::Release() {
  for (int32_t slot = 0; slot < kSlots; ++slot) ReleaseWord(slot);
  if (!loading_) return;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    for (int32_t* flash : {&notes_[slot], &effects_[slot], &covers_[slot]}) {
      if (*flash >= 0) flash_.Release(*flash);
      *flash = -1;
    }
  }
  loading_ = false;
}
