#pragma once
// A model's picture as the model render tests take it: the model's file
// built from its description and loaded as the game loads it, a view of a
// size from an eye point to a target point, drawn offscreen by
// Kt2ModelRenderOffscreen through the caller's draw or through one of the game
// model's passes, its size checked (a fatal test failure otherwise).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/kt2_model_offscreen_render.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/model_description.h"

namespace q7test {

// `description` built (its pictures through `read_picture`) into `images` and
// loaded into `file`, which reads the images in place.
inline void LoadModelDescription(const std::string& description, const ModelPictureReader& read_picture,
                                 SrdImages* images, Kt2ResourceFile* file) {
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(description, "", read_picture, images, &error)) << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(file, images->srd.data(), images->srd.size(), images->srdi.data(),
                                    images->srdi.size(), images->srdv.data(), images->srdv.size(),
                                    Kt2ResourceFactory::GetInstance()));
}

inline Kt2ModelRenderView ModelView(int32_t width, int32_t height, const float (&eye)[3], const float (&target)[3]) {
  Kt2ModelRenderView view;
  view.width = width;
  view.height = height;
  view.has_eye = view.has_target = true;
  for (int k = 0; k < 3; ++k) view.eye[k] = eye[k], view.target[k] = target[k];
  return view;
}

// Through the view's own draw (the default draw when it has none).
inline void RenderModelView(KtGraphicServer* server, Kt2Model& model, const Kt2ModelRenderView& view,
                            std::vector<uint8_t>* rgba) {
  std::string error;
  ASSERT_TRUE(Kt2ModelRenderOffscreen(server, model, view, rgba, &error)) << error;
  ASSERT_EQ(rgba->size(), size_t(view.width) * size_t(view.height) * 4);
}

// Through the game model's `pass`, prepared here.
inline void RenderModelPass(KtGraphicServer* server, Op::Model& model, Op::ModelPass pass, Kt2ModelRenderView view,
                            std::vector<uint8_t>* rgba) {
  Op::ModelPassRender draw(model, pass);
  draw.Prepare();
  view.draw = &draw;
  RenderModelView(server, model, view, rgba);
}

}  // namespace q7test
