#include "trial_minigames/anagram_question_panel.h"

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_minigames/anagram_host.h"
#include "trial_minigames/anagram_part_cycle.h"

namespace {

constexpr uint32_t kQuestionKey = KtStringHash("t_catch_mondai");
constexpr uint32_t kGuideKey = KtStringHash("t_catch_mondai_guide");

}  // namespace

void AnagramQuestionPanel::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void AnagramQuestionPanel::Setup(const char16_t* question) {
  state_ = kSetUp;
  question_ = question;
  guide_open_ = false;
}

void AnagramQuestionPanel::Step(AnagramHost& host) {
  FlashSlots& flash = host.GetFlash();
  const AnagramPartWork work = AnagramStepPartCycle(&state_);
  if (work == AnagramPartWork::kRelease) Destroy(host);
  if (work != AnagramPartWork::kPlaceWhenLoaded) return;
  // A player that could not be had draws nothing; it must not hold the game.
  if (slot_ != -1 && !flash.IsLoaded(slot_) && !flash.IsFailed(slot_)) return;
  flash.SetLayer(slot_, -1);
  flash.SetPriority(slot_, 100);
  flash.CreateTextDictionary(slot_, 2);
  state_ = kPlaced;
}

void AnagramQuestionPanel::_SetGuide(AnagramHost& host, int32_t line) {
  const char16_t* text = host.GetText(kGuideTable, line);
  if (slot_ != -1) host.GetFlash().SetDictionaryText(slot_, kGuideKey, text != nullptr ? text : u"");
}

void AnagramQuestionPanel::Show(AnagramHost& host) {
  state_ = kShowRequested;
  if (slot_ == -1) return;
  host.GetFlash().SetDictionaryText(slot_, kQuestionKey, question_ != nullptr ? question_ : u"");
  _SetGuide(host, kGuideClosedLine);
  host.GetFlash().GotoLabelName(slot_, "fl_in", 1);
}

void AnagramQuestionPanel::OpenGuide(AnagramHost& host) {
  guide_open_ = true;
  _SetGuide(host, kGuideOpenLine);
  if (slot_ != -1) host.GetFlash().GotoLabelName(slot_, "fl_open", 1);
}

void AnagramQuestionPanel::CloseGuide(AnagramHost& host) {
  if (guide_open_) {
    _SetGuide(host, kGuideClosedLine);
    if (slot_ != -1) host.GetFlash().GotoLabelName(slot_, "fl_close", 1);
  }
  guide_open_ = false;
}

void AnagramQuestionPanel::Hide(AnagramHost& host) {
  state_ = kReleasing;
  if (guide_open_ && slot_ != -1) host.GetFlash().GotoLabelName(slot_, "fl_out", 1);
}

void AnagramQuestionPanel::Destroy(AnagramHost& host) {
  if (slot_ != -1) host.GetFlash().Release(slot_);
  slot_ = -1;
}
