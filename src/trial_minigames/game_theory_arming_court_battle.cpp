#include "trial_minigames/game_theory_arming_court_battle.h"

#include "media/game_sound_manager.h"
#include "tables/game_resident_manager.h"
#include "trial/saiban_court_world.h"
#include "world/characters/camera_manager.h"
#include "world/characters/view_camera_handover.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_extra_motion.h"
#include "world/characters/chara_model_manager.h"

void TheoryArmingChainFlashScreen::StartLoad() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  const int32_t stage = status != nullptr ? status->stage_index : 0;
  gauge_.Load();
  time_.Load();
  cutin_.Load(stage);
  sp_.Load(stage);
}

void TheoryArmingChainFlashScreen::ShowPlay() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  time_.Show();
  gauge_.Show(status != nullptr ? status->stage_index : 0);
  sp_.Show();
}

void TheoryArmingChainFlashScreen::Update() {
  if (TheoryArmingStatus* status = TheoryArmingStatus::Get()) {
    time_.Update(*status);
    gauge_.Update(*status);
    sp_.Update(*status);
    cutin_.Update();
  }
}

void TheoryArmingChainFlashScreen::FeverOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FeverOut(*status);
}

void TheoryArmingChainFlashScreen::FramesOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FrameOut(*status);
}

// The trial's own package (2) comes back through the trial controller's
// request at the battle's end, which goes by the story's own route.
void GameTheoryArmingCourt::RequestModeResident(int32_t mode) {
  if (mode == 2) return;
  if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->RequestModeResident(mode);
}

// Without a resident manager nothing is to wait for.
bool GameTheoryArmingCourt::IsModeResidentReady() {
  GameResidentManager* resident = GameResidentManager::GetInstance();
  return resident == nullptr || resident->IsModeResidentReady() || resident->IsModeResidentFailed();
}

void GameTheoryArmingCourt::UpdateModeResident() {
  if (GameResidentManager* resident = GameResidentManager::GetInstance()) resident->UpdateModeResident();
}

bool GameTheoryArmingCourt::IsVoicePlaying() {
  const GameSoundManager* sound = GameSoundManager::GetInstance();
  return sound != nullptr && sound->IsVoicePlaying();
}

void GameTheoryArmingCourt::SetStageObjectShown(int32_t object, bool shown) {
  BgModel* stage = BgModel::Peek();
  if (BgModelStageObject* o = stage != nullptr ? stage->GetStageObject(object) : nullptr) o->visible = shown ? 1 : 0;
}

void GameTheoryArmingCourt::PlayStageObject(int32_t object) {
  BgModel* stage = BgModel::Peek();
  BgModelStageObject* o = stage != nullptr ? stage->GetStageObject(object) : nullptr;
  if (o == nullptr) return;
  o->speed = 1.0f;
  o->PlayAnime(0, 1, 0.0f);
}

namespace {

CharaModel* OpponentModel(int32_t slot) {
  CharaModelManager* models = CharaModelManager::GetInstance();
  return models != nullptr ? models->GetCharaModel(slot) : nullptr;
}

}  // namespace

bool GameTheoryArmingCourt::Exists(int32_t slot) { return OpponentModel(slot) != nullptr; }

void GameTheoryArmingCourt::Place(int32_t slot, const float (&position)[3], const float (&angles)[3]) {
  CharaModel* model = OpponentModel(slot);
  if (model == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    model->position[i] = position[i];
    model->rotation[i] = angles[i];
  }
}

void GameTheoryArmingCourt::StartMotion(int32_t slot, int32_t motion) {
  CharaModel* model = OpponentModel(slot);
  if (CharaModelExtraMotion* extra = model != nullptr ? model->GetExtraMotion() : nullptr) extra->Start(motion, -1.0f);
}

void GameTheoryArmingCourt::SetSpeed(int32_t slot, float speed) {
  CharaModel* model = OpponentModel(slot);
  if (CharaModelExtraMotion* extra = model != nullptr ? model->GetExtraMotion() : nullptr) {
    extra->Start(extra->GetMotion(), speed);
  }
}

GameTheoryArmingCourt::~GameTheoryArmingCourt() {
  if (camera_held_) TakeGameCameraFromView(0);
  // The chains' draw task may run once more: it finds no joints from now on.
  GameTheoryArmingChainWorld::Get().Forget();
}

bool GameTheoryArmingCourt::GetJointPosition(int32_t slot, const char* joint, float (&out)[3]) {
  const CharaModel* model = OpponentModel(slot);
  BgModel* stage = BgModel::Peek();
  if (model == nullptr || stage == nullptr) return false;
  return stage->GetStageModel().GetCharacterJointPosition(model->GetCharaId(), joint, out);
}

void GameTheoryArmingCourt::SetCamera(const TheoryArmingCamera& camera) {
  // The window frame puts the views back to the default camera each frame:
  // camera 0 drives view 0 for as long as the battle runs, not one frame.
  if (!camera_held_) HandGameCameraToView(0);
  camera_held_ = true;
  SaibanCameraShot shot;
  for (int i = 0; i < 3; ++i) shot.position[i] = camera.position[i];
  shot.yaw = camera.yaw;
  shot.pitch = camera.pitch;
  shot.roll = camera.roll;
  shot.fov = camera.fov;
  // The courtroom's shots set the game camera the same way; no stands are read.
  static const SaibanStandBaseSource kNoStands;
  SaibanGameCourtWorld(kNoStands).ApplyShot(0, shot);
}

void GameTheoryArmingCourt::GetCameraPosition(float (&out)[3]) {
  CameraManager* cameras = CameraManager::GetInstance();
  GameCamera* camera = cameras != nullptr ? cameras->GetCamera(0) : nullptr;
  const KtVector eye = camera != nullptr ? camera->GetLookAt()->GetEye() : KtVector{};
  out[0] = eye.x;
  out[1] = eye.y;
  out[2] = eye.z;
}
