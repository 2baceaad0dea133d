#include "script/wrd_vodeza_host.h"

#include <algorithm>
#include <cstring>

#include "save/save_characters.h"
#include "save/save_currencies.h"
#include "save/save_items.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "tables/character_tables.h"
#include "tables/stx_table.h"
#include "text/game_text_tags.h"

namespace {

constexpr int32_t kWorkNight = 3;
constexpr int32_t kWorkPartner = 24;
// The diagnosis deals its cards from the first sixteen people, "char000" (nobody) left out.
constexpr int32_t kPeopleDealt = 16;

int16_t Work(const WrdScriptManager& manager, int32_t index) {
  const WrdScriptState* state = manager.GetWorkingState();
  return state != nullptr ? state->GetWork(index) : 0;
}

const char16_t* Line(const char* table, int32_t line) {
  return line >= 0 ? GetStxText(FindStxTableIndex(table), static_cast<uint32_t>(line)) : nullptr;
}

}  // namespace

int32_t WrdVodezaHost::GetNightFlag() const { return Work(manager_, kWorkNight) != 0 ? 1 : 0; }
int32_t WrdVodezaHost::GetWalker() const { return Work(manager_, kWorkPartner); }

int32_t WrdVodezaHost::GetTextLanguage() const {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

int32_t WrdVodezaHost::GetMusicTitle() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->bgm_id : -1;
}

bool WrdVodezaHost::IsChoiceWaiting() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->interpreter_hold != 0;
}

bool WrdVodezaHost::IsMenuOpen() const {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}

bool WrdVodezaHost::IsWindowHidden() const { return manager_.IsWindowHidden() != 0; }
const char16_t* WrdVodezaHost::GetVodezaText(int32_t line) const { return Line("Vodeza", line); }
const char16_t* WrdVodezaHost::GetButtonText(int32_t line) const { return Line("Button", line); }
const char16_t* WrdVodezaHost::GetBgmText(int32_t line) const { return Line("Bgm", line); }
const char16_t* WrdVodezaHost::GetAdventureText(int32_t line) const { return Line("Adventure", line); }
void WrdVodezaHost::SetColorTagColumn(int32_t column) { GameSetColorTagColumn(column); }

void WrdVodezaHost::RequestScreenCapture() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().RequestScreenCapture();
}

bool WrdVodezaHost::IsCaptureDone() const {
  const GameServer* server = GameServer::GetInstance();
  return server == nullptr || server->captures().IsCaptureDone();
}

void WrdVodezaHost::FreezeScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().FreezeScreen();
}

void WrdVodezaHost::UnfreezeScreen() {
  if (GameServer* server = GameServer::GetInstance()) server->captures().UnfreezeScreen();
}

void WrdVodezaHost::ShowLoadingScreen() { LoadingScreen::Show(1, LoadingScreen::kDefaultDelay); }
void WrdVodezaHost::HideLoadingScreen() { LoadingScreen::Hide(); }

void WrdVodezaHost::GetCharaFigures(VodezaCharaFigures (&out)[kDiagnosisCards]) const {
  for (VodezaCharaFigures& f : out) f = VodezaCharaFigures{};
  int32_t card = 0, row_index = 0;
  for (DataTableRow row = PersonTable::FirstRow(); row && row_index < kPeopleDealt; row.Next(), ++row_index) {
    const char* label = PersonTable::GetLabel(row);
    if (label == nullptr || std::strcmp(label, "char000") == 0) continue;
    if (card >= kDiagnosisCards) break;
    out[card].counter = SaveCharacters::GetCharaCounter(1, label);
    out[card].points = static_cast<uint32_t>(std::max(SaveCharacters::GetCharaLov(label), 0));
    ++card;
  }
}

int32_t WrdVodezaHost::GetItemCount(const char* label) const { return SaveItems::GetItemCount(label); }
int64_t WrdVodezaHost::GetCasinoCoins() const { return SaveCurrencies::GetCasinoCoins(); }
void WrdVodezaHost::FailStory(const char* text) { manager_.FailStoryAtNextStep(text); }
