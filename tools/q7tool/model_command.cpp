// q7tool model build / dump: an engine model's resource container written from
// its readable description, and read back through the model set-up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_animation_light.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model_components/model_items.h"
#include "model_components/model_scene_tree.h"
#include "platform/png.h"
#include "resource/model_data.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "tool_common.h"
#include "writers/model_description.h"

// model_effect_dump.cpp
std::string DumpAbilityEffectFile(const Kt2ResourceFile& file);

namespace {

const char* const kKindNames[kKt2ModelKindCount] = {
    "texture", "texture-info", "vertex-buffer", "vertex-shader", "pixel-shader", "material",    "mesh",
    "scene-tree", "skeleton", "collision-mesh", "light",       "cloth",         "volume-tree"};

const char* AttachmentKind(uint32_t kind) {
  switch (kind) {
    case Kt2ModelSceneTreeAttachment::kMesh: return "mesh";
    case Kt2ModelSceneTreeAttachment::kCollisionMesh: return "collision";
    case Kt2ModelSceneTreeAttachment::kLight: return "light";
    default: return "none";
  }
}

const char* ItemName(const Kt2ModelItem* item) {
  const Kt2ResourceItem* resource = item != nullptr ? item->GetResource() : nullptr;
  return resource != nullptr && resource->GetName() != nullptr ? resource->GetName() : "(no block)";
}

int Build(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("model", "build");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  const std::string text(bytes.begin(), bytes.end());
  const std::string base = std::filesystem::path(argv[1]).parent_path().string();
  const ModelPictureReader reader = [](const std::string& path, uint32_t* width, uint32_t* height,
                                       std::vector<uint8_t>* rgba, std::string* reason) {
    return platform::ReadPng(path, width, height, rgba, reason);
  };
  SrdImages images;
  if (!BuildModelFromDescription(text, base, reader, &images, &error)) {
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  const std::string out = argv[2];
  if (!ToolWriteFile(out, images.srd.data(), images.srd.size(), &error)) return ToolError("%s", error.c_str());
  // Companions only when there is something in them; stale ones from an earlier build go.
  const std::pair<std::string, const std::vector<uint8_t>*> companions[] = {{out + "i", &images.srdi},
                                                                            {out + "v", &images.srdv}};
  for (const auto& [path, data] : companions) {
    std::error_code ignored;
    if (data->empty()) {
      std::filesystem::remove(path, ignored);
    } else if (!ToolWriteFile(path, data->data(), data->size(), &error)) {
      return ToolError("%s", error.c_str());
    }
  }
  return 0;
}

std::string FormatFloat(float v) {
  char text[32];
  // Rounding noise of the matrix products is not worth showing.
  std::snprintf(text, sizeof(text), "%.5g", std::fabs(v) < 1e-5f ? 0.0f : v);
  return text;
}

// The skeleton posed by the first animation at `frame` (the bind pose without
// one), one line per joint in hierarchy order: its model-space matrix after
// the skeleton job.
bool DumpSkeleton(Kt2Model& model, const Kt2ResourceFile& file, long frame, std::string* text) {
  Kt2ModelSkeletonManager* skeletons = model.GetModelScene()->GetSkeletonManager();
  if (skeletons == nullptr || skeletons->GetJointCount() == 0) return false;
  if (const Kt2ModelAnimationData* data = file.GetModelAnimation(0)) {
    Kt2ModelAnimationLight animation(data);
    animation.SetTime(float(frame));
    animation.Calc();
    for (uint32_t i = 0; i < animation.GetKindNodeCount(0); ++i) {
      const int32_t joint = skeletons->FindJoint(animation.GetKindNodeName(0, i));
      if (joint < 0) continue;
      *skeletons->GetMatrix(uint32_t(joint), Kt2ModelSkeletonManager::kPose) = *animation.GetKindNodeMatrix(0, i);
      skeletons->SetJointFlagByIndex(uint32_t(joint), 1);
    }
  }
  model.UpdateSkeleton(0);
  model.FinishSkeleton();
  for (uint32_t j = 0; j < skeletons->GetJointCount(); ++j) {
    *text += std::string("joint ") + skeletons->GetJointName(j);
    const KtMatrix& m = *skeletons->GetMatrix(j, Kt2ModelSkeletonManager::kModel);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) text->append(" ").append(FormatFloat(m.m[r][c]));
    }
    *text += "\n";
  }
  return true;
}

// The game's view of the model (made with the game's item factory): each
// scene tree's nodes with their draw bits and game records (the silhouette
// group when it is 2 or more, the record without its extra-record bit), each material's
// game attributes and the scene's model version.
std::string DumpNodes(Kt2Model& model) {
  std::string text;
  char line[320];
  for (uint32_t t = 0; t < model.GetSceneTreeCount(); ++t) {
    const auto* tree = static_cast<const Op::ModelSceneTree*>(model.GetSceneTree(t));
    text += std::string("tree ") + ItemName(tree) + "\n";
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
      const Kt2ModelSceneTreeNode* node = tree->GetNode(i);
      const Op::ModelNodeRecord* r = tree->GetRecord(i);
      std::snprintf(line, sizeof(line),
                    "node %u %s draw=0x%08X record=0x%04X blend=%d caster=%d edge=%d sea=%d screen=%u "
                    "lightmap=0x%08X alpha=%u edgechange=%d silhouette=%d\n",
                    i, node->source->name, node->draw_flags, r->flags & ~Op::ModelNodeRecord::kExtraRecord,
                    r->blend_mode, r->shadow_caster, r->edge_writing, r->sea_reflection, unsigned(r->screen),
                    uint32_t(r->light_map_data), unsigned(r->alpha_reference), r->edge_change_type,
                    r->silhouette_group >= 2 ? r->silhouette_group : 0);
      text += line;
    }
  }
  for (uint32_t m = 0; m < model.GetMaterialCount(); ++m) {
    const auto* material = static_cast<const Op::ModelMaterial*>(model.GetMaterial(m));
    uint32_t pairs = 0;
    for (uint32_t j = 0; j < Op::ModelMaterial::kShaderPairs; ++j) {
      if (material->GetVertexShaderHash(j) != 0 || material->GetPixelShaderHash(j) != 0) pairs = j + 1;
    }
    std::snprintf(line, sizeof(line),
                  "material %s flags=0x%08X pointlights=%d enable3=%d influence=0x%08X shaderpairs=%u\n",
                  ItemName(material), material->GetFlags(), material->GetPointLightCount(),
                  material->GetThirdEnableValue(), material->GetInfluenceMask(), pairs);
    text += line;
  }
  text += "scene version=" + std::to_string(static_cast<const Op::ModelScene*>(model.GetModelScene())->GetVersion()) +
          "\n";
  return text;
}

// One line per collision mesh: its shapes, their strip triangles and the
// bounds of their points.
std::string DumpCollisionMeshes(const Kt2Model& model) {
  std::string text;
  for (uint32_t i = 0; i < model.GetCollisionMeshCount(); ++i) {
    const Kt2ModelCollisionMesh* mesh = model.GetCollisionMesh(i);
    uint32_t triangles = 0;
    KtVector lo{3.4e38f, 3.4e38f, 3.4e38f, 1}, hi{-3.4e38f, -3.4e38f, -3.4e38f, 1};
    for (uint32_t k = 0; k < mesh->GetShapeCount(); ++k) {
      const Kt2ModelMeshShape* shape = mesh->GetShape(k);
      uint32_t run = 0;
      for (uint32_t j = 0; j < uint32_t(shape->mesh.index_count); ++j) {
        run = shape->mesh.indices[j] == 0xFFFF ? 0 : run + 1;
        triangles += run >= 3 ? 1 : 0;
      }
      const KtAabb& b = shape->mesh.bounds;
      lo = KtVector{std::min(lo.x, b.minimum.x), std::min(lo.y, b.minimum.y), std::min(lo.z, b.minimum.z), 1};
      hi = KtVector{std::max(hi.x, b.maximum.x), std::max(hi.y, b.maximum.y), std::max(hi.z, b.maximum.z), 1};
    }
    text += std::string("collision ") + ItemName(mesh) + " cells " + std::to_string(mesh->GetCellCount()) +
            " shapes " + std::to_string(mesh->GetShapeCount()) + " triangles " + std::to_string(triangles);
    if (mesh->GetShapeCount() != 0) {
      text += " box " + FormatFloat(lo.x) + " " + FormatFloat(lo.y) + " " + FormatFloat(lo.z) + " " + FormatFloat(hi.x) +
              " " + FormatFloat(hi.y) + " " + FormatFloat(hi.z);
    }
    text += "\n";
  }
  return text;
}

int Dump(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("model", "dump");
  long frame = -1;
  bool skeleton = false;
  bool nodes = false;
  bool effect = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--effect") == 0) {
      effect = true;
      continue;
    }
    if (std::strcmp(argv[i], "--skeleton") == 0) {
      skeleton = true;
      continue;
    }
    if (std::strcmp(argv[i], "--nodes") == 0) {
      nodes = true;
      continue;
    }
    char* end = nullptr;
    if (std::strcmp(argv[i], "--frame") != 0 || i + 1 >= argc) return ToolUsageError("model", "dump");
    frame = std::strtol(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0' || frame < 0) return ToolUsageError("model", "dump");
    ++i;
  }
  std::vector<uint8_t> srd, srdi, srdv;
  std::string error;
  if (!ToolReadResourceContainer(argv[1], &srd, &srdi, &srdv, &error)) return ToolError("%s", error.c_str());
  if (!ToolCheckResourceContainer(srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                                  srdv.empty() ? nullptr : srdv.data(), srdv.size(), &error)) {
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  Kt2ResourceFile file;
  if (!Kt2ResourceFile::Load(&file, srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                             srdv.empty() ? nullptr : srdv.data(), srdv.size(), Kt2ResourceFactory::GetInstance())) {
    return ToolError("%s: the game's loader refuses it", argv[1]);
  }
  if (effect) {
    const std::string sets = DumpAbilityEffectFile(file);
    if (sets.empty()) return ToolError("%s: no phase material (m_in0 ... m_out9)", argv[1]);
    return ToolPrint(sets, "model dump");
  }
  Kt2Model model(nodes ? Op::ModelItemFactory::GetInstance() : nullptr, 0);
  model.AddResourceFile(&file, nullptr, 0);
  for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
    Kt2ModelSceneTree* tree = model.GetSceneTree(i);
    const Kt2ResourceAttribute* attach = tree->GetResource()->FindAttribute("AttachName");
    if (attach != nullptr && attach->value_size > 0 && attach->value[attach->value_size - 1] == 0) {
      tree->SetAttachName(reinterpret_cast<const char*>(attach->value));
    }
  }
  model.Rebuild();

  std::string text;
  if (nodes) return ToolPrint(DumpNodes(model), "model dump");
  if (skeleton) {
    if (!DumpSkeleton(model, file, frame < 0 ? 0 : frame, &text)) return ToolError("%s: no skeleton", argv[1]);
    return ToolPrint(text, "model dump");
  }
  if (frame >= 0) {
    const Kt2ModelAnimationData* data = file.GetModelAnimation(0);
    if (data == nullptr) return ToolError("%s: no animation to play", argv[1]);
    Kt2ModelAnimationLight animation(data);
    animation.SetTime(float(frame));
    animation.Calc();
    for (int32_t kind = 0; kind < Kt2ModelAnimationData::kKindCount; ++kind) {
      for (uint32_t i = 0; i < animation.GetKindNodeCount(kind); ++i) {
        text += "node ";
        text += animation.GetKindNodeName(kind, i);
        const KtMatrix& m = *animation.GetKindNodeMatrix(kind, i);
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 4; ++c) text.append(" ").append(FormatFloat(m.m[r][c]));
        }
        text += "\n";
      }
    }
    for (uint32_t i = 0; i < animation.GetValueTrackCount(); ++i) {
      text += std::string("value ") + animation.GetValueName(i) + " " + FormatFloat(animation.GetValueAt(i)) + "\n";
    }
    return ToolPrint(text, "model dump");
  }

  for (int32_t kind = 0; kind < kKt2ModelKindCount; ++kind) {
    const uint32_t count = model.GetItemCount(kind);
    text += std::string(kKindNames[kind]) + " " + std::to_string(count);
    for (uint32_t i = 0; i < count; ++i) text += std::string(" ") + ItemName(model.GetItem(kind, i));
    text += "\n";
  }
  const Kt2ModelScene* scene = model.GetModelScene();
  text += "mask-groups " + std::to_string(scene->GetMaskGroupCount());
  for (uint32_t i = 0; i < model.GetMeshCount(); ++i) {
    const Kt2ModelMesh* mesh = model.GetMesh(i);
    const auto* data = static_cast<const Kt2ModelMeshData*>(mesh->GetResource());
    if (data != nullptr) text += std::string(" ") + ItemName(mesh) + "=" + data->GetMaskGroupName() + ":" +
                                 std::to_string(mesh->GetGroup());
  }
  text += "\n";
  for (const Kt2ModelSceneTree* tree = scene->GetFirstSceneTree(); tree != nullptr; tree = tree->GetNextTree()) {
    text += std::string("tree ") + ItemName(tree) + " nodes " + std::to_string(tree->GetNodeCount());
    if (tree->GetAttachName() != nullptr) text += std::string(" attach ") + tree->GetAttachName();
    text += "\n";
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
      const Kt2ModelSceneTreeNode* node = tree->GetNode(i);
      text += std::string("  node ") + node->source->name + " depth " + std::to_string(node->depth) + " parent " +
              (node->parent != nullptr ? node->parent->source->name : "-");
      text += (node->draw_flags & Kt2ModelSceneTreeNode::kDefaultVisible) != 0 ? "" : " hidden";
      for (uint32_t k = 0; k < node->attachment_count; ++k) {
        const Kt2ModelSceneTreeAttachment& a = node->attachments[k];
        text += std::string(" ") + AttachmentKind(a.kind) + ":" + node->source->links[k].target;
      }
      char box[160];
      if (node->box_minimum.x <= node->box_maximum.x) {
        std::snprintf(box, sizeof(box), " box %s %s %s %s %s %s", FormatFloat(node->box_minimum.x).c_str(),
                      FormatFloat(node->box_minimum.y).c_str(), FormatFloat(node->box_minimum.z).c_str(),
                      FormatFloat(node->box_maximum.x).c_str(), FormatFloat(node->box_maximum.y).c_str(),
                      FormatFloat(node->box_maximum.z).c_str());
        text += box;
      }
      text += "\n";
    }
  }
  text += DumpCollisionMeshes(model);
  return ToolPrint(text, "model dump");
}

}  // namespace

int ModelBuildCommand(int argc, char** argv) { return Build(argc, argv); }
int ModelDumpCommand(int argc, char** argv) { return Dump(argc, argv); }
