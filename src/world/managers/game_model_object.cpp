#include "world/managers/game_model_object.h"

#include "world/managers/game_model_resource.h"
#include "model_components/model_updater.h"

GameModelObject::GameModelObject(KtTask* parent, const GameModelResource* resource, const void* shared_settings,
                                 void* /*reserved*/, int32_t draw_order, int32_t draw_layer)
    : KtTask(parent, "GameModelObject"),
      resource_(resource),
      shared_settings_(shared_settings),
      draw_order_(draw_order),
      draw_layer_(draw_layer) {
  // Its motions fade in over each other from two weightless layers (a fresh
  // animation gives its first track the whole weight).
  animation_.GetLayer(0)->weight = 0.0f;
}

uint32_t GameModelObject::SetUpModel() {
  if (model_set_up_ || resource_ == nullptr || !resource_->IsComplete()) return 0;
  Op::ModelResourceSetupPack pack;
  pack.SetEntry(Op::ModelResourceSetupPack::kModel, resource_->GetFile(GameModelResource::kModelSlot));
  pack.SetEntry(Op::ModelResourceSetupPack::kShader, resource_->GetFile(GameModelResource::kShaderSlot));
  model_set_up_ = true;
  return Op::ModelResourceSetuper().SetUp(&model_, pack);
}
