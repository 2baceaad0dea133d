#include "model_components/game_model_object.h"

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
