// The story run: RunStory from the story start name to the next game mode,
// the start and stop of runs, the scene kinds (ApplyMode, EndScene,
// UpdateScene), the resident switches, the movie request and the views.
// The per-frame step is in wrd_story_step.cpp.
#include "script/wrd_story_run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "menus/casino_window.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_trial_links.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/game_server.h"
#include "shell/loading_screen.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"
#include "world/exploration/tansaku_manager.h"

namespace {

void (*g_frame_wait)() = nullptr;

constexpr int32_t kEndedSceneKind = 6;
constexpr const char* kTopLabel = "lab_Top";
constexpr const char* kPrologue = "chap0/prologue_top";
constexpr const char* kSecondLineTop = "vodeza/vodeza_top";
// The last chapter that has a following one.
constexpr int32_t kLastChapterWithNext = 5;

// Runs that must not touch the saved copy of the save image.
bool IsDetachedStartName(const char* name) {
  return std::strstr(name, "EventGallery") != nullptr || std::strstr(name, "casino") != nullptr ||
         std::strstr(name, "ShinmitsuEvent") != nullptr;
}

bool Stopping() { return GetModeDispatcherService().Stopping(); }

// Record 1's word that says the second story line is in progress.
bool SecondLineInProgress() {
  const uint8_t* record = SaveData::GetScriptState(1);
  if (record == nullptr) return false;
  int32_t word = 0;
  std::memcpy(&word, record + offsetof(WrdScriptState, second_line_in_progress), sizeof(word));
  return word != 0;
}

// The script that follows a chapter whose save point is "end": the next
// chapter's top, or the prologue after the last chapter.
void NextChapterStart(char* out, size_t size) {
  const char* label = SaveData::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  const int32_t chapter = row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
  if (chapter <= kLastChapterWithNext) {
    std::snprintf(out, size, "chap%d/chap%d_top", chapter + 1, chapter + 1);
  } else {
    std::snprintf(out, size, "%s", kPrologue);
  }
}

// The scene table: the adventure facade's kind (-1 none), the help id and the
// mode resident requested, by scene kind 1-5.
struct SceneKindInfo {
  int32_t adv_ui_kind;
  const char* help_id;
  int32_t mode_resident;
};
constexpr SceneKindInfo kSceneKinds[6] = {
    {-1, "", -1},
    {AdvUiManager::kKindAdventure, "HelpTansakuTalk", GameResidentManager::kModeAdventure},
    {-1, "", GameResidentManager::kModeClassTrial},
    {AdvUiManager::kKindVodeza, "HelpVodeza", GameResidentManager::kModeVodeza},
    {AdvUiManager::kKindProgramWorld, "HelpProgramWorld", GameResidentManager::kModeAdventure},
    {AdvUiManager::kKindSubManager, "", GameResidentManager::kModeAdventure},
};

}  // namespace

void WrdStoryRun::SetFrameWait(void (*wait)()) { g_frame_wait = wait; }

void WrdStoryRun::WaitFrame() {
  if (g_frame_wait != nullptr) {
    g_frame_wait();
  } else {
    WaitNextFrame();
  }
}

// ---------------------------------------------------------------- runs

void WrdStoryRun::RunStory() {
  ResetViews();
  manager_.Reset(0);
  manager_.Scene().CreateFlashUi();

  char name[kStoryStartNameSize];
  std::snprintf(name, sizeof(name), "%s", GetStoryStartName());
  manager_.SetStartName(name);
  int32_t state_number = kWrdStateMain;
  bool started = false;
  start_failed_ = false;
  start_loaded_ = false;
  if (name[0] == '\0') {
    // Nothing would ever end such a run: it ends at once.
    KtLog(KtLogLevel::kWarning, "story: no start name; there is nothing to run");
  } else if (std::strcmp(name, "Continue") == 0) {
    const char* save_point = SaveData::GetSavePointLabel();
    if (save_point != nullptr && std::strcmp(save_point, "end") == 0) {
      NextChapterStart(name, sizeof(name));
      SetStoryStartScript(name);
      manager_.SetStartName(name);
      started = StartRun(1, 0);
    } else {
      manager_.SetStartName(name);
      started = StartRun(2, 0);
    }
  } else if (std::strcmp(name, "ContinueVodeza") == 0) {
    state_number = kWrdStateSecondLine;
    if (SecondLineInProgress()) {
      std::snprintf(name, sizeof(name), "%s", kSecondLineTop);
      SetStoryStartScript(name);
      manager_.SetStartName(name);
      started = StartRun(1, 1);
      manager_.SetBacklogAllowed(1);
    } else {
      manager_.SetStartName(name);
      started = StartRun(2, 1);
    }
  } else if (std::strstr(name, kSecondLineTop) != nullptr) {
    state_number = kWrdStateSecondLine;
    manager_.SetStartName(name);
    started = StartRun(1, 1);
    manager_.SetBacklogAllowed(1);
    LoadingScreen::ShowIfIdle(0, 2);
  } else {
    manager_.SetStartName(name);
    started = StartRun(1, 0);
    LoadingScreen::ShowIfIdle(0, 2);
  }
  if (started) _Working()->state_number = state_number;
  // A name that was not a save to continue names a script that does not exist.
  if (!started && name[0] != '\0') start_failed_ = true;
  story_busy = 1;

  if (started) {
    KtLog(KtLogLevel::kInfo, "story: run of \"%s\" starts", manager_.GetStartName());
    bool cut_off = false;
    do {
      WaitFrame();
      if (Stopping()) {
        cut_off = true;
        break;
      }
      Step();
    } while (_Working() != nullptr && _Working()->scene_kind != kEndedSceneKind);
    if (cut_off) {
      LogCutOff();
    } else {
      KtLog(KtLogLevel::kInfo, "story: run of \"%s\" ended", manager_.GetStartName());
    }
  }
  if (_Working() != nullptr && _Working()->scene_kind != kEndedSceneKind) {
    // The program quits in the middle of the run.
    EndScene();
    manager_.Loader().UnloadScripts();
  }
  // (Sound effects and music stop here once the story plays them.)
  manager_.EndRun();

  const char* start = manager_.GetStartName();
  if (start[0] != '\0') {
    if (!IsDetachedStartName(start)) SaveData::RevertToSaved();
    if (std::strstr(start, "vodeza") != nullptr) {
      SetTitleMenuCursor(1, 5);
      SetGameMode(SecondLineInProgress() ? kGameModeVodeza : kGameModeTitle);
    } else if (return_to_logo != 0) {
      SetTitleMenuCursor(0, 1);
      SetGameMode(kGameModeLogo);
      return_to_logo = 0;
    } else {
      SetTitleMenuCursor(1, 1);
      SetGameMode(kGameModeTitle);
    }
  } else {
    SetGameMode(kGameModeTitle);
  }
  LoadingScreen::Hide();
}

void WrdStoryRun::LogCutOff() const {
  // A quit (the window closed, a frame limit) in the middle of a run reads
  // differently from the story's end: a run waiting on a press that never
  // came looked like a scene that ended by itself.
  const WrdScriptState* state = _Working();
  if (state == nullptr || state->depth >= kWrdDepthCount) {
    KtLog(KtLogLevel::kInfo, "story: run of \"%s\" cut off by the program's quit", manager_.GetStartName());
    return;
  }
  char reference[2 * kWrdNameSize];
  manager_.Loader().GetScriptReference(state->depth, reference, sizeof(reference));
  KtLog(KtLogLevel::kInfo, "story: run of \"%s\" cut off by the program's quit, in %s at code position %04X",
        manager_.GetStartName(), reference, state->pc[state->depth]);
}

bool WrdStoryRun::StartRun(int32_t start_kind, int32_t record) {
  if (!manager_.BeginRun(start_kind, record)) return false;
  if (manager_.GetInterpreter() != nullptr) manager_.GetInterpreter()->Reset();
  if (start_kind == 1) {
    EndScene();
    manager_.Loader().UnloadScripts();
    _Working()->resume_marker = 0;
    for (int32_t& group : _Working()->group_state) group = 0;
    // CallScript has logged why (one line names the reference and the fault).
    if (!manager_.Loader().CallScript(manager_.GetStartName(), kTopLabel, 0)) {
      manager_.EndRun();
      return false;
    }
    manager_.Loader().readers_rebuild = 1;
  } else if (start_kind == 2) {
    for (int32_t& group : _Working()->group_state) {
      if (group != 0) group = 1;
    }
    // The saved depths' scripts load again at their saved program counters
    // before the restore's first state runs.
    manager_.Loader().readers_rebuild = 1;
    manager_.Restore().restore_state = WrdSceneRestore::kRestoreBegin;
  }
  return true;
}

bool WrdStoryRun::StartTemporaryRun(const char* reference, const char* label) {
  manager_.BeginTemporaryRun();
  if (manager_.GetInterpreter() != nullptr) manager_.GetInterpreter()->Reset();
  ResetViews();
  EndScene();
  manager_.Loader().UnloadScripts();
  _Working()->resume_marker = 0;
  if (!manager_.Loader().CallScript(reference, label, 0)) {
    KtLog(KtLogLevel::kError, "story: the script \"%s\" cannot be called", reference != nullptr ? reference : "");
    manager_.EndRun();
    return false;
  }
  manager_.Loader().readers_rebuild = 1;
  story_busy = 1;
  return true;
}

void WrdStoryRun::StopRun() {
  if (_Working() == nullptr) return;
  EndScene();
  manager_.Loader().UnloadScripts();
  _Working()->resume_marker = 0;
  _Working()->scene_kind = kEndedSceneKind;
  manager_.EndRun();
}

// ---------------------------------------------------------------- scene kinds

void WrdStoryRun::ApplyMode() {
  if (_Working() == nullptr) return;
  const int32_t kind = _Working()->GetWork(WrdScriptManager::kWorkMode);
  if (kind == _Working()->scene_kind || kind < 1 || kind > 5) {
    manager_.Flash().DestroyEventFlashes();
    return;
  }
  EndScene();
  _Working()->scene_kind = static_cast<uint8_t>(kind);
  const SceneKindInfo& info = kSceneKinds[kind];
  // (The backlog and help viewers come with their own work.)
  if (info.adv_ui_kind >= 0) manager_.Scene().CreateAdvUi(info.adv_ui_kind);
  if (kind == 2) manager_.Scene().CreateTrialScene();
  if (kind == 1 || kind == 3) manager_.Scene().CreateSceneController(kind);
  if (kind == 4) manager_.Scene().CreateProgWorldController();
  if (kind <= 4) manager_.Scene().EnsureMenus();  // the scene's handbook (EndScene closes it for kinds 1-4)
  if (kind == 5) {
    plain_scene = 1;
    plain_scene_started = 1;
    plain_scene_counter = 0;
  }
  manager_.SetHelpName(info.help_id);
  if (kind <= 4) manager_.SetHandbookAllowed(1);
  requested_mode_resident = info.mode_resident;
  manager_.Flash().DestroyEventFlashes();
}

void WrdStoryRun::EndScene() {
  if (_Working() == nullptr) return;
  // EndScene runs inside commands and the manager's end, which cannot wait
  // for frames: models still loading are released as their loads end
  // (CharaModelManager::ReleaseAll), so the next stage's wait on the
  // release ends.
  if (CasinoWindow* casino = CasinoWindow::GetInstance()) {
    casino->Close();
    CasinoWindow::Destroy();
  }
  if (CameraManager* cameras = CameraManager::GetInstance()) {
    for (int32_t slot = 0; slot < 3; ++slot) {
      if (GameCamera* camera = cameras->GetCamera(slot)) camera->Reset();
    }
  }
  // The scene's characters, objects and stage go with it: the next scene's
  // stage load waits for the models' release.
  if (CharaModelManager* models = CharaModelManager::GetInstance()) models->ReleaseAll();
  if (ObjModelManager* objects = ObjModelManager::GetInstance()) objects->ReleaseAll();
  if (AreaPointManager* points = AreaPointManager::GetInstance()) points->DestroyAll();
  manager_.ResetCharaSlots();
  manager_.ResetObjects();
  manager_.ResetStageObjects();
  if (BgModel* stage = BgModel::GetInstance()) {
    stage->Unload();
    stage->CancelPreload();
  }
  // The scene's stage asked ahead is gone with it: no screen asks it again.
  manager_.SetPreloadedMap("");
  preload_cancelled = 0;
  manager_.Scene().DeleteSceneControllers();
  manager_.Scene().DeleteProgWorldController();
  switch (_Working()->scene_kind) {
    case 1:
    case 3:
    case 4:
      manager_.Scene().DeleteAdvUi();
      break;
    case 2:
      manager_.Scene().DeleteTrialScene();
      break;
    case 5:
      plain_scene = plain_scene_started = plain_scene_counter = 0;
      manager_.Scene().DeleteAdvUi();
      break;
    default:
      break;
  }
  if (_Working()->scene_kind >= 1 && _Working()->scene_kind <= 4) {
    manager_.Scene().CloseMenus();
    manager_.Scene().DeleteDebatePrep();
  }
  _Working()->scene_kind = 0;
}

void WrdStoryRun::UpdateScene() {
  if (_Working() == nullptr) return;
  switch (_Working()->scene_kind) {
    case 1:
    case 3:
    case 4:
      if (_Working()->scene_kind == 1 && manager_.Scene().GetAdvSceneController() != nullptr)
        manager_.Scene().GetAdvSceneController()->Update();
      if (_Working()->scene_kind == 3 && manager_.Scene().GetVodezaSceneController() != nullptr)
        manager_.Scene().GetVodezaSceneController()->Update();
      if (_Working()->scene_kind == 4) manager_.Scene().StepProgWorld();
      _UpdateAdventureScreens();
      break;
    case 2:
      if (manager_.Scene().GetTrialLinks() != nullptr) manager_.Scene().GetTrialLinks()->Update();
      if (manager_.Scene().GetTrialController() != nullptr) manager_.Scene().GetTrialController()->Frame();
      _UpdateTrialScreens();
      _UpdateTrialWork();
      break;
    case 5:
      if (plain_scene_started != 0) plain_scene_counter = 0;
      _UpdateAdventureScreens();
      break;
    default:
      break;
  }
  manager_.Movie().UpdateMovie();
  if (manager_.Scene().GetFlashUi() != nullptr) manager_.Scene().GetFlashUi()->Update();
}

// ---------------------------------------------------------------- residents

int32_t WrdStoryRun::UpdateResidentSwitch() {
  if (std::strstr(manager_.GetStartName(), "EventGallery") != nullptr) return 0;
  GameResidentManager* residents = GameResidentManager::GetInstance();
  if (residents == nullptr) {
    requested_mode_resident = requested_chapter_resident = -1;
    return 0;
  }
  // The mode set and the chapter set switch by the same steps, each on its own
  // members of the resident manager.
  struct Switch {
    bool mode;
    int32_t* state;
    int32_t* request;
    int32_t highest;
    const char* what;
    bool Ready(const GameResidentManager& r) const {
      return mode ? r.IsModeResidentReady() : r.IsChapterResidentReady();
    }
    void Request(GameResidentManager& r, int32_t id) const {
      mode ? r.RequestModeResident(id) : r.RequestChapterResident(id);
    }
    void Complete(GameResidentManager& r) const { mode ? r.UpdateModeResident() : r.UpdateChapterResident(); }
    int32_t Current(const GameResidentManager& r) const { return mode ? r.GetMode() : r.GetChapter(); }
    int32_t SwitchState(const GameResidentManager& r) const { return mode ? r.GetModeState() : r.GetChapterState(); }
    bool Failed(const GameResidentManager& r) const {
      return mode ? r.IsModeResidentFailed() : r.IsChapterResidentFailed();
    }
    const char* Package(const GameResidentManager& r) const {
      return mode ? r.GetRequestedModePackage() : r.GetRequestedChapterPackage();
    }
  };
  const Switch switches[2] = {
      {true, &mode_switch_state, &requested_mode_resident, GameResidentManager::kModeCount - 1, "mode"},
      {false, &chapter_switch_state, &requested_chapter_resident, GameResidentManager::kChapterEpilogue, "chapter"},
  };
  for (const Switch& s : switches) {
    if (*s.state != 0) {
      if (!s.Ready(*residents)) return 1;
      // A package that can never load settles the switch as ready all the
      // same; the story cannot go on without its data and ends naming it.
      char failed[160] = {};
      if (s.Failed(*residents)) {
        std::snprintf(failed, sizeof(failed), "the %s resident set %d cannot be loaded (package \"%.80s\")", s.what,
                      *s.request, s.Package(*residents));
      }
      s.Complete(*residents);
      *s.state = 0;
      *s.request = -1;
      if (failed[0] != '\0') {
        FailStory(manager_.Loader().GetCurrentPosition(), failed);
        return -1;
      }
      continue;
    }
    if (*s.request == -1) continue;
    if (*s.request > s.highest || *s.request < -1 || *s.request == s.Current(*residents)) {
      *s.request = -1;
      continue;
    }
    s.Request(*residents, *s.request);
    if (s.SwitchState(*residents) == GameResidentManager::kSwitchSettled) {
      // Refused: nothing would ever become ready.
      *s.request = -1;
      continue;
    }
    *s.state = 1;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- views

void WrdStoryRun::ResetViews() {
  // The view targets, the freeze and the views' postprocess are reset through
  // the same posted resets the dispatcher makes before a mode; the story's
  // scenes draw in view 0, which keeps a target.
  GetModeDispatcherService().ResetViews();
  if (GameServer* server = GameServer::GetInstance()) server->captures().CreateViewTarget(0);
  if (CameraManager* cameras = CameraManager::GetInstance()) cameras->SetAllCamerasEnabled(true);
}

void WrdStoryRun::ResetScreenLayout() {
  GetModeDispatcherService().ResetViews();
  if (GameServer* server = GameServer::GetInstance()) server->captures().CreateViewTarget(0);
  manager_.SetFlag(WrdScriptManager::kFlagPlayerControl, 0);
}

WrdScriptState* WrdStoryRun::_Working() const { return manager_.GetWorkingState(); }

WrdRuntimeState* WrdStoryRun::_Runtime() const { return manager_.GetRuntimeState(); }
