#include "model_components/model_collision.h"

#include "model/kt2_model.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model_volume_tree_data.h"

namespace Op {

ModelCollision::ModelCollision(const ModelVolumeTreeData& data, Kt2Model& model) : data_(data) {
  entries_.resize(data.GetEntryCount());
  Kt2ModelScene* scene = model.GetModelScene();
  for (uint32_t i = 0; i < data.GetEntryCount(); ++i) {
    const VolumeTreeEntry* entry = data.GetEntry(i);
    Kt2ModelSceneTreeNode* node = scene != nullptr && entry != nullptr ? scene->FindTreeNode(entry->name_hash) : nullptr;
    entries_[i].matrix = node != nullptr ? node->world : nullptr;
  }
}

}  // namespace Op
