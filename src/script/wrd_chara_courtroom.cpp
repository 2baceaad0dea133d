// The character slots around a trial minigame: the courtroom's characters
// leave with the courtroom and come back with it. A slot holds a model while
// its active model index is set; the model itself may be absent (no world),
// in which case only the marks change.
#include "script/wrd_script_manager.h"
#include "world/characters/chara_model_manager.h"

namespace {

constexpr int32_t kActive = 1;  // the slot's shown model index (0: the one loading)

CharaModel* ActiveModel(const WrdWorld& world, const WrdRuntimeState& rt, int32_t slot) {
  CharaModelManager* models = world.CharaModels();
  const int32_t index = rt.chara_model[slot][kActive];
  return models != nullptr && index != -1 ? models->GetCharaModel(index) : nullptr;
}

}  // namespace

void WrdScriptManager::SettleCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_fading_out[s] == 0) continue;
    if (CharaModel* model = ActiveModel(context_.world, *runtime_, s)) model->shown = 0;
    working_->chara_visible[s] = 0;
    runtime_->chara_fading_out[s] = 0;
  }
}

void WrdScriptManager::HideCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_model[s][kActive] == -1 || working_->chara_visible[s] == 0) continue;
    working_->chara_visible[s] = 0;
    if (CharaModel* model = ActiveModel(context_.world, *runtime_, s)) model->shown = 0;
  }
}

void WrdScriptManager::ShowCharaSlots() {
  if (working_ == nullptr || runtime_ == nullptr) return;
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) {
    if (runtime_->chara_model[s][kActive] != -1) working_->chara_visible[s] = 1;
  }
}
