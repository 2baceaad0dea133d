#pragma once
// The date-mode screens' doubles: a VodezaHost whose story state, texts and
// save figures a test sets, and which notes the screen services asked of it
// and the lines that failed the story; a sound log of the screens' effects.
#include <map>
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
  int32_t music_title = -1;
  bool choice_waiting = true, menu_open = false, window_hidden = false;
  int32_t color_column = -1;  // the last column set, -1 none
  int64_t coins = 0;
  std::map<std::string, int32_t> items;
  // Line n of "Vodeza" is vodeza_texts[n] (null past the end); "Button" likewise.
  std::vector<std::u16string> vodeza_texts, button_texts, bgm_texts, adventure_texts;
  VodezaCharaFigures figures[kDiagnosisCards];
  std::vector<std::string> services, failures;

  int32_t GetNightFlag() const override { return night; }
  int32_t GetWalker() const override { return walker; }
  int32_t GetTextLanguage() const override { return language; }
  const char16_t* GetVodezaText(int32_t line) const override { return Line(vodeza_texts, line); }
  const char16_t* GetButtonText(int32_t line) const override { return Line(button_texts, line); }
  const char16_t* GetBgmText(int32_t line) const override { return Line(bgm_texts, line); }
  const char16_t* GetAdventureText(int32_t line) const override { return Line(adventure_texts, line); }
  int32_t GetMusicTitle() const override { return music_title; }
  bool IsChoiceWaiting() const override { return choice_waiting; }
  bool IsMenuOpen() const override { return menu_open; }
  bool IsWindowHidden() const override { return window_hidden; }
  void SetColorTagColumn(int32_t column) override { color_column = column; }
  int32_t GetItemCount(const char* label) const override {
    const auto it = items.find(label);
    return it != items.end() ? it->second : 0;
  }
  int64_t GetCasinoCoins() const override { return coins; }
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
