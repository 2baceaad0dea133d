#pragma once
// The anagram's answer slots under the question: one flash player per letter
// to find (the answer rows whose "表示前" is not empty, at most 16), placed at
// the row's "X_Offset". Found letters turn their slot to "fl_act_ok" and show
// their character as a sprite; the next letter to find is marked "fl_def_act".
#include <cstddef>
#include <cstdint>

#include "trial_minigames/anagram_answer_table.h"

class AnagramHost;
class FlashSlots;
class Kt2ResourceFile;

class AnagramAnswerPanel {
 public:
  static constexpr uint32_t kSlots = 16;
  enum State : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kPlaced = 3, kShowRequested = 4, kShown = 5, kReleasing = 6 };

  AnagramAnswerPanel();
  AnagramAnswerPanel(const AnagramAnswerPanel&) = delete;
  AnagramAnswerPanel& operator=(const AnagramAnswerPanel&) = delete;

  // The 16 players of "t_catch_anagram" (data and textures kept by the caller).
  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  // The slots' places from the answer's letters to find (more than 16 are cut).
  void Setup(const AnagramAnswerTable* table, int32_t font);
  void Step(AnagramHost& host);
  // Slot 0 comes in active with `first_active` (the INITIAL_A skill).
  void Show(AnagramHost& host, bool first_active);
  // Reveals the letters found up to `count` and marks the next one.
  void Reveal(AnagramHost& host, uint32_t count);
  void Release(AnagramHost& host);
  // Every slot and sprite given back (the game's end).
  void Destroy(AnagramHost& host);
  bool IsIdle() const { return state_ == kIdle; }

  uint32_t GetLetterCount() const { return letters_; }
  uint32_t GetRevealed() const { return revealed_; }
  int32_t GetSlot(uint32_t i) const { return i < kSlots ? slots_[i] : -1; }
  int32_t GetXOffset(uint32_t i) const { return i < kSlots ? x_offsets_[i] : 0; }
  int32_t GetState() const { return state_; }

 private:
  void _Play(FlashSlots& flash, uint32_t i, const char* label);
  void _ReleaseSprites(AnagramHost& host);

  int32_t state_ = kIdle;
  int32_t font_ = 0;
  int32_t sprites_[kSlots];
  int32_t slots_[kSlots];
  int32_t x_offsets_[kSlots] = {};
  uint32_t rows_[kSlots] = {};  // the answer row of each slot
  const AnagramAnswerTable* table_ = nullptr;
  uint32_t letters_ = 0;
  uint32_t revealed_ = 0;
};
