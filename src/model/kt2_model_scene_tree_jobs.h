#pragma once
// The payloads of a scene tree's cull and draw jobs (private to the tree).
#include <cstdint>

#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"

struct Kt2ModelSceneTree::CullJob {
  Kt2ModelSceneTree* tree;
  uint32_t row;
  Kt2ModelCullView view;
};

// Lives in the posting thread's frame memory (or the heap without one) and
// carries copies of the extra matrix and the user data.
struct Kt2ModelSceneTree::DrawJob {
  const Kt2ModelSceneTree* tree;
  Kt2ModelSceneTreeDrawRecord record;
  KtMatrix extra;
  bool heap;
};
