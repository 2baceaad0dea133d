#include "app/debug_title_runner.h"

#include <cstring>

#include "app/game.h"

#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/task.h"
#include "media/game_sound_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/debug_menu_panel_task.h"
#include "shell/debug_title_menu.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "shell/save_data.h"
#include "shell/sound_effect_checker.h"
#include "shell/voice_checker.h"
#include "tables/game_resident_manager.h"
#include "world/camera_manager.h"

namespace {

constexpr int32_t kPanelCount = static_cast<int32_t>(DebugTitlePanel::kCount);
constexpr const char* kPanelNames[kPanelCount] = {
    "DbgTitleTask", "DbgTitleMenuTask", "DbgTitleMinigameTask", "DbgTitleProductTask", "DbgTitleRironTask",
    "DbgTitleSelectTask",
};

// Keyboard actions (rows of the key bindings) and pad bits the menus read.
constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionCircle = 11;
constexpr int32_t kActionCancel = 28;
constexpr int32_t kActionDecide = 34;
constexpr uint32_t kPadUp = 0x1001;  // D-pad and left stick
constexpr uint32_t kPadDown = 0x2002;
constexpr int32_t kKeyRepeatDelay = 30;
constexpr int32_t kKeyRepeatInterval = 4;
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

bool KeyRepeats(bool held, int32_t* frames) {
  if (!held) {
    *frames = 0;
    return false;
  }
  const int32_t n = ++*frames;
  return n == 1 || (n > kKeyRepeatDelay && (n - kKeyRepeatDelay) % kKeyRepeatInterval == 0);
}

class GameDebugTitleServices : public DebugTitleServices {
 public:
  int32_t DebugMenuLevel() override {
    GameServer* server = GameServer::GetInstance();
    return server != nullptr ? server->debugMenuLevel : 0;
  }
  void ResetDebugModeScreen() override {
    if (auto reset = GetModeDispatcherHooks().reset_views) reset();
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

  void RequestModeResident() override {
    if (GameResidentManager* resident = GameResidentManager::GetInstance())
      resident->RequestModeResident(kDebugModeResident);
  }
  bool IsModeResidentReady() override {
    GameResidentManager* resident = GameResidentManager::GetInstance();
    return resident == nullptr || resident->IsModeResidentReady();
  }
  bool IsModeResidentFailed() override {
    GameResidentManager* resident = GameResidentManager::GetInstance();
    return resident != nullptr && resident->IsModeResidentFailed();
  }
  void UpdateModeResident() override {
    if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->UpdateModeResident();
  }

  void StartTitleBgm() override {
    GameSoundManager* sound = GameSoundManager::GetInstance();
    if (sound == nullptr || (bgm_playing_ && sound->GetPlayingBgmChannel() >= 0)) return;
    sound->PlayBgm(kDebugTitleBgm, 1.0f, 0, 0);
    bgm_playing_ = true;
  }
  void StopBgm(int32_t fade) override {
    if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopBgm(fade);
    bgm_playing_ = false;
  }

  void CreatePanels() override { RenderCommandQueue::Instance().Post(&CreatePanelTasks, nullptr, 0); }
  void PostPanel(const DebugPanelUpdate& update) override {
    RenderCommandQueue::Instance().Post(&ApplyPanelUpdate, &update, sizeof(update));
  }
  void KillPanels() override { RenderCommandQueue::Instance().Post(&KillPanelTasks, nullptr, 0); }

  void InitNewGame() override { SaveData::InitNewGame(); }
  void SetTestPlay() override { SaveData::SetTestPlay(1); }
  void UnlockAll() override { SaveData::UnlockAll(); }
  void OpenLoadScreen() override { SaveData::OpenLoadScreen(); }
  int32_t PollLoadScreen() override { return SaveData::PollLoadScreen(); }
  bool WasLoaded() override { return SaveData::WasLoaded() != 0; }

  // The minigames and the casino come with their subsystems; until then a
  // launch returns at once to the menu it came from.
  void RunMinigame(const DebugMinigameLaunch& launch) override {
    KtLog(KtLogLevel::kWarning, "debug title: minigame %d (stage %s) is not in this build", launch.minigame,
          launch.stage != nullptr ? launch.stage : "-");
  }

 private:
  bool bgm_playing_ = false;
};

void RunDebugTitleMode() {
  GameDebugTitleServices services;
  DebugTitleMenu menu(services);
  int32_t held_frames[2] = {};
  const ModeDispatcherHooks& hooks = GetModeDispatcherHooks();
  auto stopping = [&hooks] { return hooks.stopping != nullptr && hooks.stopping(); };
  // Started with "--mode 15" the mode comes before the start-up has ended;
  // the managers it uses exist from boot state 3 on.
  while (GetBootState() < 3) {
    WaitNextFrame();
    if (stopping()) return;
  }
  menu.Start();
  for (;;) {
    WaitNextFrame();
    if (stopping()) {
      services.KillPanels();
      return;
    }
    if (menu.Step(ReadDebugMenuInput(PadInputManager::GetInstance(), held_frames))) return;
  }
}

}  // namespace

DebugMenuInput ReadDebugMenuInput(const PadInputManager* input, int32_t held_frames[2]) {
  DebugMenuInput result;
  if (input == nullptr) return result;
  if (const KtPad* pad = input->pad()) {
    result.decide = pad->IsDecideTrigger();
    result.cancel = pad->IsCancelTrigger();
    result.up_trigger = (pad->trigger() & kPadUp) != 0;
    result.down_trigger = (pad->trigger() & kPadDown) != 0;
    result.up_repeat = (pad->repeat() & kPadUp) != 0;
    result.down_repeat = (pad->repeat() & kPadDown) != 0;
  }
  result.any_key = input->IsAnyKeyTrigger() != 0;
  result.decide = result.decide || input->IsKeyActionTrigger(kActionDecide) != 0;
  result.cancel = result.cancel || input->IsKeyActionTrigger(kActionCancel) != 0 ||
                  input->IsKeyActionTrigger(kActionCircle) != 0;
  result.up_trigger = result.up_trigger || input->IsKeyActionTrigger(kActionUp) != 0;
  result.down_trigger = result.down_trigger || input->IsKeyActionTrigger(kActionDown) != 0;
  // The keyboard repeats only on fresh window frames, as its triggers.
  if (input->window_frame_flag() != 0) {
    result.up_repeat = KeyRepeats(input->IsKeyActionHeld(kActionUp) != 0, &held_frames[0]) || result.up_repeat;
    result.down_repeat = KeyRepeats(input->IsKeyActionHeld(kActionDown) != 0, &held_frames[1]) || result.down_repeat;
  }
  return result;
}

void InstallDebugTitleRunner(KtTask* (*task_root)()) {
  g_task_root = task_root;
  ModeDispatcherHooks hooks = GetModeDispatcherHooks();
  hooks.runners[kGameModeDebugTitle] = &RunDebugTitleMode;
  // The sound checkers the debug menus open; each returns to the debug main menu.
  hooks.runners[kGameModeSeChecker] = [] { RunSeCheckerMode(g_task_root()); };
  hooks.runners[kGameModeVoiceChecker] = [] { RunVoiceCheckerMode(g_task_root()); };
  SetModeDispatcherHooks(hooks);
}
