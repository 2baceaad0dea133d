#include "trial/trial_fonts.h"

#include <cstdio>

#include "kernel/log.h"

namespace {

constexpr int32_t kSettleFrames = 4;
constexpr int32_t kReleaseFrames = 8;

}  // namespace

void TrialFonts::Step(Words words, int32_t chapter, const char* language_word, TrialFontHost& host) {
  int32_t& state = words.state;
  const int32_t* numbers = words.numbers;
  switch (state) {
    case kLoad:
      for (int32_t s = 0; s < kSlots; ++s) {
        const int32_t n = numbers[s];
        if (n < 1) continue;
        if (n == 1) {
          std::snprintf(packages_[s], kNameSize, "trial_font/game_font%02d_%01d_%s.ktc", n, chapter, language_word);
        } else {
          std::snprintf(packages_[s], kNameSize, "trial_font/game_font%02d_%s.ktc", n, language_word);
        }
        host.Request(packages_[s]);
      }
      state = kLoading;
      break;
    case kLoading: {
      for (int32_t s = 0; s < kSlots; ++s) {
        if (numbers[s] >= 1 && host.GetState(packages_[s]) == TrialFontHost::Package::kLoading) return;
      }
      for (int32_t s = 0; s < kSlots; ++s) {
        const int32_t n = numbers[s];
        if (n < 1) continue;
        char table[kNameSize], image[kNameSize];
        if (n == 1) {
          std::snprintf(table, sizeof table, "q7_font%02d_%01d%s", n, chapter, ".stx");
          std::snprintf(image, sizeof image, "q7_font%02d_%01d%s", n, chapter, ".srdv");
        } else {
          std::snprintf(table, sizeof table, "q7_font%02d%s", n, ".stx");
          std::snprintf(image, sizeof image, "q7_font%02d%s", n, ".srdv");
        }
        if (host.GetState(packages_[s]) == TrialFontHost::Package::kFailed) {
          KtLog(KtLogLevel::kWarning, "trial: font package %s failed; slot %d keeps the default font", packages_[s],
                s + 1);
        } else if (!host.SetFontTexture(s + 1, packages_[s], table, image)) {
          KtLog(KtLogLevel::kWarning, "trial: %s has no font %s / %s; slot %d keeps the default font", packages_[s],
                table, image, s + 1);
        }
      }
      host.BindExtraFonts();
      state = kSettling;
      counter_ = 0;
      break;
    }
    case kSettling:
      if (++counter_ > kSettleFrames) {
        state = kReady;
        counter_ = 0;
      }
      break;
    case kRelease:
      if (++counter_ >= kReleaseFrames) {
        host.ReleaseExtraFonts();
        _ReleasePackages(words, host);
        state = kIdle;
        counter_ = 0;
      }
      break;
    default:
      break;
  }
}

void TrialFonts::_ReleasePackages(Words words, TrialFontHost& host) {
  int32_t* numbers = words.numbers;
  for (int32_t s = 0; s < kSlots; ++s) {
    if (numbers[s] >= 1 && packages_[s][0] != '\0' && host.IsRequested(packages_[s])) host.Release(packages_[s]);
    numbers[s] = 0;
  }
}

void TrialFonts::ReleaseAll(Words words, TrialFontHost& host) {
  host.ReleaseExtraFonts();
  _ReleasePackages(words, host);
  words.state = kIdle;
  counter_ = 0;
}
