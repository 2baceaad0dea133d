#include "world/managers/world_managers.h"

#include <atomic>

#include "media/pad_input_manager.h"
#include "media/pad_motor_manager.h"
#include "media/pad_server.h"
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
std::atomic<bool> g_world_paused{false};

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

void CreateWorldManagers() {
  PadMotorManager::Create();
  // The touch filter starts off with every world, its switch posted to the
  // window thread and its fields handed to the stage model.
  static BgTouchFilterLinks touch_filter_links(RenderCommandQueue::Instance());
  touch_filter_links.SetServer(GameServer::GetInstance());
  TouchFilterTextures::GetInstance()->SetLinks(touch_filter_links);
  TouchFilterTextures::GetInstance()->Reset();
  if (LensFlareManager* flares = LensFlareManager::CreateInstance()) flares->SetLinks(&GetGameLensFlareLinks());
  // Made here, on the window thread, which alone draws into it.
  TouchFilterTextures::GetInstance()->CreateTarget();
  CreateCharaWorld();
  static GameAppearanceLinks appearance_links;
  if (TansakuManager* explore = TansakuManager::GetInstance()) explore->SetAppearanceLinks(appearance_links);
  // Characters stand on the position points of the stage shown.
  if (CharaModelManager* models = CharaModelManager::GetInstance()) models->SetPointLookup(&BgModel::LookupPositionPoint);
  g_created.store(true);
}

bool AreWorldManagersCreated() { return g_created.load(); }

void DestroyWorldManagers() {
  g_created.store(false);
  TouchFilterTextures::GetInstance()->ReleaseTarget();
  // The stage first: its characters follow the character models, and it
  // hands its settings back to exploration.
  BgModel::Destroy();
  TansakuManager::Destroy();
  ObjModelManager::Destroy();
  AreaPointManager::Destroy();
  LensFlareManager::Destroy();
  ProgWorldManager::Destroy();
  CharaModelManager::Destroy();
  PadMotorManager::Destroy();
  // A game left in a pause (its backlog or menu open at its end) hands the
  // next game a running world.
  g_world_paused.store(false);
  g_motors_saw_pause = false;
}

void UpdateWorldManagers(int32_t boot_state) {
  if (boot_state < kWorldBootStateInitialised || !g_created.load()) return;
  // The managers' frame steps come here as the managers arrive.
  if (PadMotorManager* motors = PadMotorManager::GetInstance()) {
    const bool paused = IsWorldPaused();
    if (paused && !g_motors_saw_pause) motors->StopAll();
    g_motors_saw_pause = paused;
    motors->Update();
  }
  if (PadInputManager* input = PadInputManager::GetInstance()) {
    input->UpdateMouse();
    input->UpdateWheel();
  }
  if (!IsWorldPaused()) {
    UpdateCharaWorld();
    if (BgModel* stage = BgModel::GetInstance()) stage->Update();
    TouchFilterTextures::GetInstance()->Update();
    if (ObjModelManager* objects = ObjModelManager::GetInstance()) objects->Update();
    if (TansakuManager* tansaku = TansakuManager::Peek()) tansaku->Update();
    if (LensFlareManager* flares = LensFlareManager::Peek()) flares->Update();
    // The cameras late, once exploration and the characters have aimed them.
    if (CameraManager* cameras = CameraManager::GetInstance()) {
      KtPadServer* pads = KtPadServer::GetInstance();
      cameras->Update(pads != nullptr ? pads->pad(0) : nullptr);
    }
  }
  // The cameras' render side takes what they draw with (also while paused:
  // a paused world still shows its views).
  CameraManager* cameras = CameraManager::GetInstance();
  GameServer* server = GameServer::GetInstance();
  if (cameras != nullptr && server != nullptr) {
    HandOverCameraRecords(*cameras, server->queue());
    HandOverGameCameraViews(*cameras, server->queue());
  }
}

// ---------------------------------------------------------------- the pause

bool IsWorldPaused() { return g_world_paused.load(); }

void SetWorldPaused(bool on) {
  // The flash player's ten world channels follow the flag once the world's
  // flash hookup comes (their pause is a window-thread call).
  g_world_paused.store(on);
}
