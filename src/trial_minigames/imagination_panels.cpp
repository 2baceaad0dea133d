#include "trial_minigames/imagination_panels.h"

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr uint32_t kLabelIn = KtStringHash("fl_in");
constexpr uint32_t kLabelOut = KtStringHash("fl_out");
constexpr uint32_t kLabelOpen = KtStringHash("fl_open");
constexpr uint32_t kLabelClose = KtStringHash("fl_close");
constexpr uint32_t kLabelOpenOut = KtStringHash("fl_open_out");
constexpr uint32_t kKeyQuestion = KtStringHash("t_hkt_mondai");
constexpr uint32_t kKeyGuide = KtStringHash("t_hkt_mondai_guide");
constexpr const char* kGuideButton = "p_bt_03_sys_square";
constexpr int32_t kLayer = -1;
constexpr int32_t kPriority = 100;
constexpr int32_t kDictionary = 2;

void Goto(FlashSlots& flash, int32_t slot, uint32_t label) {
  if (slot != -1) flash.GotoLabel(slot, label, 1);
}

void Text(FlashSlots& flash, int32_t slot, uint32_t key, const char16_t* text) {
  if (slot != -1) flash.SetDictionaryText(slot, key, text != nullptr ? text : u"");
}

void ReleaseSlot(FlashSlots& flash, int32_t* slot) {
  if (*slot != -1) flash.Release(*slot);
  *slot = -1;
}

}  // namespace

// ---------------------------------------------------------------- question panel

void ImaginationQuestionPanel::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
}

void ImaginationQuestionPanel::Setup(const char16_t* question) {
  state_ = kSetUp;
  question_ = question;
  guide_open_ = false;
}

void ImaginationQuestionPanel::Step(FlashSlots& flash, ImaginationPanelTexts& texts) {
  switch (state_) {
    case kSetUp:
      state_ = kLoading;
      break;
    case kLoading:
      if (!flash.IsLoaded(slot_)) break;
      flash.SetLayer(slot_, kLayer);
      flash.SetPriority(slot_, kPriority);
      flash.CreateTextDictionary(slot_, kDictionary);
      state_ = kLoaded;
      break;
    case kLoaded:
      state_ = kIdle;
      break;
    case kShow:
      state_ = kShown;
      break;
    case kShown:
      // Every frame: the glyph follows the current text language.
      if (slot_ != -1) texts.ShowGuideButton(flash, slot_, kGuideButton);
      break;
    case kRelease:
      ReleaseSlot(flash, &slot_);
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void ImaginationQuestionPanel::Show(FlashSlots& flash, ImaginationPanelTexts& texts) {
  state_ = kShow;
  Text(flash, slot_, kKeyQuestion, question_);
  Text(flash, slot_, kKeyGuide, texts.GuideLine(false));
  Goto(flash, slot_, kLabelIn);
}

void ImaginationQuestionPanel::OpenGuide(FlashSlots& flash, ImaginationPanelTexts& texts) {
  guide_open_ = true;
  Text(flash, slot_, kKeyGuide, texts.GuideLine(true));
  Goto(flash, slot_, kLabelOpen);
}

void ImaginationQuestionPanel::CloseGuide(FlashSlots& flash, ImaginationPanelTexts& texts) {
  if (guide_open_) {
    Text(flash, slot_, kKeyGuide, texts.GuideLine(false));
    Goto(flash, slot_, kLabelClose);
  }
  guide_open_ = false;
}

void ImaginationQuestionPanel::Hide(FlashSlots& flash) {
  state_ = kRelease;
  Goto(flash, slot_, guide_open_ ? kLabelOpenOut : kLabelOut);
}

void ImaginationQuestionPanel::Destroy(FlashSlots& flash) { ReleaseSlot(flash, &slot_); }

// ---------------------------------------------------------------- clear banner

void ImaginationClearBanner::Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
  state_ = kSetUp;
}

void ImaginationClearBanner::Step(FlashSlots& flash) {
  switch (state_) {
    case kSetUp:
      state_ = kLoading;
      break;
    case kLoading:
      if (!flash.IsLoaded(slot_)) break;
      flash.SetLayer(slot_, kLayer);
      flash.SetPriority(slot_, kPriority);
      state_ = kLoaded;
      break;
    case kLoaded:
      state_ = kIdle;
      break;
    case kComingIn:
      if (slot_ == -1 || flash.IsPlayEnd(slot_)) state_ = kIn;
      break;
    case kGoingOut:
      if (slot_ == -1 || flash.IsPlayEnd(slot_)) state_ = kIdle;
      break;
    case kRelease:
      ReleaseSlot(flash, &slot_);
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void ImaginationClearBanner::In(FlashSlots& flash) {
  state_ = kComingIn;
  Goto(flash, slot_, kLabelIn);
}

void ImaginationClearBanner::Out(FlashSlots& flash) {
  state_ = kGoingOut;
  Goto(flash, slot_, kLabelOut);
}

void ImaginationClearBanner::Destroy(FlashSlots& flash) { ReleaseSlot(flash, &slot_); }

// ---------------------------------------------------------------- miss flash

void ImaginationMissHolder::Update(float time_step) {
  time_step_ = time_step;
  if (active_ && --frames_left_ <= 0) active_ = false;
}
