// Sets an engine model up from arbitrary model blocks and plays its animation. Input: uint32 ".srdv"
// size (little-endian), then the container and its ".srdv" (the size is cut to
// what is there). A container the loader takes is added to a model, rebuilt,
// its world matrices updated, culled by a frustum and drawn (without jobs),
// its first animation played a few frames (model animation and light
// animation), then removed; every tree must hold its nodes depth-first with parents,
// siblings and skip links inside it, every drawn mesh must be one of the
// model's, and deleting the model and the file gives back every Kernel-heap
// block.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/frustum.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_animation_light.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class CheckingDrawer : public Kt2IModelMeshDrawer {
 public:
  explicit CheckingDrawer(const Kt2Model& model) : model_(model) {}
  void DrawMesh(KtEnv*, Kt2ModelMesh* mesh, const Kt2ModelSceneTree& tree, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices&, const Kt2ModelSceneTreeDrawRecord&) override {
    bool known = false;
    for (uint32_t i = 0; i < model_.GetMeshCount() && !known; ++i) known = model_.GetMesh(i) == mesh;
    Check(known && tree.GetNode(node.index) == &node);
    ++draws;
  }
  uint32_t draws = 0;

 private:
  const Kt2Model& model_;
};

void CheckTree(const Kt2ModelSceneTree& tree) {
  const uint32_t n = tree.GetNodeCount();
  for (uint32_t i = 0; i < n; ++i) {
    const Kt2ModelSceneTreeNode* node = tree.GetNode(i);
    Check(node->index == i);
    if (i == 0) Check(node->depth == 0);
    if (node->parent != nullptr) {
      Check(node->parent->index < i && node->parent->depth + 1 == node->depth);
    } else {
      Check(node->depth == 0);
    }
    if (node->next_sibling != nullptr) Check(node->next_sibling->index > i && node->next_sibling->parent == node->parent);
    if (node->skip != nullptr) Check(node->skip->index > i && node->skip->depth <= node->depth);
    if (node->first_child != nullptr) Check(node->first_child->index == i + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    KtLogSetLevel(KtLogLevel::kError);
    // Statics made on first use are not counted as leaks.
    Kt2ResourceFactory::GetInstance();
    Kt2ModelItemFactory::GetDefault();
    Kt2GetNullMeshDrawer();
    return true;
  }();
  (void)quiet;
  uint32_t srdv_size = 0;
  if (size >= 4) {
    std::memcpy(&srdv_size, data, 4);
    data += 4;
    size -= 4;
  }
  srdv_size = uint32_t(std::min<size_t>(srdv_size, size));
  std::vector<uint8_t> srd(data, data + size - srdv_size);
  std::vector<uint8_t> srdv(data + size - srdv_size, data + size);

  const int32_t kernel_blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    Kt2ResourceFile file;
    if (Kt2ResourceFile::Load(&file, srd.empty() ? nullptr : srd.data(), srd.size(), nullptr, 0,
                              srdv.empty() ? nullptr : srdv.data(), srdv.size(), Kt2ResourceFactory::GetInstance())) {
      Kt2Model model(nullptr, 0);
      model.SetOptions(model.GetOptions() & ~Kt2Model::kOptionDrawJobs);
      CheckingDrawer drawer(model);
      model.SetMeshDrawer(&drawer);
      Check(model.AddResourceFile(&file, nullptr, 0) == 1);
      model.Rebuild();
      for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) CheckTree(*model.GetSceneTree(i));
      model.DrawMaskSet1(nullptr, nullptr, 0);
      // Cull a view in front of the origin, then draw by its marks.
      KtMatrix view_projection;
      MatrixIdentity(&view_projection);
      KtFrustum frustum;
      FrustumFromViewProjection(&frustum, view_projection);
      model.SetCullViewCount(1);
      model.SetCullViewMatrices(0, nullptr, nullptr);
      model.SetCullViewFrustum(0, frustum);
      model.SetCulling(1);
      model.PostCullJobs();
      model.DrawMaskSet1(nullptr, nullptr, 0);
      model.WaitJobs();
      // Every tree tries to hang on the first node of every other tree.
      for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
        for (uint32_t k = 0; k < model.GetSceneTreeCount(); ++k) {
          const Kt2ModelSceneTreeNode* node = model.GetSceneTree(k)->GetNode(0);
          if (node != nullptr && node->source->name != nullptr) model.GetSceneTree(i)->SetAttachName(node->source->name);
        }
      }
      if (Kt2ModelAnimation* animation = model.CreateAnimation(2, 32, 8)) {
        animation->GetTrack(0)->time_step = 7.5f;
        for (int frame = 0; frame < 4; ++frame) {
          model.UpdateAnimation();
          model.StartAnimation();
          model.ApplyAnimation(0);
          model.UpdateWorldMatrices();
        }
        model.GetModelScene()->DrawLights(nullptr);
        model.DrawMaskSet1(nullptr, nullptr, 0);
        model.WaitJobs();
      }
      if (file.GetModelAnimationCount() > 0) {
        Kt2ModelAnimationLight light(file.GetModelAnimation(0));
        light.SetPlayMode(Kt2ModelAnimationLight::kLoop);
        for (int frame = 0; frame < 3; ++frame) {
          light.Update();
          light.Calc();
        }
        for (uint32_t i = 0; i < light.GetNodeCount(); ++i) Check(light.GetNodeMatrix(i) != nullptr);
      }
      Check(model.RemoveResourceFile(&file) == 1);
      model.Rebuild();
      // The drawer goes before the model, whose end tells its drawer to forget it.
      model.SetMeshDrawer(nullptr);
    }
  }
  Check(KtHeapUsedBlockCount(kKtHeapKernel) == kernel_blocks);
  return 0;
}
