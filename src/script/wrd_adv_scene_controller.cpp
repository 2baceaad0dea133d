// The parts both scene controllers share: the font step, the request table,
// the parameter name, leaving and returning to the 3D scene and the notices.
#include "script/wrd_adv_scene_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "flash/game_flash_manager.h"
#include "adventure/adv_pictures.h"
#include "adventure/adv_ui_sound.h"
#include "adventure/chapter6_menu.h"
#include "adventure/item_get_notice.h"
#include "casino/safe_dial_game.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "kernel/window_command_poster.h"
#include "menus/techou_menu.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/story_title_screen.h"
#include "save/save_data.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script/wrd_script_manager.h"
#include "shell/loading_screen.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_manager.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

constexpr int32_t kFlagSceneLeft = 115;
constexpr int32_t kFlagVodezaGameWon = 114;
constexpr int32_t kStageObjectsRecorded = 20;
constexpr int32_t kObjectsRecorded = 100;
constexpr uint8_t kNoAnimation = 255;
constexpr int32_t kFontPackageCategory = 5;

// A word that does not fit is refused whole: a cut name would name another thing.
void CopyName(char* out, size_t size, const char* word) {
  if (WrdCopyText(out, size, word != nullptr ? word : "")) return;
  KtLog(KtLogLevel::kWarning, "scene: the parameter name \"%.32s...\" does not fit %zu bytes; none taken", word,
        size - 1);
  out[0] = '\0';
}

// The stage, the objects and the characters of the scene shown (1) or hidden (0).
void ShowScene(WrdScriptManager* manager, int32_t on) {
  WrdScriptState* state = manager->GetWorkingState();
  BgModel* stage = BgModel::GetInstance();
  if (stage != nullptr) {
    for (int32_t n = 0; n < kStageObjectsRecorded; ++n) {
      BgModelStageObject* object = stage->GetStageObject(n);
      if (object != nullptr && state->stage_object_value[n] != kNoAnimation) object->visible = on != 0 ? 1 : 0;
    }
  }
  if (ObjModelManager* objects = ObjModelManager::GetInstance()) {
    for (int32_t n = 0; n < kObjectsRecorded; ++n) {
      if (state->object_kind[n] == 0 || state->object_draw[n] == 0) continue;
      if (ObjModel* object = objects->FindObject(n)) object->SetBgPartEnabled(on);
    }
  }
  if (stage != nullptr) {
    stage->SetVisible(on != 0);
    stage->SetPostProcessEnabled(on != 0);
  }
  state->stage_visible = on;
  WrdRuntimeState* runtime = manager->GetRuntimeState();
  CharaModelManager* models = CharaModelManager::GetInstance();
  if (runtime == nullptr || models == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (state->chara_visible[s] == 0) continue;
    if (CharaModel* model = models->GetCharaModel(runtime->chara_model[s][1])) model->shown = on;
  }
}

}  // namespace

// ---------------------------------------------------------------- font

void WrdSceneFont::Step(const char* language) {
  PackageManager* packages = PackageManager::GetInstance();
  switch (state) {
    case kToRequest:
      std::snprintf(package, sizeof(package), "trial_font/game_font17_%.2s.ktc", language != nullptr ? language : "");
      if (packages == nullptr) {
        state = kReleased;
      } else if (packages->IsRequested(package)) {
        // Someone has it already: the font is taken to be in place.
        requested = false;
        state = kLoaded;
      } else if (packages->Request(package, kFontPackageCategory)) {
        requested = true;
        state = kLoading;
      } else {
        KtLog(KtLogLevel::kWarning, "scene: the font package \"%s\" cannot be requested; going on without it",
              package);
        state = kReleased;
      }
      break;
    case kLoading: {
      if (packages == nullptr) break;
      if (packages->IsFailed(package)) {
        KtLog(KtLogLevel::kWarning, "scene: the font package \"%s\" cannot be loaded; going on without it", package);
        state = kLoaded;
        break;
      }
      if (!packages->IsLoaded(package)) break;
      PackageIndex* index = packages->Find(package);
      char header_name[32], pixels_name[32];
      std::snprintf(header_name, sizeof(header_name), GameFontManager::kFontNameFormat, kFontNumber, ".stx");
      std::snprintf(pixels_name, sizeof(pixels_name), GameFontManager::kFontNameFormat, kFontNumber, ".srdv");
      void* header = index != nullptr ? index->GetData(header_name) : nullptr;
      void* pixels = index != nullptr ? index->GetData(pixels_name) : nullptr;
      GameFontManager* fonts = GameFontManager::GetInstance();
      if (header == nullptr || pixels == nullptr) {
        KtLog(KtLogLevel::kWarning, "scene: the font package \"%s\" lacks \"%s\" or \"%s\"", package, header_name,
              pixels_name);
      } else if (fonts != nullptr &&
                 fonts->SetFontTexture(kFontSlot, header, static_cast<size_t>(index->GetSize(header_name)), pixels,
                                       static_cast<size_t>(index->GetSize(pixels_name)))) {
        KtGetWindowCommandPoster().Post(&GameFontManager::RegisterFonts, nullptr, 0);
      }
      state = kLoaded;
      break;
    }
    case kToRelease:
      if (GameFontManager::GetInstance() != nullptr)
        KtGetWindowCommandPoster().Post(&GameFontManager::ReleaseModeFonts, nullptr, 0);
      if (requested && packages != nullptr) packages->Release(package);
      requested = false;
      state = kReleased;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- requests

int32_t WrdAdvScenePhaseFor(int32_t request) {
  static constexpr int32_t kPhases[27] = {0,  2,  3,  4,  5,  6,  10, 14, 18, 22, 26, 30, 34, 38,
                                          0,  0,  0,  0,  0,  42, 0,  50, 53, 58, 61, 64, 47};
  return request >= 0 && request < 27 ? kPhases[request] : 0;
}

int32_t WrdVodezaScenePhaseFor(int32_t request) {
  static constexpr int32_t kPhases[27] = {0,  2,  3,  4,  5,  0,  38, 39, 41, 42, 6, 10, 14, 18,
                                          22, 26, 30, 34, 45, 48, 0,  0,  0,  0,  0, 0,  0};
  return request >= 0 && request < 27 ? kPhases[request] : 0;
}

// ---------------------------------------------------------------- what both kinds share

WrdSceneControllerBase::~WrdSceneControllerBase() { delete notice; }

void WrdSceneControllerBase::SetParameterName(const char* word) {
  CopyName(parameter_name, sizeof(parameter_name), word);
}

int32_t WrdSceneControllerBase::_TakeRequest() {
  if (phase != kScenePhaseWaiting || request == 0) return 0;
  const int32_t taken = request;
  const int32_t next = vodeza_ ? WrdVodezaScenePhaseFor(taken) : WrdAdvScenePhaseFor(taken);
  request = 0;
  if (next != 0) phase = next;
  return taken;
}

void WrdSceneControllerBase::_Done() {
  if (WrdScriptState* state = manager_->GetWorkingState()) state->interpreter_hold = 0;
  phase = kScenePhaseWaiting;
}

void WrdSceneControllerBase::LeaveScene(int32_t mode) {
  WrdScriptState* state = manager_->GetWorkingState();
  if (mode != 0 || state == nullptr) return;
  if (SaibanManager* courtroom = SaibanManager::GetInstance()) courtroom->SetStage(0);
  ShowScene(manager_, 0);
  manager_->Scene().CloseMenus();
  if (GameResidentManager* residents = GameResidentManager::GetInstance())
    residents->RequestModeResident(GameResidentManager::kModeMinigame);
  LoadingScreen::Hide();
  state->SetFlag(kFlagSceneLeft, true);
  if (vodeza_) state->SetFlag(kFlagVodezaGameWon, false);
}

void WrdSceneControllerBase::ReturnToScene(int32_t mode) {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return;
  if (mode != 2) manager_->Story().ResetViews();
  if (SaibanManager* courtroom = SaibanManager::GetInstance()) courtroom->SetStage(0);
  ShowScene(manager_, 1);
  if (vodeza_ || mode != 2) {
    if (TansakuManager* tansaku = TansakuManager::GetInstance())
      tansaku->PlacePlayer(state->map_jump_entry, 0, 0, 0.0f, 0.0f, 0.0f, 0);
  }
  manager_->Scene().EnsureMenus();
  if (mode == 0) {
    if (FadeScreenManager* fade = FadeScreenManager::GetInstance())
      fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, 1.0f);
  }
  state->interpreter_hold = 0;
  manager_->Story().requested_mode_resident = vodeza_ ? GameResidentManager::kModeVodeza : GameResidentManager::kModeAdventure;
  state->SetFlag(kFlagSceneLeft, false);
}

bool WrdSceneControllerBase::_Notice(int32_t item_first, int32_t costume_first) {
  const bool item = phase >= item_first && phase < item_first + 3;
  if (!item && !(phase >= costume_first && phase < costume_first + 3)) return false;
  const int32_t first = item ? item_first : costume_first;
  switch (phase - first) {
    case 0:
      if (!item && SaveData::IsCostumeOwned(parameter_name) != 0) {
        _Done();
        return true;
      }
      // A request cut short (a map jump) may have left the last one behind.
      delete notice;
      notice = new (std::nothrow)
          ItemGetNotice(GameFlashManager::GetSlots(), AdvPictures::Game(), AdvUiSound::Game(), notice_story_);
      if (notice != nullptr) notice->Start(item ? 0 : 1, parameter_name, manager_->GetWorkingState()->mode_record[2]);
      phase = first + 1;
      return true;
    case 1:
      if (notice != nullptr) {
        notice->Update(AdvInput::Read());
        if (notice->IsDone() == 0) return true;
      }
      phase = first + 2;
      return true;
    default:
      if (item) SaveData::AddItem(parameter_name);
      else SaveData::SetCostumeOwned(parameter_name);
      delete notice;
      notice = nullptr;
      _Done();
      return true;
  }
}

bool WrdAnswerHandbookQuestion(WrdScriptManager* manager) {
  TechouMenu* handbook = manager->Scene().GetTechouMenu();
  if (handbook != nullptr && handbook->IsOpen()) {
    // (The story step steps an open handbook once it drives it; until then
    // the controller does, so the question always gets its answer.)
    handbook->Update();
    if (handbook->IsOpen()) return false;
  }
  const char* item = handbook != nullptr ? handbook->GetSelectedItem() : nullptr;
  if (item != nullptr) SaveData::RemoveItem(item);
  manager->JumpToChoiceLabel(item);
  return true;
}

bool WrdExplorationWaitEnded(WrdScriptManager* manager, bool camera_move) {
  TansakuManager* tansaku = TansakuManager::GetInstance();
  // The stage's appearance and the automatic walk run without the player and
  // end by themselves: the story waits for them as for exploration.
  const auto self_ending_run = [tansaku] {
    const int32_t mode = tansaku->GetMode();
    return tansaku->IsActive() != 0 &&
           (mode == TansakuManager::kModeAppearance || mode == TansakuManager::kModeAutoMove);
  };
  const bool ended = tansaku == nullptr || (camera_move ? tansaku->GetEvent() != -1
                                                        : tansaku->IsIdle() != 0 && !self_ending_run());
  if (!ended) return false;
  manager->GetWorkingState()->external_wait = 0;
  // The move's end is taken here, or the next exploration would end on it.
  if (camera_move && tansaku != nullptr) tansaku->ClearEvent();
  return true;
}

int32_t WrdShatterStep(int32_t phase) {
  Crash* crash = Crash::GetInstance();
  if (phase == 42) {
    if (crash != nullptr) crash->Clear();
    return 43;
  }
  if (crash != nullptr && crash->IsReady() == 0) return 43;
  if (crash != nullptr) crash->Start(0, 960.0f, 540.0f);
  return 0;
}

bool WrdTimeLimitPresent(const WrdScriptState& state) { return state.time_limit_words[0] != 0; }
bool WrdTimeLimitRunning(const WrdScriptState& state) { return state.time_limit_words[1] != 0; }
int32_t WrdTimeLeft(const WrdScriptState& state) { return state.time_limit_words[4]; }

bool WrdSceneTakesRequest(WrdScriptManager* manager, int32_t request) {
  const AdvSceneController* adv = manager->Scene().GetAdvSceneController();
  const VodezaSceneController* vodeza = manager->Scene().GetVodezaSceneController();
  if ((adv != nullptr && adv->request == request) || (vodeza != nullptr && vodeza->request == request)) return true;
  const WrdScriptState* state = manager->GetWorkingState();
  KtLog(KtLogLevel::kWarning, "scene: no scene controller takes request %d (scene kind %d); the story does not wait",
        request, state != nullptr ? state->GetWork(WrdScriptManager::kWorkMode) : 0);
  return false;
}

float WrdDoorAngle(float value, bool second_door) {
  float x = -value;
  if (second_door) {
    if (x < 0.0f) x += 1.0f;
    if (x >= 1.0f) x -= 1.0f;
  } else {
    if (x >= 1.0f) x -= 1.0f;
    if (x < 0.0f) x += 1.0f;
  }
  return x * 180.0f;
}

// ---------------------------------------------------------------- kind 1

AdvSceneController::AdvSceneController(WrdScriptManager* manager) : WrdSceneControllerBase(manager, false) {}

AdvSceneController::~AdvSceneController() {
  font.state = WrdSceneFont::kToRelease;
  font.Step(manager_->GetLanguageWord());
  delete chapter6_menu;
  if (WrdScriptState* state = manager_->GetWorkingState()) state->chapter6_menu_open = 0;
  delete safe_dial;
  delete title_screen;
}

void AdvSceneController::SetEscapeTexts(const char* const* names, const char16_t* const* texts,
                                        const char* const* voices) {
  escape_names = names;
  escape_texts = texts;
  escape_voices = voices;
}

// ---------------------------------------------------------------- kind 3

VodezaSceneController::VodezaSceneController(WrdScriptManager* manager) : WrdSceneControllerBase(manager, true) {}

void VodezaSceneController::Release() {
  delete notice;
  notice = nullptr;
  font.state = WrdSceneFont::kToRelease;
  font.Step(manager_->GetLanguageWord());
  phase = 0;
}
