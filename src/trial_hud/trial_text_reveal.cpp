#include "trial_hud/trial_text_reveal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr char16_t kColourTag[] = u"<CLT=cltNORMAL>";
static_assert(sizeof(kColourTag) / sizeof(char16_t) - 1 == TrialTextReveal::kTagLength);
constexpr float kSpeeds[10] = {0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f, 2.0f, 4.0f, 8.0f, 20.0f};

}  // namespace

void TrialTextReveal::Clear() {
  line_ = nullptr;
  revealed_ = 0;
  carry_ = 0.0f;
  done_ = false;
  std::fill(std::begin(text_), std::end(text_), u'\0');
  std::copy(kColourTag, kColourTag + kTagLength, text_);
}

void TrialTextReveal::Start(const char16_t* line) {
  Clear();
  line_ = line;
}

float TrialTextReveal::SpeedOf(int32_t speed_option) { return kSpeeds[std::clamp(speed_option, 1, 10) - 1]; }

bool TrialTextReveal::IsWideLanguage(const char* code) {
  return code != nullptr && (std::strcmp(code, "US") == 0 || std::strcmp(code, "FR") == 0);
}

int32_t TrialTextReveal::_UnitAt(int32_t at, bool* tag, bool* colour) const {
  *tag = line_[at] == u'<';
  *colour = false;
  if (line_[at] == u'\0') return 0;
  if (!*tag) return 1;
  *colour = line_[at + 1] == u'C' && line_[at + 2] == u'L' && line_[at + 3] == u'T';
  int32_t n = 1;
  while (line_[at + n] != u'\0' && line_[at + n] != u'>') ++n;
  return line_[at + n] == u'>' ? n + 1 : n;
}

void TrialTextReveal::Step(float step, int32_t speed_option, bool wide_language) {
  if (line_ == nullptr || done_) return;
  step *= SpeedOf(speed_option);
  if (wide_language) step *= 2.0f;
  carry_ += step;
  while (carry_ >= 1.0f && !done_) {
    carry_ -= 1.0f;
    bool tag = false, colour = false;
    const int32_t units = _UnitAt(revealed_, &tag, &colour);
    if (units == 0 || revealed_ + units > kMostRevealed) {
      done_ = true;
      break;
    }
    revealed_ += units;
    if (colour) carry_ += 1.0f;
    if (!tag) ++chars_;
  }
  std::copy(line_, line_ + revealed_, text_ + kTagLength);
  text_[kTagLength + revealed_] = u'\0';
}
