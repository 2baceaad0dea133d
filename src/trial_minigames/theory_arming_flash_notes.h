#pragma once
// TheoryArmingFlashNotes: the argument battle's notes over a flash player:
// each of the 30 note slots holds a player of the note art
// ("flash/trial/t_riron_rythm_%s.ktc", layer -1, priority 1000), placed and
// scaled at its note's point and played at its in and out labels, and the
// note's word, a text sprite of the host's at the note's point, turned and
// scaled as the note grows, shattered when the note is hit. Each slot also
// holds a player of the judgement effects ("flash/trial/t_riron_hit_%s.ktc")
// and one of the stage's cover ("flash/trial/t_riron_kakusi_s<N>_%s.ktc"),
// both at priority 1100 over the notes, placed with their note; a cover is
// shown only while the rules ask for it.
#include <cstdint>

#include "trial_minigames/theory_arming_music.h"

class TheoryArmingHost;
class TheoryArmingFlash;

class TheoryArmingFlashNotes final : public TheoryArmingNoteView {
 public:
  TheoryArmingFlashNotes(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {
    for (int32_t& word : words_) word = -1;
  }
  ~TheoryArmingFlashNotes() override { Release(); }
  TheoryArmingFlashNotes(const TheoryArmingFlashNotes&) = delete;
  TheoryArmingFlashNotes& operator=(const TheoryArmingFlashNotes&) = delete;

  void StartLoad(int32_t stage_index) override;
  bool IsReady() override;
  void Play(int32_t slot, int32_t part, const char* label) override;
  bool IsEffectEnded(int32_t slot) override;
  void SetCoverVisible(int32_t slot, bool visible) override;
  void SetNotePartFrame(int32_t slot, const char* part, int32_t frame) override;
  void Place(int32_t slot, float x, float y, float scale, float word_rotation, float word_scale) override;
  int32_t CreateWord(int32_t slot, const char16_t* word, int32_t priority) override;
  void HideWord(int32_t slot) override;
  void BreakWord(int32_t slot, float force, int32_t frames) override;
  void ReleaseWord(int32_t slot) override;
  void Release() override;

 private:
  static constexpr int32_t kSlots = TheoryArmingMusic::kSlots;
  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  int32_t notes_[kSlots] = {};
  int32_t effects_[kSlots] = {};
  int32_t covers_[kSlots] = {};
  int32_t words_[kSlots];
  int32_t word_priorities_[kSlots] = {};
  uint8_t word_style_ = 39;
  bool loading_ = false;
};
