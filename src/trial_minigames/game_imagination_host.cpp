#include "trial_minigames/game_imagination_host.h"

#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "flash/game_flash_manager.h"
#include "tables/stx_table.h"
#include "text/game_font_manager.h"
#include "trial/trial_report.h"

bool GameImaginationHost::IsDigTrigger() { return GetPad().IsDecideButtonTrigger() != 0; }
bool GameImaginationHost::IsCancelTrigger() { return GetPad().IsCancelButtonTrigger() != 0; }
bool GameImaginationHost::IsSubmitTrigger() { return GetPad().IsButtonYTrigger() != 0; }
void GameImaginationHost::Report(const char* line) { ReportTrialLine(line); }

const char16_t* GameImaginationPanelTexts::GuideLine(bool open) { return GetStxText(30, open ? 12u : 11u); }

void GameImaginationPanelTexts::ShowGuideButton(FlashSlots& /*flash*/, int32_t slot, const char* part) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  Kt2Texture* texture = GameFontManager::GetFontTexture(3);
  if (flash != nullptr && texture != nullptr) flash->SetChildTexture(slot, part, texture);
}

void GameImaginationHost::FadeIn(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) fade->FadeIn(speed);
}

