#pragma once
// WrdVodezaHost: the date mode's screens' view of the story and the game:
// the calendar (night flag work 3), the partner who walks in the
// destination view (work 24), the music title, the story's holds and the
// player's hidden window, the resident texts, the game server's screen
// capture, the loading screen and the save's figures.
#include "adventure/vodeza_host.h"

class WrdScriptManager;

class WrdVodezaHost final : public VodezaHost {
 public:
  explicit WrdVodezaHost(WrdScriptManager& manager) : manager_(manager) {}

  int32_t GetNightFlag() const override;
  int32_t GetWalker() const override;
  int32_t GetTextLanguage() const override;
  int32_t GetMusicTitle() const override;
  bool IsChoiceWaiting() const override;
  bool IsMenuOpen() const override;
  bool IsWindowHidden() const override;
  const char16_t* GetVodezaText(int32_t line) const override;
  const char16_t* GetButtonText(int32_t line) const override;
  const char16_t* GetBgmText(int32_t line) const override;
  const char16_t* GetAdventureText(int32_t line) const override;
  void SetColorTagColumn(int32_t column) override;
  void RequestScreenCapture() override;
  bool IsCaptureDone() const override;
  void FreezeScreen() override;
  void UnfreezeScreen() override;
  void ShowLoadingScreen() override;
  void HideLoadingScreen() override;
  void GetCharaFigures(VodezaCharaFigures (&out)[kDiagnosisCards]) const override;
  int32_t GetItemCount(const char* label) const override;
  int64_t GetCasinoCoins() const override;
  void FailStory(const char* text) override;

 private:
  WrdScriptManager& manager_;
};
