#include "adventure/adv_message_text.h"

#include <cstring>

#include "kernel/log.h"

namespace {

constexpr float kSpeedFactors[10] = {0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f, 2.0f, 4.0f, 8.0f, 20.0f};

}  // namespace

float AdvMessageText::SpeedFactor(int32_t option) {
  if (option < 1) option = 1;
  if (option > 10) option = 10;
  return kSpeedFactors[option - 1];
}

void AdvMessageText::Clear() {
  line_[0] = u'\0';
  has_line_ = false;
  complete_ = false;
  position_ = 0;
  carry_ = 0.0f;
}

bool AdvMessageText::Set(const char16_t* line) {
  Clear();
  if (line == nullptr) return true;
  has_line_ = true;
  int32_t n = 0;
  while (n < kLineUnits && line[n] != u'\0') {
    line_[n] = line[n];
    ++n;
  }
  line_[n] = u'\0';
  if (line[n] == u'\0') return true;
  KtLog(KtLogLevel::kWarning, "message window: a line longer than %d units is cut there", kLineUnits);
  return false;
}

void AdvMessageText::Type(float speed, float factor) {
  if (!has_line_ || complete_) return;
  float budget = speed * factor + carry_;
  while (budget >= 1.0f) {
    budget -= 1.0f;
    const char16_t unit = line_[position_];
    if (unit == u'\0') {
      complete_ = true;
      break;
    }
    if (unit == u'<') {
      const bool colour = line_[position_ + 1] == u'C' && line_[position_ + 2] == u'L' && line_[position_ + 3] == u'T';
      // An unclosed tag ends at the terminator, which the next unit then finds.
      while (line_[position_] != u'\0' && line_[position_] != u'>') ++position_;
      if (line_[position_] == u'>') ++position_;
      if (colour) budget += 1.0f;
      continue;
    }
    ++typed_units_;
    ++position_;
  }
  carry_ = budget;
}

void AdvMessageText::Compose(char16_t* out) const {
  std::memcpy(out, kPrefix, kPrefixUnits * sizeof(char16_t));
  std::memcpy(out + kPrefixUnits, line_, static_cast<size_t>(position_) * sizeof(char16_t));
  std::memset(out + kPrefixUnits + position_, 0,
              static_cast<size_t>(kCapacity - kPrefixUnits - position_) * sizeof(char16_t));
}
