#pragma once
// The quay's stage tree as the 3D world builds it, for the collision
// benchmarks: the sample's quay_floor model built from its description
// (content/models, Q7_CONTENT_MODEL_DIR) and loaded as the game loads it, the
// stage's ground plane tree, and the quay's collision pieces added to it as
// the stage files them (their records kept by a build of their own). Made
// once; a set-up that fails stops the program with its line.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_runner.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "world/stage/bg_model_collision.h"
#include "writers/model_description.h"

namespace q7bench {

struct QuayStage {
  SrdImages images;
  Kt2ResourceFile file;
  std::unique_ptr<Kt2Model> model;
  BgModelCollision ground, pieces;
};

inline QuayStage* TheQuayStage() {
  static QuayStage* quay = [] {
    auto* q = new QuayStage;
    std::ifstream in(std::string(Q7_CONTENT_MODEL_DIR) + "/quay_floor.desc");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !BuildModelFromDescription(text.str(), Q7_CONTENT_MODEL_DIR, nullptr, &q->images, &error)) {
      SetupFailed("the quay's model: " + error);
    }
    if (!Kt2ResourceFile::Load(&q->file, q->images.srd.data(), q->images.srd.size(),
                               q->images.srdi.empty() ? nullptr : q->images.srdi.data(), q->images.srdi.size(),
                               q->images.srdv.empty() ? nullptr : q->images.srdv.data(), q->images.srdv.size(),
                               Kt2ResourceFactory::GetInstance())) {
      SetupFailed("the quay's model does not load");
    }
    q->model = std::make_unique<Kt2Model>(Kt2ModelItemFactory::GetDefault(), 0);
    q->model->AddResourceFile(&q->file, nullptr, 0);
    q->model->Rebuild();
    if (!q->ground.BuildGround()) SetupFailed("the stage's ground plane");
    if (!q->pieces.BuildStage(*q->model)) SetupFailed("the quay's collision pieces");
    for (uint32_t i = 0; i < q->pieces.GetCount(); ++i) {
      if (!q->ground.GetTree().AddStripMesh(q->pieces.GetStripMesh(i), i + 1)) SetupFailed("a quay piece");
    }
    q->ground.GetTree().GetRoot()->RefitBounds();
    return q;
  }();
  return quay;
}

}  // namespace q7bench
