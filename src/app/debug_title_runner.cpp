#include "app/debug_title_runner.h"

#include <cstring>

#include "app/debug_main_menu_runner.h"
#include "app/game.h"
#include "app/game_debug_mode_resident.h"
#include "app/mode_run_loop.h"

#include "debug_menus/debug_menu_input.h"
#include "debug_menus/debug_menu_panel_task.h"
#include "debug_menus/debug_title_menu.h"
#include "debug_menus/sound_effect_checker.h"
#include "debug_menus/voice_checker.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/task.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"
#include "trial_minigames/anagram_game.h"
#include "trial_minigames/game_anagram_host.h"
#include "trial_minigames/game_theory_arming_host.h"
#include "trial_minigames/minigame_skip.h"
#include "trial_minigames/theory_arming_game.h"

namespace {

constexpr int32_t kPanelCount = static_cast<int32_t>(DebugTitlePanel::kCount);
constexpr const char* kPanelNames[kPanelCount] = {
    "DbgTitleTask", "DbgTitleMenuTask", "DbgTitleMinigameTask", "DbgTitleProductTask", "DbgTitleRironTask",
    "DbgTitleSelectTask",
};

// The mode resident set the debug title asks for.
constexpr int32_t kDebugModeResident = 1;

KtTask* (*g_task_root)() = nullptr;
// Window thread only: written by the posted creation, read by the posted updates.
DebugMenuPanelTask* g_panels[kPanelCount] = {};

void CreatePanelTasks(void*) {
  KtTask* root = g_task_root != nullptr ? g_task_root() : nullptr;
  if (root == nullptr) return;
  for (int32_t i = 0; i < kPanelCount; ++i) {
    g_panels[i] = new DebugMenuPanelTask(root, kPanelNames[i]);
    DebugPanelUpdate hidden;
    hidden.panel = static_cast<DebugTitlePanel>(i);
    g_panels[i]->Apply(hidden);
  }
}

void ApplyPanelUpdate(void* payload) {
  const auto* update = static_cast<const DebugPanelUpdate*>(payload);
  const int32_t i = static_cast<int32_t>(update->panel);
  if (i >= 0 && i < kPanelCount && g_panels[i] != nullptr) g_panels[i]->Apply(*update);
}

void KillPanelTasks(void*) {
  for (DebugMenuPanelTask*& panel : g_panels) {
    if (panel != nullptr) panel->Kill();
    panel = nullptr;
  }
}

// Whether the debug menus' music was started by them and not stopped since.
bool g_menu_bgm_playing = false;

class GameDebugTitleServices : public GameDebugModeResident<DebugTitleServices> {
 public:
  int32_t DebugMenuLevel() override {
    GameServer* server = GameServer::GetInstance();
    return server != nullptr ? server->debugMenuLevel : 0;
  }
  void ResetDebugModeScreen() override {
    GetModeDispatcherService().ResetViews();
    if (CameraManager* cameras = CameraManager::GetInstance()) cameras->SetAllCamerasEnabled(true);
  }
  void ResetFrameDrawList() override { ::ResetFrameDrawList(); }

  int32_t LoadTitleFlash() override {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    return flash != nullptr ? flash->Load(kDebugTitleFlash, kDebugTitleFlashGroup, -1) : -1;
  }
  bool IsFlashLoaded(int32_t slot) override {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    return flash != nullptr && flash->IsLoaded(slot);
  }
  bool IsFlashFailed(int32_t slot) override {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    return flash == nullptr || flash->IsFailed(slot);
  }
  bool IsFlashPlayEnd(int32_t slot) override {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    return flash == nullptr || flash->IsPlayEnd(slot);
  }
  void PlayFlashLabel(int32_t slot, const char* label) override {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (flash == nullptr || slot < 0) return;
    if (std::strcmp(label, "fl_in") == 0) {
      flash->SetLayer(slot, -1);
      flash->SetPriority(slot, 0);
    }
    flash->GotoLabelName(slot, label, 1);
  }
  void ReleaseFlash(int32_t slot) override {
    if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && slot >= 0) flash->Release(slot);
  }

  void RequestModeResident() override { RequestResidentSet(kDebugModeResident); }

  void StartTitleBgm() override { StartDebugMenuBgm(); }
  void StopBgm(int32_t fade) override { StopDebugMenuBgm(fade); }

  void CreatePanels() override { RenderCommandQueue::Instance().Post(&CreatePanelTasks, nullptr, 0); }
  void PostPanel(const DebugPanelUpdate& update) override {
    RenderCommandQueue::Instance().Post(&ApplyPanelUpdate, &update, sizeof(update));
  }
  void KillPanels() override { RenderCommandQueue::Instance().Post(&KillPanelTasks, nullptr, 0); }

  void InitNewGame() override { SaveData::InitNewGame(); }
  void SetTestPlay() override { SaveData::SetTestPlay(1); }
  void UnlockAll() override { SaveData::UnlockAll(); }
  void Report(const char* event) override {
    if (platform::InputDevice* device = KtMediaGetInputDevice()) device->Report(event);
  }
  void OpenLoadScreen() override { SaveData::OpenLoadScreen(); }
  int32_t PollLoadScreen() override { return SaveData::PollLoadScreen(); }
  bool WasLoaded() override { return SaveData::WasLoaded() != 0; }

  // The minigames and the casino come with their subsystems; until then a
  // launch returns at once to the menu it came from.
  void RunMinigame(const DebugMinigameLaunch& launch) override {
    if (launch.minigame == kDebugMinigameAnagram) {
      GameAnagramHost host(g_task_root != nullptr ? g_task_root() : nullptr);
      SetAnagramMascotItem(1);
      SetAnagramStage(launch.stage);
      RunAnagram(host);
      host.RestoreScreen();
      return;
    }
    if (launch.minigame == kDebugMinigameTheoryArming) {
      GameTheoryArmingHost host;
      SetTheoryArmingStage(launch.stage);
      host.PrepareScreen();
      RunTheoryArming(host);
      host.RestoreScreen();
      return;
    }
    KtLog(KtLogLevel::kWarning, "debug title: minigame %d (stage %s) is not in this build", launch.minigame,
          launch.stage != nullptr ? launch.stage : "-");
  }

  int32_t IsMinigameSkipOn() override { return IsMinigameSkipSet(); }
  void SetMinigameSkipOn(int32_t on) override {
    SetMinigameSkip(on);
    KtLog(KtLogLevel::kInfo, "debug title: minigame skip %s", on != 0 ? "on" : "off");
  }
};

void RunDebugTitleMode() {
  GameDebugTitleServices services;
  DebugTitleMenu menu(services);
  CheckerPad repeat;
  if (!WaitForStartUpEnd()) return;
  menu.Start();
  RunMode(kGameModeDebugTitle,
          [&] { return menu.Step(ReadDebugMenuInput(PadInputManager::GetInstance(), &repeat)); });
  // Quitting: the panels go with the mode.
  if (menu.state() != DebugTitleMenu::State::kDone) services.KillPanels();
}

}  // namespace

void StartDebugMenuBgm() {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (sound == nullptr || (g_menu_bgm_playing && sound->GetPlayingBgmChannel() >= 0)) return;
  sound->PlayBgm(kDebugTitleBgm, 1.0f, 0, 0);
  g_menu_bgm_playing = true;
}

void StopDebugMenuBgm(int32_t fade) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopBgm(fade);
  g_menu_bgm_playing = false;
}

void InstallDebugTitleRunner(KtTask* (*task_root)()) { g_task_root = task_root; }

bool RunDebugMenuMode(int32_t mode) {
  if (g_task_root == nullptr) return false;
  switch (mode) {
    case kGameModeDebugTitle:
      RunDebugTitleMode();
      return true;
    case kGameModeDebugMain:
      RunDebugMainMenuMode(g_task_root);
      return true;
    // The sound checkers the debug menus open; each returns to the debug main menu.
    case kGameModeSeChecker:
      RunSeCheckerMode(g_task_root());
      return true;
    case kGameModeVoiceChecker:
      RunVoiceCheckerMode(g_task_root());
      return true;
    default:
      return false;
  }
}
