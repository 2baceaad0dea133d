// The side games of both scene controllers, driven by one table. Every game
// takes four phases from its first: an idle frame (or the font given up for
// the games that bring their own), leaving the 3D scene (or a second idle
// frame for the screens drawn over it), the game run to its end, and the
// return to the scene; the slot machine returns in its game's frame and
// waits for the fade in the fourth.
#include <cstring>
#include <iterator>

#include "adventure/adv_ui_manager.h"
#include "casino/casino_side_games.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"

namespace {

constexpr int32_t kFlagGameWon = 114;
constexpr int32_t kEscapeLabelBase = 10000;
constexpr size_t kBgmCueSize = sizeof(WrdScriptState::bgm_cue);

struct SideGame {
  int32_t first_phase;
  int32_t game;             // CasinoSideGame
  bool releases_font;       // given up in the first phase
  bool leaves_scene;        // else a second idle frame
  int32_t return_mode;      // ReturnToScene's mode
  bool returns_with_game;   // returns in the game's phase, waits for the fade after
  float fade_speed;         // > 0: a fade in from black at the return
  bool requests_font;       // the font asked for again at the return
  bool clears_story_busy;   // at the end
  bool sets_won_flag;       // a nonzero result sets flag 114
  bool restarts_bgm;        // the story's music again after the return
};

// clang-format off
constexpr SideGame kExplorationGames[] = {
    // first game                   font   leave  ret  w/game fade  font   busy   won    bgm
    {6,  kCasinoPrizeMachine,   false, true,  1, false, 2.0f, false, false, false, true},
    {10, kCasinoPrizeExchange,  false, false, 2, false, 0.0f, false, false, false, false},
    {14, kCasinoVendingMachine, false, true,  1, false, 0.0f, false, false, false, false},
    {18, kCasinoEscape,         false, true,  1, false, 0.0f, false, false, false, false},
    {22, kCasinoSalmonGrab,     true,  true,  0, false, 0.0f, true,  true,  false, false},
    {26, kCasinoSarnRun,        true,  true,  0, false, 0.0f, true,  true,  false, false},
    {30, kCasinoSlotMachine,    false, true,  0, true,  2.0f, false, true,  false, false},
    {34, kCasinoMonolith,       true,  true,  0, false, 0.0f, true,  true,  false, false},
    {38, kCasinoPayoutScreen,   false, false, 2, false, 0.0f, false, false, false, false},
};
constexpr SideGame kVodezaGames[] = {
    {6,  kCasinoPrizeMachine,   false, true,  1, false, 2.0f, false, false, false, false},
    {10, kCasinoPrizeExchange,  false, false, 2, false, 0.0f, false, false, false, false},
    {14, kCasinoVendingMachine, false, false, 2, false, 0.0f, false, false, false, false},
    {18, kCasinoSalmonGrab,     true,  true,  1, false, 0.0f, false, false, true,  false},
    {22, kCasinoSarnRun,        true,  true,  1, false, 0.0f, true,  false, true,  false},
    {26, kCasinoSlotMachine,    false, true,  1, true,  0.0f, false, false, true,  false},
    {30, kCasinoMonolith,       true,  true,  1, false, 0.0f, true,  false, true,  false},
    {34, kCasinoPayoutScreen,   false, false, 2, false, 0.0f, false, false, false, false},
};
// clang-format on

const SideGame* FindGame(bool vodeza, int32_t phase) {
  const SideGame* rows = vodeza ? kVodezaGames : kExplorationGames;
  const size_t count = vodeza ? std::size(kVodezaGames) : std::size(kExplorationGames);
  for (size_t i = 0; i < count; ++i) {
    if (phase >= rows[i].first_phase && phase < rows[i].first_phase + 4) return &rows[i];
  }
  return nullptr;
}

void FadeIn(float speed) {
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
    fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, speed);
}

// The story's music as the state keeps it; a cue without a terminator (a
// corrupt save) is cut at its field.
void RestartBgm(WrdScriptManager* manager, const WrdScriptState& state) {
  if (state.bgm_id == -1) return;
  char cue[kBgmCueSize + 1] = {};
  std::memcpy(cue, state.bgm_cue, kBgmCueSize);
  WrdGetSoundOutput()->PlayBgm(cue, state.bgm_volume, 0, 0);
  if (AdvUiManager* adv = manager->Scene().GetAdvUi()) adv->NoteBgm(state.bgm_id);
}

}  // namespace

bool WrdSceneControllerBase::_SideGame(const AdvSceneController* escape) {
  const SideGame* row = FindGame(vodeza_, phase);
  if (row == nullptr) return false;
  WrdScriptState* state = manager_->GetWorkingState();
  auto give_back = [&]() {
    ReturnToScene(row->return_mode);
    if (row->game == kCasinoPrizeMachine) SaveData::SetModeOpen("ModeTwirlboxMachine", 1);
    if (row->fade_speed > 0.0f) FadeIn(row->fade_speed);
    if (row->requests_font) font.state = WrdSceneFont::kToRequest;
  };
  auto back = [&]() {
    if (row->clears_story_busy) manager_->Story().story_busy = 0;
    phase = kScenePhaseWaiting;
  };
  switch (phase - row->first_phase) {
    case 0:
      if (row->releases_font) {
        font.state = WrdSceneFont::kToRelease;
        font.Step(manager_->GetLanguageWord());
      }
      ++phase;
      return true;
    case 1:
      if (row->leaves_scene) {
        // The prize machine waits for the adventure menus to settle first.
        AdvUiManager* adv = manager_->Scene().GetAdvUi();
        if (row->game == kCasinoPrizeMachine && adv != nullptr && adv->IsMenuBusy() != 0) return true;
        LeaveScene(0);
      }
      ++phase;
      return true;
    case 2: {
      int32_t result = 0;
      if (row->game == kCasinoEscape && escape != nullptr) {
        EscapeGame(parameter_name, escape->escape_value, escape->escape_names, escape->escape_texts,
                   escape->escape_voices);
        font.state = WrdSceneFont::kToRequest;
      } else {
        if (row->game == kCasinoSlotMachine) SetSlotMachineReel(parameter_name);
        result = RunCasinoSideGame(row->game);
      }
      if (row->sets_won_flag && result != 0) state->SetFlag(kFlagGameWon, true);
      if (row->returns_with_game) give_back();
      ++phase;
      return true;
    }
    default:
      if (row->returns_with_game) {
        FadeScreenManager* fade = FadeScreenManager::GetInstance();
        if (fade != nullptr && fade->IsFading() != 0) return true;
        back();
        return true;
      }
      if (row->game == kCasinoEscape) manager_->JumpToNumberLabel(GetEscapeGameResult() + kEscapeLabelBase);
      give_back();
      if (row->restarts_bgm) RestartBgm(manager_, *state);
      back();
      return true;
  }
}
