#include "trial_minigames/anagram_answer_panel.h"

#include "flash/flash_slots.h"
#include "trial_minigames/anagram_host.h"
#include "trial_minigames/anagram_part_cycle.h"

namespace {

// The answer row's left edge on the 1920-wide screen and its height.
constexpr float kRowLeft = 960.0f - 818.0f;
constexpr float kRowY = 97.0f;

}  // namespace

AnagramAnswerPanel::AnagramAnswerPanel() {
  for (uint32_t i = 0; i < kSlots; ++i) sprites_[i] = slots_[i] = -1;
}

void AnagramAnswerPanel::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  for (int32_t& slot : slots_) slot = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void AnagramAnswerPanel::Setup(const AnagramAnswerTable* table, int32_t font) {
  state_ = kSetUp;
  table_ = table;
  font_ = font;
  revealed_ = 0;
  letters_ = 0;
  AnagramAnswerCursor row(table, 0);
  for (uint32_t n = 0; row.IsValid() && letters_ < kSlots; row.Next(), ++n) {
    if (row.IsPreDisplayEmpty() != 0) continue;
    rows_[letters_] = n;
    x_offsets_[letters_++] = row.GetXOffset();
  }
}

void AnagramAnswerPanel::Step(AnagramHost& host) {
  FlashSlots& flash = host.GetFlash();
  const AnagramPartWork work = AnagramStepPartCycle(&state_);
  if (work == AnagramPartWork::kRelease) Destroy(host);
  if (work != AnagramPartWork::kPlaceWhenLoaded) return;
  // A player that could not be had draws nothing; it must not hold the game.
  for (int32_t slot : slots_) {
    if (slot != -1 && !flash.IsLoaded(slot) && !flash.IsFailed(slot)) return;
  }
  for (uint32_t i = 0; i < kSlots; ++i) {
    flash.SetLayer(slots_[i], -1);
    flash.SetPriority(slots_[i], 100);
    flash.SetPosition(slots_[i], float(x_offsets_[i]) + kRowLeft, kRowY);
  }
  state_ = kPlaced;
}

void AnagramAnswerPanel::_Play(FlashSlots& flash, uint32_t i, const char* label) {
  if (i < kSlots && slots_[i] != -1) flash.GotoLabelName(slots_[i], label, 1);
}

void AnagramAnswerPanel::Show(AnagramHost& host, bool first_active) {
  state_ = kShowRequested;
  for (uint32_t i = 0; i < letters_; ++i) _Play(host.GetFlash(), i, i == 0 && first_active ? "fl_in_act" : "fl_in_def");
}

void AnagramAnswerPanel::Reveal(AnagramHost& host, uint32_t count) {
  if (count > letters_) count = letters_;
  for (uint32_t i = revealed_; i < count; ++i) {
    _Play(host.GetFlash(), i, "fl_act_ok");
    const AnagramAnswerCursor row(table_, rows_[i]);
    const char16_t* text = row.GetCharacterText();
    // É stands taller than the other capitals: its own size and line.
    const bool accented = text != nullptr && text[0] == u'\u00C9';
    if (sprites_[i] != -1) host.ReleaseLetter(sprites_[i]);
    sprites_[i] = host.ShowLetter(text, font_, float(x_offsets_[i]) + kRowLeft, accented ? 110.0f : 103.0f, accented);
  }
  if (count < letters_) _Play(host.GetFlash(), count, "fl_def_act");
  revealed_ = count;
}

void AnagramAnswerPanel::_ReleaseSprites(AnagramHost& host) {
  for (int32_t& sprite : sprites_) {
    if (sprite != -1) host.ReleaseLetter(sprite);
    sprite = -1;
  }
}

void AnagramAnswerPanel::Release(AnagramHost& host) {
  state_ = kReleasing;
  _ReleaseSprites(host);
}

void AnagramAnswerPanel::Destroy(AnagramHost& host) {
  _ReleaseSprites(host);
  for (int32_t& slot : slots_) {
    if (slot != -1) host.GetFlash().Release(slot);
    slot = -1;
  }
}
