#pragma once
// WrdGetNoticeStory: what a get notice reads of the game's tables and the
// save image (the item's or costume's row, whether the present is new), the
// loading screen, and the end of the story when the notice cannot show.
#include "adventure/adv_get_notice_screen.h"

class WrdScriptManager;

// The text language's suffix of the screens' packages and pictures ("US",
// "JP", "FR", "CN", "ZH"; English for the others).
const char* WrdTextLanguageSuffix();

class WrdGetNoticeStory final : public AdvGetNoticeStory {
 public:
  explicit WrdGetNoticeStory(WrdScriptManager& manager) : manager_(manager) {}

  int32_t GetPictureNumber(int32_t kind, const char* label) const override;
  const char16_t* GetName(int32_t kind, const char* label) const override;
  bool IsItemUnobtained(const char* label) const override;
  const char* GetLanguageSuffix() const override;
  void ShowLoading(int32_t on) override;
  void FailStory(const char* text) override;

 private:
  WrdScriptManager& manager_;
};
