#include "adventure/adv_get_notice_screen.h"

#include <cstdio>

#include "adventure/adv_loaded_flash.h"
#include "adventure/adv_pictures.h"
#include "adventure/adv_report.h"
#include "adventure/adv_ui_sound.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

struct NoticeKind {
  const char* flash;     // with the language suffix
  const char* pictures;  // with the picture number
  uint32_t name_key;
  const char* icon;
};
constexpr NoticeKind kKinds[2] = {
    {"flash/event/m_get_%s.ktc", "flash/common/program/present/present_icon_%03d.ktc", KtStringHash("present_name"),
     "p_present_icon"},
    {"flash/event/m_get_kisekae_%s.ktc", "flash/common/program/kisekae_image/image_%03d.ktc",
     KtStringHash("kisekae_name"), "p_kisekae_icon"},
};

}  // namespace

void AdvGetNoticeScreen::Start(const char* label, int32_t priority) {
  Release();
  std::snprintf(label_, sizeof(label_), "%s", label != nullptr ? label : "");
  priority_ = priority;
  picture_number_ = story_.GetPictureNumber(kind_, label_);
  absent_ = false;
  step_ = 1;
}

bool AdvGetNoticeScreen::Update(const AdvInput& input) {
  const NoticeKind& kind = kKinds[kind_ == kCostume ? 1 : 0];
  switch (step_) {
    case 1: {
      char path[96];
      if (picture_number_ >= 0) {
        std::snprintf(path, sizeof(path), kind.pictures, picture_number_);
        pictures_handle_ = pictures_.Request(path);
        picture_state_ = 2;
      }
      std::snprintf(path, sizeof(path), kind.flash, story_.GetLanguageSuffix());
      slot_ = flash_.Load(path, kLoadGroup, -1);
      flash_state_ = 2;
      if (slot_ < 0) {
        // No flash player to be had (no flash manager, every slot taken):
        // the gain is recorded without its notice rather than held.
        KtLog(KtLogLevel::kWarning, "get notice: no flash slot for %s", path);
        Release();
        absent_ = true;
        step_ = 0;
        return true;
      }
      story_.ShowLoading(1);
      step_ = 2;
      break;
    }
    case 2:
      if (picture_state_ == 2) {
        const int32_t state = pictures_.GetState(pictures_handle_);
        if (state == AdvPictures::kLoading) break;
        picture_state_ = state == AdvPictures::kLoaded ? 3 : 0;
        if (picture_state_ == 0) KtLog(KtLogLevel::kWarning, "get notice: the picture of %s is missing", label_);
      }
      step_ = 3;
      [[fallthrough]];
    case 3:
      if (flash_.IsFailed(slot_)) {
        char line[kLabelSize + 48];
        std::snprintf(line, sizeof(line), "the notice of %s cannot load its flash", label_);
        story_.ShowLoading(0);
        Release();
        step_ = 0;
        story_.FailStory(line);
        return true;
      }
      if (!flash_.IsLoaded(slot_)) break;
      AdvSetUpLoadedFlash(flash_, slot_, 100, -1, priority_, 1);
      flash_state_ = 3;
      story_.ShowLoading(0);
      step_ = 4;
      break;
    case 4:
      flash_.GotoLabelName(slot_, "fl_in", 1);
      step_ = 5;
      break;
    case 5:
      if (!flash_.IsPlayEnd(slot_)) break;
      step_ = 6;
      // What scripted input waits for.
      {
        char event[kLabelSize + 32];
        std::snprintf(event, sizeof(event), "get notice: %s takes input", label_);
        AdvReport(event);
      }
      break;
    case 6:
      if (!input.menu_decide && !input.cancel) break;
      sound_.PlaySe("Q7_SE_001", 1.0f);
      flash_.GotoLabelName(slot_, "fl_out", 1);
      step_ = 7;
      break;
    case 7:
      if (!flash_.IsPlayEnd(slot_)) break;
      flash_.GotoLabelName(slot_, "fl_stop", 1);
      step_ = 8;
      break;
    case 8:
      if (!flash_.IsPlayEnd(slot_)) break;
      Release();
      step_ = 0;
      return true;
    default:
      return step_ == 0;
  }
  if (step_ >= 4) _Draw();
  return false;
}

void AdvGetNoticeScreen::_Draw() {
  const NoticeKind& kind = kKinds[kind_ == kCostume ? 1 : 0];
  const char16_t* name = story_.GetName(kind_, label_);
  flash_.SetDictionaryText(slot_, kind.name_key, name != nullptr ? name : u"");
  if (picture_state_ == 3) pictures_.ShowOnChild(pictures_handle_, nullptr, slot_, kind.icon);
  flash_.SetChildVisible(slot_, kind.icon, picture_state_ == 3 ? 1 : 0);
  flash_.SetChildVisible(slot_, "p_new", kind_ == kPresent && story_.IsItemUnobtained(label_) ? 1 : 0);
}

void AdvGetNoticeScreen::Release() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
  flash_state_ = 0;
  if (pictures_handle_ >= 0) pictures_.Release(pictures_handle_);
  pictures_handle_ = -1;
  picture_state_ = 0;
}
