#include "trial/saiban_court_world.h"

#include "shell/degree_math.h"
#include "world/stage/bg_model.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"

bool SaibanGameCourtWorld::GetCharacter(int32_t chara, SaibanCharaView* out) const {
  CharaModelManager* models = CharaModelManager::GetInstance();
  const CharaModel* model = models != nullptr && chara >= 0 ? models->FindCharaModel(chara) : nullptr;
  if (model == nullptr) return _GetStageCharacter(chara, out);
  if (out == nullptr) return true;
  *out = SaibanCharaView{};
  for (int32_t i = 0; i < 3; ++i) {
    out->position[i] = model->position[i];
    // The models keep no placed position apart yet: home is where they stand.
    out->home[i] = model->position[i];
  }
  return true;
}

bool SaibanGameCourtWorld::_GetStageCharacter(int32_t chara, SaibanCharaView* out) const {
  // The courtroom's stage stands its characters at their stands itself (its
  // character points): the one standing there is the character's model.
  const BgModel* stage = BgModel::Peek();
  float position[3] = {};
  if (stage == nullptr || chara < 0 || !stage->FindStageCharacter(chara, position)) return false;
  if (out == nullptr) return true;
  *out = SaibanCharaView{};
  for (int32_t i = 0; i < 3; ++i) out->position[i] = out->home[i] = position[i];
  return true;
}

void SaibanGameCourtWorld::ApplyShot(int32_t slot, const SaibanCameraShot& shot) {
  CameraManager* cameras = CameraManager::GetInstance();
  GameCamera* camera = cameras != nullptr ? cameras->GetCamera(slot) : nullptr;
  if (camera == nullptr) return;
  // A ring shot of yaw 0 stands at (0, h, -len) and looks at the centre,
  // so the eye looks along (sin yaw, -tan pitch, cos yaw).
  KtCameraLookAt* look = camera->GetLookAt();
  look->SetEye(shot.position[0], shot.position[1], shot.position[2]);
  look->SetTarget(shot.position[0] + SinDeg(shot.yaw), shot.position[1] - TanDeg(shot.pitch),
                  shot.position[2] + CosDeg(shot.yaw));
  look->SetRoll(DegreesToRadians(shot.roll));
  camera->TweenFov(shot.fov, 0, 0);
}
