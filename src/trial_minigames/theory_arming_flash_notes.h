#pragma once
// TheoryArmingFlashNotes: the argument battle's notes over a flash player:
// each of the 30 note slots holds a player of the note art
// ("flash/trial/t_riron_rythm_%s.ktc", layer -1, priority 1000), placed and
// scaled at its note's point and played at its in and out labels. The
// judgement effects, the stage covers and the words are not drawn yet (their
// files and the word sprites come later): the effects count as ended.
#include <cstdint>

#include "trial_minigames/theory_arming_music.h"

class TheoryArmingHost;
class TheoryArmingFlash;

class TheoryArmingFlashNotes final : public TheoryArmingNoteView {
 public:
  TheoryArmingFlashNotes(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {}
  ~TheoryArmingFlashNotes() override { Release(); }
  TheoryArmingFlashNotes(const TheoryArmingFlashNotes&) = delete;
  TheoryArmingFlashNotes& operator=(const TheoryArmingFlashNotes&) = delete;

  void StartLoad(int32_t stage_index) override;
  bool IsReady() override;
  void Play(int32_t slot, int32_t part, const char* label) override;
  void Place(int32_t slot, float x, float y, float scale, float word_rotation, float word_scale) override;
  void Release() override;

 private:
  static constexpr int32_t kSlots = TheoryArmingMusic::kSlots;
  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  int32_t notes_[kSlots] = {};
  bool loading_ = false;
};
