// q7tool collision: runs readable descriptions through the collision library
// (src/writers/collision_description.h) and lists a model's collision pieces.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_collision_mesh.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "tool_common.h"
#include "writers/collision_description.h"

namespace {

// A model read from its resource container and set up, with its collision meshes.
struct LoadedModel {
  std::vector<uint8_t> srd, srdi, srdv;
  Kt2ResourceFile file;
  Kt2Model model{nullptr, 0};
};

bool LoadModel(const char* path, LoadedModel* out, std::string* error) {
  if (!ToolReadResourceContainer(path, &out->srd, &out->srdi, &out->srdv, error)) return false;
  uint8_t* srdi = out->srdi.empty() ? nullptr : out->srdi.data();
  uint8_t* srdv = out->srdv.empty() ? nullptr : out->srdv.data();
  std::string fault;
  if (!ToolCheckResourceContainer(out->srd.data(), out->srd.size(), srdi, out->srdi.size(), srdv, out->srdv.size(),
                                  &fault)) {
    *error = std::string(path) + ": " + fault;
    return false;
  }
  if (!Kt2ResourceFile::Load(&out->file, out->srd.data(), out->srd.size(), srdi, out->srdi.size(), srdv,
                             out->srdv.size(), Kt2ResourceFactory::GetInstance())) {
    *error = std::string(path) + ": the game's loader refuses it";
    return false;
  }
  out->model.AddResourceFile(&out->file, nullptr, 0);
  out->model.Rebuild();
  return true;
}

const char* MeshName(const Kt2ModelCollisionMesh* mesh) {
  const Kt2ResourceItem* resource = mesh->GetResource();
  return resource != nullptr && resource->GetName() != nullptr ? resource->GetName() : "(no block)";
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", double(v));
  return text;
}

// "piece I NAME:K indices=N points=M bounds=MIN MAX" for every shape of every
// collision mesh, I counting all of them.
std::string PieceLines(const Kt2Model& model) {
  std::string text;
  int piece = 0;
  for (uint32_t i = 0; i < model.GetCollisionMeshCount(); ++i) {
    const Kt2ModelCollisionMesh* mesh = model.GetCollisionMesh(i);
    for (uint32_t k = 0; k < mesh->GetShapeCount(); ++k) {
      const Kt2ModelMeshShape* shape = mesh->GetShape(k);
      const KtAabb& b = shape->mesh.bounds;
      text += "piece " + std::to_string(piece++) + " " + MeshName(mesh) + ":" + std::to_string(k) +
              " indices=" + std::to_string(shape->mesh.index_count) + " points=" + std::to_string(shape->point_count) +
              " bounds=" + Number(b.minimum.x) + " " + Number(b.minimum.y) + " " + Number(b.minimum.z) + " " +
              Number(b.maximum.x) + " " + Number(b.maximum.y) + " " + Number(b.maximum.z) + "\n";
    }
  }
  return text;
}

// Until the world builds a stage tree from a model's collision pieces, the
// commands that need one say so.
constexpr const char* kNoStageTree =
    "the stage tree of a model's collision pieces is not built yet (the world's stage collision is missing)";

bool ReadDescription(const char* path, std::string* text) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(path, &bytes, &error)) {
    ToolError("%s", error.c_str());
    return false;
  }
  text->assign(bytes.begin(), bytes.end());
  return true;
}

int RunOrCheck(const char* path, bool print, const char* command) {
  std::string text;
  if (!ReadDescription(path, &text)) return 1;
  std::string out;
  CollisionRunFault fault;
  CollisionRunOptions options;
  if (!RunCollisionDescription(text, options, print ? &out : nullptr, &fault)) {
    std::fprintf(stderr, "%s:%d: %s\n", path, fault.line, fault.reason.c_str());
    return 1;
  }
  return print ? ToolPrint(out, command) : 0;
}

int Run(int argc, char** argv) {
  const char* stage = nullptr;
  const char* desc = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stage") == 0 && i + 1 < argc && stage == nullptr) {
      stage = argv[++i];
    } else if (argv[i][0] != '-' && desc == nullptr) {
      desc = argv[i];
    } else {
      return ToolUsageError("collision", "run");
    }
  }
  if (desc == nullptr) return ToolUsageError("collision", "run");
  if (stage != nullptr) {
    LoadedModel model;
    std::string error;
    if (!LoadModel(stage, &model, &error)) return ToolError("%s", error.c_str());
    return ToolError("%s: %s", stage, kNoStageTree);
  }
  return RunOrCheck(desc, true, "collision run");
}

int Check(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("collision", "check");
  return RunOrCheck(argv[1], false, "collision check");
}

int Stage(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("collision", "stage");
  LoadedModel model;
  std::string error;
  if (!LoadModel(argv[1], &model, &error)) return ToolError("%s", error.c_str());
  if (model.model.GetCollisionMeshCount() == 0) return ToolError("%s: no collision mesh", argv[1]);
  const int status = ToolPrint(PieceLines(model.model), "collision stage");
  if (status != 0) return status;
  return ToolError("%s: %s", argv[1], kNoStageTree);
}

}  // namespace

int CollisionRunCommand(int argc, char** argv) { return Run(argc, argv); }
int CollisionCheckCommand(int argc, char** argv) { return Check(argc, argv); }
int CollisionStageCommand(int argc, char** argv) { return Stage(argc, argv); }
