#include "adventure/adv_choice_window.h"

#include <cstdio>
#include <new>

#include "adventure/adv_ui_sound.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_text_filter.h"
#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "kernel/window_command_poster.h"
#include "media/media_install.h"
#include "platform/input_device.h"

namespace {

constexpr char16_t kHighlightedTag[] = u"<CLT=09>";
constexpr char16_t kNormalTag[] = u"<CLT=08>";
static_assert(sizeof(kHighlightedTag) / sizeof(char16_t) - 1 == AdvChoiceWindow::kTagUnits);
static_assert(sizeof(kNormalTag) / sizeof(char16_t) - 1 == AdvChoiceWindow::kTagUnits);

constexpr uint32_t kTextKeys[AdvChoiceWindow::kRows] = {
    KtStringHash("adv_choices_text_000"), KtStringHash("adv_choices_text_001"), KtStringHash("adv_choices_text_002"),
    KtStringHash("adv_choices_text_003")};
constexpr const char* kChoiceParts[AdvChoiceWindow::kRows] = {"p_choice_000", "p_choice_001", "p_choice_002",
                                                              "p_choice_003"};
constexpr const char* kCheckParts[AdvChoiceWindow::kRows] = {"p_check_000", "p_check_001", "p_check_002",
                                                             "p_check_003"};

GameFlashManager* Flash() { return GameFlashManager::GetInstance(); }

// What the player can act on, for scripted input that waits for it.
void Report(const char* event) {
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(event);
}

}  // namespace

AdvChoiceWindow::AdvChoiceWindow() : texts_(new (std::nothrow) Texts) {
  if (texts_ == nullptr) return;
  for (int32_t k = 0; k < kRows; ++k) {
    CopyWideString(texts_->highlighted[k], kTextUnits, kHighlightedTag, kTagUnits);
    CopyWideString(texts_->normal[k], kTextUnits, kNormalTag, kTagUnits);
  }
}

AdvChoiceWindow::~AdvChoiceWindow() {
  Release();
  if (texts_ == nullptr) return;
  // The released player's last posted texts point here: the buffers go once
  // the window thread has taken the release (posts run in order) and passed
  // two more frames.
  Texts* texts = texts_;
  const auto release = [](void* payload) { KtDeferredDelete(*static_cast<Texts**>(payload)); };
  if (!KtGetWindowCommandPoster().Post(release, &texts, sizeof(texts))) KtDeferredDelete(texts);
}

bool AdvChoiceWindow::Open(int32_t count, int32_t start, int32_t time_limit, const char16_t* const texts[kRows],
                           int32_t cancel_picks_second) {
  // The flash has labels and rows for two to four answers only.
  if (count < 2 || count > kRows) {
    KtLog(KtLogLevel::kError, "choice window: %d answers; a choice has 2 to 4", count);
    return false;
  }
  count_ = count;
  start_cursor_ = start >= -1 && start < count ? start : -1;
  time_limit_ = time_limit > 0 ? time_limit : 0;
  time_left_ = time_limit_;
  cursor_ = -1;
  cancel_picks_second_ = cancel_picks_second != 0 ? 1 : 0;
  picked_ = false;
  label_[0] = '\0';
  if (GameFlashManager* flash = Flash(); flash != nullptr && slot_ >= 0) flash->CreateTextDictionary(slot_, kRows);
  for (int32_t k = 0; k < count && texts_ != nullptr; ++k) {
    const char16_t* text = texts != nullptr && texts[k] != nullptr ? texts[k] : u"";
    const int32_t length = WideStringLength(text);
    if (length > kMaxTextUnits) {
      KtLog(KtLogLevel::kWarning, "choice window: answer %d has %d units; cut to %d", k, length, kMaxTextUnits);
    }
    const int32_t kept = length < kMaxTextUnits ? length : kMaxTextUnits;
    CopyWideString(texts_->highlighted[k] + kTagUnits, kTextUnits - kTagUnits, text, kept);
    CopyWideString(texts_->normal[k] + kTagUnits, kTextUnits - kTagUnits, text, kept);
  }
  _UpdateTexts();
  _UpdateChecks();  // the marks of earlier choices show on their rows again
  state_ = kStateQuestion;
  return true;
}

void AdvChoiceWindow::Update(const AdvInput& input, const AdvChoiceStory& story, AdvUiSound& sound) {
  if (state_ <= kStateLoading) {
    _PollLoad();
    state_ = loading_ ? kStateLoading : kStateIdle;
    return;
  }
  _PollLoad();  // opened before the package had loaded: the load goes on
  switch (state_) {
    case kStateQuestion:
      if (!story.question_shown) return;
      _PlayLabel("fl_in", 0);
      state_ = kStateSlideIn;
      return;
    case kStateSlideIn:
      if (cursor_ != start_cursor_) {
        if (!_IsAnimationEnded()) return;
        cursor_ = start_cursor_;
        _UpdateTexts();
        _PlayLabel("fl_sele", cursor_ + 1);
      } else if (story.ui_wait) {
        state_ = kStateChoosing;
        char event[96];
        std::snprintf(event, sizeof(event), "choice window: choosing (%d answers, start %d, limit %d)", count_,
                      start_cursor_, time_limit_);
        Report(event);
      }
      return;
    case kStateChoosing:
      break;
    case kStateClosing:
      _UpdateChecks();
      if (!_IsAnimationEnded()) return;
      if (cursor_ < 0) {
        std::snprintf(pick_, sizeof(pick_), "ChkTimeOut");
      } else {
        std::snprintf(pick_, sizeof(pick_), "Choice%d", cursor_);
      }
      picked_ = true;
      state_ = kStateIdle;
      _SetActive(0);
      count_ = 0;
      return;
    default:
      return;
  }

  // Choosing: nothing runs under an open menu, not even the time.
  if (story.menu_open) return;
  if (time_limit_ != 0 && time_left_ > 0 && --time_left_ == 0) {
    cursor_ = -1;
    _PlayLabel("fl_out", 0);
    state_ = kStateClosing;
    return;
  }
  const bool up = input.up || input.wheel > 0;
  const bool down = input.down || input.wheel < 0;
  if (up || down) {
    if (up) {
      cursor_ = cursor_ <= 0 ? count_ - 1 : cursor_ - 1;
    } else {
      cursor_ = cursor_ + 1 >= count_ ? 0 : cursor_ + 1;
    }
    _UpdateTexts();
    _PlayLabel("fl_sele", cursor_ + 1);
    sound.PlaySe("Q7_SE_005", 1.0f);
    char event[64];
    std::snprintf(event, sizeof(event), "choice window: cursor on answer %d", cursor_);
    Report(event);
    return;
  }
  const bool cancel_picks = cancel_picks_second_ != 0 && input.cancel;
  if (!(input.menu_decide && cursor_ >= 0) && !cancel_picks) return;
  if (cancel_picks) {
    cursor_ = 1;
    _UpdateTexts();
  }
  marks_[_Row(cursor_)] = 1;
  _UpdateChecks();
  _PlayLabel("fl_ok", cursor_ + 1);
  sound.PlaySe("Q7_SE_001", 1.0f);
  state_ = kStateClosing;
}

void AdvChoiceWindow::ResetChecks() {
  for (int32_t& mark : marks_) mark = 0;
  _UpdateChecks();
}

void AdvChoiceWindow::Release() {
  if (GameFlashManager* flash = Flash(); flash != nullptr && slot_ >= 0) flash->Release(slot_);
  slot_ = -1;
  loading_ = false;
}

bool AdvChoiceWindow::TakePick(char (&out)[kPickCapacity]) {
  if (!picked_) return false;
  std::snprintf(out, sizeof(out), "%s", pick_);
  picked_ = false;
  return true;
}

const char16_t* AdvChoiceWindow::GetText(int32_t k) const {
  if (texts_ == nullptr || k < 0 || k >= kRows) return u"";
  return texts_->normal[k] + kTagUnits;
}

void AdvChoiceWindow::_UpdateTexts() {
  if (count_ < 2 || count_ > kRows || texts_ == nullptr) return;
  GameFlashManager* flash = Flash();
  for (int32_t row = 0; row < kRows; ++row) {
    const int32_t k = row - (kRows - count_);
    row_text_[row] = k < 0 ? nullptr : (k == cursor_ ? texts_->highlighted[k] : texts_->normal[k]);
    if (flash != nullptr && slot_ >= 0) flash->SetDictionaryText(slot_, kTextKeys[row], row_text_[row]);
  }
}

void AdvChoiceWindow::_UpdateChecks() {
  GameFlashManager* flash = Flash();
  if (flash == nullptr || slot_ < 0) return;
  for (int32_t row = 0; row < kRows; ++row) {
    const char* path[2] = {kChoiceParts[row], kCheckParts[row]};
    GameFlashHandle::Values values{};
    values.i[0] = marks_[row];
    flash->SetChild(slot_, GameFlashHandle::kChildVisible, GameFlashIdPath::Of(path, 2), values);
  }
}

void AdvChoiceWindow::_PlayLabel(const char* kind, int32_t answer) {
  if (state_ < kStateIdle) return;
  if (answer > 0) {
    std::snprintf(label_, sizeof(label_), "%s_%d_%d", kind, count_, answer);
  } else {
    std::snprintf(label_, sizeof(label_), "%s_%d", kind, count_);
  }
  GameFlashManager* flash = Flash();
  if (flash == nullptr || slot_ < 0) return;
  flash->GotoLabel(slot_, KtStringHash(label_), 1);
  _SetActive(1);
}

void AdvChoiceWindow::_PollLoad() {
  GameFlashManager* flash = Flash();
  if (!requested_) {
    requested_ = true;
    slot_ = flash != nullptr ? flash->Load(kPackage, kLoadGroup, -1) : -1;
    loading_ = slot_ >= 0;
    return;
  }
  if (!loading_) return;
  if (flash == nullptr || flash->IsFailed(slot_)) {
    // No picture: the window goes on with its state alone.
    if (flash != nullptr) flash->Release(slot_);
    slot_ = -1;
    loading_ = false;
    return;
  }
  if (!flash->IsLoaded(slot_)) return;
  loading_ = false;
  flash->ReserveSpriteLabels(slot_, kRows);
  flash->SetPriority(slot_, kPriority);
  _UpdateChecks();  // the package's check marks stand shown until told
  if (state_ <= kStateIdle) {
    _SetActive(0);
    return;
  }
  // A choice opened while the package loaded: what it posted went nowhere.
  flash->CreateTextDictionary(slot_, kRows);
  _UpdateTexts();
  if (label_[0] != '\0') {
    flash->GotoLabel(slot_, KtStringHash(label_), 1);
    _SetActive(1);
  }
}

bool AdvChoiceWindow::_IsAnimationEnded() const {
  const GameFlashManager* flash = Flash();
  return flash == nullptr || slot_ < 0 || flash->IsPlayEnd(slot_);
}

void AdvChoiceWindow::_SetActive(int32_t active) {
  if (GameFlashManager* flash = Flash(); flash != nullptr && slot_ >= 0) flash->SetActive(slot_, active);
}
