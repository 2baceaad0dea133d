#include "adventure/adv_message_window.h"

#include <cstring>
#include <new>

#include "flash/game_flash_text_filter.h"
#include "kernel/deferred_release.h"
#include "kernel/window_command_poster.h"
#include "kernel/string_hash.h"

namespace {

constexpr int32_t kTagLength = sizeof(AdvMessageWindow::kNormalTag) / sizeof(char16_t) - 1;

// The end of the tag starting at text[i] ('<' up to the next '>'), or -1 when
// no '>' follows: the '<' is then an ordinary character.
int32_t TagEnd(const char16_t* text, int32_t i) {
  if (text[i] != u'<') return -1;
  for (int32_t j = i + 1; text[j] != u'\0'; ++j) {
    if (text[j] == u'>') return j;
  }
  return -1;
}

}  // namespace

AdvMessageWindow::AdvMessageWindow() : shown_(new (std::nothrow) ShownTexts) { Reset(); }

AdvMessageWindow::~AdvMessageWindow() {
  if (shown_ == nullptr) return;
  // The dictionary may still point into the buffers: its entry goes first,
  // and the buffers only once the window thread has taken that (posts run in
  // order) and passed two more frames.
  flash_.SetDictionaryText(KtStringHash(kDictionaryKey), nullptr);
  ShownTexts* shown = shown_;
  const auto release = [](void* payload) { KtDeferredDelete(*static_cast<ShownTexts**>(payload)); };
  if (!KtGetWindowCommandPoster().Post(release, &shown, sizeof(shown))) KtDeferredDelete(shown);
}

void AdvMessageWindow::Reset() {
  text_[0] = u'\0';
  typed_ = 0.0f;
  visible_count_ = 0;
  window_state_ = 1;
  composed_units_ = -1;
  _Compose();
}

void AdvMessageWindow::SetText(const char16_t* text, float speed) {
  const int32_t n = CopyWideString(text_, kTextCapacity, text, WideStringLength(text));
  visible_count_ = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t end = TagEnd(text_, i);
    if (end >= 0) {
      i = end;
    } else {
      ++visible_count_;
    }
  }
  speed_ = speed > 0.0f ? speed : kDefaultSpeed;
  typed_ = 0.0f;
  auto_frames_ = 0;
  composed_units_ = -1;
  if (!open_) {
    open_ = true;
    flash_.Load();
    flash_.PlayLabel("fl_in");
  }
  _Compose();
}

void AdvMessageWindow::SetAwaitButton(int32_t on) {
  await_button_ = on != 0 ? 1 : 0;
  auto_frames_ = 0;
}

void AdvMessageWindow::SetMarker(int32_t show) {
  marker_ = show != 0 ? 1 : 0;
}

int32_t AdvMessageWindow::PlayLabel(const char* label) {
  if (label == nullptr) return 1;
  if (std::strcmp(flash_.GetLabel(), label) != 0) {
    flash_.PlayLabel(label);
    if (std::strcmp(label, "fl_out") == 0) open_ = false;
  }
  return flash_.IsLabelDone() ? 1 : 0;
}

void AdvMessageWindow::Update(const AdvInput& input, bool auto_mode) {
  flash_.Update(1);
  // The wait counts from the frame after the line is complete.
  const bool was_complete = IsComplete();
  if (!was_complete) {
    typed_ += speed_ * kCharactersPerSpeed;
    if (typed_ > static_cast<float>(visible_count_)) typed_ = static_cast<float>(visible_count_);
  }
  if (await_button_ != 0) {
    if (input.decide && !was_complete) {
      // The first press shows the whole line; the next one ends the wait.
      typed_ = static_cast<float>(visible_count_);
    } else if (IsComplete()) {
      marker_ = 1;
    }
    if (was_complete) {
      const bool automatic = auto_mode && ++auto_frames_ >= kAutoAdvanceFrames;
      if (input.decide || automatic) {
        await_button_ = 0;
        marker_ = 0;
        done_ = true;
        flash_.PlayLabel("fl_ok");
      }
    }
  }
  _Compose();
}

bool AdvMessageWindow::TakeMessageDone() {
  const bool done = done_;
  done_ = false;
  return done;
}

void AdvMessageWindow::_Compose() {
  // The line's units up to the typed number of visible characters, the tags
  // met on the way included.
  const int32_t wanted = static_cast<int32_t>(typed_);
  int32_t units = 0;
  for (int32_t visible = 0; text_[units] != u'\0';) {
    const int32_t end = TagEnd(text_, units);
    if (end >= 0) {
      units = end + 1;
      continue;
    }
    if (visible == wanted) break;
    ++visible;
    ++units;
  }
  if (shown_ == nullptr) return;
  if (units != composed_units_) {
    shown_index_ = (shown_index_ + 1) % 3;
    char16_t* out = shown_->text[shown_index_];
    std::memcpy(out, kNormalTag, kTagLength * sizeof(char16_t));
    std::memcpy(out + kTagLength, text_, static_cast<size_t>(units) * sizeof(char16_t));
    out[kTagLength + units] = u'\0';
    composed_units_ = units;
    posted_ = false;
  }
  if (!posted_ && flash_.IsLoaded()) {
    flash_.SetDictionaryText(KtStringHash(kDictionaryKey), shown_->text[shown_index_]);
    posted_ = true;
  }
}
