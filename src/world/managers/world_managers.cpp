#include "world/managers/world_managers.h"

#include <atomic>

#include "media/pad_input_manager.h"
#include "media/pad_motor_manager.h"
#include "media/pad_server.h"
#include "flash/game_screen_manager.h"
#include "postprocess/buller_screen.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_touch_filter_links.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"
#include "world/objects/area_point.h"
#include "world/characters/camera_task.h"
#include "world/characters/view_camera_handover.h"
#include "world/characters/chara_model_manager.h"
#include "world/stage/game_lens_flare_links.h"
#include "world/stage/lens_flare_manager.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

// Set on the window thread, read by the logic thread's frame.
std::atomic<bool> g_created{false};
// The logic frame's last view of the pause: its start stills the pads' motors.
bool g_motors_saw_pause = false;
// Written by the logic thread's callers, read by both threads.
std::atomic<int32_t> g_world_paused{0};

WorldTrialHook g_no_trial_hook;
WorldTrialHook* g_trial_hook = &g_no_trial_hook;

// What exploration's stage appearance works on in the game: the stage model,
// the character models and the pads, as they are at each call.
class GameAppearanceLinks final : public TansakuManager::AppearanceLinks {
 public:
  bool AreCharactersReady() override {
    const CharaModelManager* models = CharaModelManager::GetInstance();
    return models == nullptr || models->IsReady();
  }
  void ShowStage() override {
    if (BgModel* stage = BgModel::GetInstance()) stage->SetVisible(true);
  }
  int32_t SelectStageAnimation(int32_t kind) override {
    BgModel* stage = BgModel::GetInstance();
    return stage != nullptr ? stage->SelectAnimation(kind) : 0;
  }
  int32_t IsStageAnimationFinished() override {
    const BgModel* stage = BgModel::Peek();
    return stage != nullptr ? stage->IsAnimationFinished() : 1;
  }
  void SetStageAnimationSpeed(float speed) override {
    if (BgModel* stage = BgModel::GetInstance()) stage->SetAnimationSpeed(speed);
  }
  float GetStageAnimationLength() override {
    const BgModel* stage = BgModel::Peek();
    return stage != nullptr ? stage->GetAnimationEnd() : 0.0f;
  }
  bool IsCancelHeld() override {
    const PadInputManager* input = PadInputManager::GetInstance();
    return input != nullptr && input->IsCancelHeld() != 0;
  }
  void StartAllReactions(int32_t kind, float speed, float delay, float random_delay) override {
    if (CharaModelManager* models = CharaModelManager::GetInstance())
      models->StartAllReactions(kind, speed, delay, random_delay);
  }
  void StartAllFades(int32_t kind, float speed, float delay, float random_delay) override {
    if (CharaModelManager* models = CharaModelManager::GetInstance())
      models->StartAllFades(kind, speed, delay, random_delay);
  }
  void SetAllReactionSpeeds(float speed) override {
    if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetAllReactionSpeeds(speed);
  }
  bool AreReactionsDone() override {
    const CharaModelManager* models = CharaModelManager::GetInstance();
    return models == nullptr || models->AreReactionsDone();
  }
  // The stage model draws the stage's characters (moved with their models).
  bool GetCharacterPlace(int32_t chara, float (&position)[3], float* yaw, float* scale) override {
    BgModel* stage = BgModel::Peek();
    return stage != nullptr && stage->GetStageModel().GetCharacterPlace(chara, position, yaw, scale);
  }
};

}  // namespace

void SetWorldTrialHook(WorldTrialHook* hook) { g_trial_hook = hook != nullptr ? hook : &g_no_trial_hook; }

WorldTrialHook& GetWorldTrialHook() { return *g_trial_hook; }

void CreateInputAndCameraManagers() {
  PadInputManager::Create();
  CameraManager::Create();
}

void CreateWorldManagers() {
  if (g_created.load()) return;
  PadMotorManager::Create();
  // (The stored mouse speed and key bindings reached the input manager when
  // the start-up's singletons were made.)
  // (The camera manager holds its ten cameras from its creation, cameras 0-2
  // on their own views.)
  // (The game model manager is not made here yet: its default scene lights
  // would light the 3D stages beside their own, which changes their pictures.)
  BgModel::GetInstance();
  // (The stage settings are held by the stage model.)
  // Characters stand on the position points of the stage shown.
  if (CharaModelManager* models = CharaModelManager::Create()) models->SetPointLookup(&BgModel::LookupPositionPoint);
  ObjModelManager::GetInstance();
  AreaPointManager::GetInstance();
  if (LensFlareManager* flares = LensFlareManager::CreateInstance()) flares->SetLinks(&GetGameLensFlareLinks());
  // The touch filter starts off with every world, its switch posted to the
  // window thread and its fields handed to the stage model.
  static BgTouchFilterLinks touch_filter_links(RenderCommandQueue::Instance());
  touch_filter_links.SetServer(GameServer::GetInstance());
  TouchFilterTextures* touch = TouchFilterTextures::GetInstance();
  touch->SetLinks(touch_filter_links);
  touch->Reset();
  // Made here, on the window thread, which alone draws into it.
  touch->CreateTarget();
  FadeScreenManager::GetInstance();
  Crash::GetInstance();
  BullerScreen::GetInstance();
  MapChangeDataTable::GetInstance();
  // (The concentration view is not built yet.)
  static GameAppearanceLinks appearance_links;
  if (TansakuManager* explore = TansakuManager::GetInstance()) explore->SetAppearanceLinks(appearance_links);
  g_trial_hook->Create();
  ProgWorldManager::Create();
  // (The experience table is read from the resident data on first use; the
  // flash effects in 3D and the model effects are not built yet.)
  g_created.store(true);
}

bool AreWorldManagersCreated() { return g_created.load(); }

void DestroyWorldManagers() {
  g_created.store(false);
  TouchFilterTextures::GetInstance()->ReleaseTarget();
  ProgWorldManager::Destroy();
  g_trial_hook->Destroy();
  // The stage before exploration and the characters: it hands its settings
  // back to exploration, and its characters follow the character models.
  BgModel::Destroy();
  TansakuManager::Destroy();
  // (The fades, the screen break, the map change and the screen rush are the
  // process's own, put back by their users.)
  LensFlareManager::Destroy();
  AreaPointManager::Destroy();
  ObjModelManager::Destroy();
  CharaModelManager::Destroy();
  PadMotorManager::Destroy();
  // A game left in a pause (its backlog or menu open at its end) hands the
  // next game a running world.
  g_world_paused.store(0);
  g_motors_saw_pause = false;
}

void UpdateWorldManagers(int32_t boot_state) {
  if (boot_state != kWorldBootStateInitialised || !g_created.load()) return;
  FadeScreenManager::GetInstance()->Update();
  if (Crash* crash = Crash::Peek()) crash->Update();
  MapChangeDataTable::GetInstance()->Update();
  const bool paused = IsWorldPaused() != 0;
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) {
    if (paused && !g_motors_saw_pause) motors->StopAll();
    g_motors_saw_pause = paused;
    motors->Update();
  }
  if (PadInputManager* input = PadInputManager::GetInstance()) {
    input->UpdateMouse();
    input->UpdateWheel();
  }
  if (!paused) {
    // (The screen rush keeps what it was asked until its sprites draw.)
    if (BgModel* stage = BgModel::Peek()) stage->Update();
    TouchFilterTextures::GetInstance()->Update();
    if (CharaModelManager* models = CharaModelManager::GetInstance()) models->Update();
    if (ObjModelManager* objects = ObjModelManager::Peek()) objects->Update();
    if (LensFlareManager* flares = LensFlareManager::Peek()) flares->Update();
    if (TansakuManager* tansaku = TansakuManager::Peek()) tansaku->Update();
    g_trial_hook->Update();
    // The cameras late, once exploration, the characters and the courtroom
    // have aimed them.
    if (CameraManager* cameras = CameraManager::GetInstance()) {
      KtPadServer* pads = KtPadServer::GetInstance();
      cameras->Update(pads != nullptr ? pads->pad(0) : nullptr);
    }
    if (ProgWorldManager* world = ProgWorldManager::GetInstance()) world->Update();
  }
  // The cameras' render side takes what they draw with (also while paused:
  // a paused world still shows its views, and a still camera posts nothing).
  CameraManager* cameras = CameraManager::GetInstance();
  GameServer* server = GameServer::GetInstance();
  if (cameras != nullptr && server != nullptr) HandOverCameraRecords(*cameras, server->queue());
}

void PrepareWorldManagers(int32_t boot_state) {
  if (boot_state != kWorldBootStateInitialised || !g_created.load()) return;
  // (The screen rush, the touch filter, the screen break, the stage and the
  // characters do their window-thread work in their tasks and posted
  // commands; the concentration view is not built yet.)
  g_trial_hook->Prepare();
  // (The game server marks the input manager's window frames as they begin.)
}

// ---------------------------------------------------------------- the pause

int32_t IsWorldPaused() { return g_world_paused.load(); }

void SetWorldPaused(int32_t paused) {
  if (g_world_paused.load() == paused) return;
  g_world_paused.store(paused);
  if (GameScreenManager* screen = GameScreenManager::GetInstance()) {
    // The world's ten 2D layers (view 0-2's DISP, INIT and OPAQ, and the
    // INTEGRATE node) stand still with it; the topmost one goes on.
    for (int32_t layer = 0; layer < 10; ++layer) screen->SetLayerPaused(layer, paused);
  }
}
