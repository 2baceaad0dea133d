#pragma once
// The date-mode screens' doubles: a VodezaHost whose story state, texts and
// save figures a test sets, and which notes the screen services asked of it
// and the lines that failed the story; a sound log of the screens' effects.
#include <string>
#include <vector>

#include "adventure/adv_ui_sound.h"
#include "adventure/vodeza_host.h"

class FakeVodezaHost : public VodezaHost {
 public:
  int32_t night = 0;
  int32_t walker = 0;
  int32_t language = 2;
  bool capture_done = true;
  // Line n of "Vodeza" is vodeza_texts[n] (null past the end); "Button" likewise.
  std::vector<std::u16string> vodeza_texts, button_texts;
  VodezaCharaFigures figures[kDiagnosisCards];
  std::vector<std::string> services, failures;

  int32_t GetNightFlag() const override { return night; }
  int32_t GetWalker() const override { return walker; }
  int32_t GetTextLanguage() const override { return language; }
  const char16_t* GetVodezaText(int32_t line) const override { return Line(vodeza_texts, line); }
  const char16_t* GetButtonText(int32_t line) const override { return Line(button_texts, line); }
  void RequestScreenCapture() override { services.push_back("capture"); }
  bool IsCaptureDone() const override { return capture_done; }
  void FreezeScreen() override { services.push_back("freeze"); }
  void UnfreezeScreen() override { services.push_back("unfreeze"); }
  void ShowLoadingScreen() override { services.push_back("loading on"); }
  void HideLoadingScreen() override { services.push_back("loading off"); }
  void GetCharaFigures(VodezaCharaFigures (&out)[kDiagnosisCards]) const override {
    for (int32_t i = 0; i < kDiagnosisCards; ++i) out[i] = figures[i];
  }
  void FailStory(const char* text) override { failures.push_back(text); }

 private:
  static const char16_t* Line(const std::vector<std::u16string>& lines, int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(lines.size()) ? lines[n].c_str() : nullptr;
  }
};

struct VodezaSoundLog : AdvUiSound {
  void PlaySe(const char* cue, float /*volume*/) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};
