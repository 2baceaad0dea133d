// q7tool collision: runs readable descriptions through the collision library
// (src/writers/collision_description.h), or their JSON form of narrow-phase
// tests (src/writers/collision_test_json.h), and lists a model's collision pieces.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_collision_mesh.h"
#include "model_components/model_items.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "tool_common.h"
#include "world/stage/bg_model_collision.h"
#include "writers/collision_description.h"
#include "writers/collision_test_json.h"

namespace {

// A model read from its resource container and set up, with its collision
// meshes as the game makes them (their flags words read).
struct LoadedModel {
  std::vector<uint8_t> srd, srdi, srdv;
  Kt2ResourceFile file;
  Kt2Model model{Op::ModelItemFactory::GetInstance(), 0};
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

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

// "piece I NAME:K indices=N points=M bounds=MIN MAX flags=0x.." for every
// shape of every collision mesh, I counting all of them (the flags: the
// mesh's word, its surface kind).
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
              Number(b.maximum.x) + " " + Number(b.maximum.y) + " " + Number(b.maximum.z) + " flags=0x" +
              Hex(mesh->GetFlags()) + "\n";
    }
  }
  return text;
}

// The stage tree's values are the owning collision meshes: printed by name
// (the ground's 0 as 0).
class StageValueNames : public CollisionValueNames {
 public:
  explicit StageValueNames(const BgModelCollision& collision) : collision_(collision) {}
  std::string Name(uint64_t value) const override {
    if (value == 0) return "0";
    for (uint32_t i = 0; i < collision_.GetCount(); ++i) {
      const Kt2ModelCollisionMesh* owner = collision_.GetOwner(i);
      if (CollisionTreeValueOf(owner) == value) return BgModelCollision::OwnerName(owner);
    }
    return std::to_string(value);
  }

 private:
  const BgModelCollision& collision_;
};

// The stage collision of the model, built as the game builds a loaded stage's.
bool BuildStageTree(const char* path, const LoadedModel& model, BgModelCollision* collision, std::string* error) {
  if (model.model.GetCollisionMeshCount() == 0) {
    *error = std::string(path) + ": no collision mesh";
    return false;
  }
  if (!collision->BuildStage(model.model)) {
    *error = std::string(path) + ": the stage tree of its collision pieces could not be built";
    return false;
  }
  return true;
}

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

int RunOrCheck(const char* path, bool print, const char* command, const BgModelCollision* stage) {
  std::string text;
  if (!ReadDescription(path, &text)) return 1;
  std::string out;
  CollisionRunFault fault;
  CollisionRunOptions options;
  std::unique_ptr<StageValueNames> names;
  if (stage != nullptr) {
    names = std::make_unique<StageValueNames>(*stage);
    options.stage = const_cast<KtCollisionTree*>(&stage->GetTree());
    options.stage_values = names.get();
  }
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
  if (stage == nullptr) return RunOrCheck(desc, true, "collision run", nullptr);
  LoadedModel model;
  BgModelCollision collision;
  std::string error;
  if (!LoadModel(stage, &model, &error) || !BuildStageTree(stage, model, &collision, &error)) {
    return ToolError("%s", error.c_str());
  }
  return RunOrCheck(desc, true, "collision run", &collision);
}

int Check(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("collision", "check");
  return RunOrCheck(argv[1], false, "collision check", nullptr);
}

// The JSON form: meshes and narrow-phase queries, one line a query.
int Test(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("collision", "test");
  std::string text;
  if (!ReadDescription(argv[1], &text)) return 1;
  std::string out, error;
  if (!RunCollisionTestJson(text, &out, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return ToolPrint(out, "collision test");
}

int Stage(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("collision", "stage");
  LoadedModel model;
  BgModelCollision collision;
  std::string error;
  if (!LoadModel(argv[1], &model, &error) || !BuildStageTree(argv[1], model, &collision, &error)) {
    return ToolError("%s", error.c_str());
  }
  StageValueNames names(collision);
  CollisionRunOptions options;
  options.stage = &collision.GetTree();
  options.stage_values = &names;
  std::string out = PieceLines(model.model);
  CollisionRunFault fault;
  if (!RunCollisionDescription("dump stage\n", options, &out, &fault)) return ToolError("%s: %s", argv[1], fault.reason.c_str());
  return ToolPrint(out, "collision stage");
}

}  // namespace

int CollisionRunCommand(int argc, char** argv) { return Run(argc, argv); }
int CollisionCheckCommand(int argc, char** argv) { return Check(argc, argv); }
int CollisionStageCommand(int argc, char** argv) { return Stage(argc, argv); }
int CollisionTestCommand(int argc, char** argv) { return Test(argc, argv); }
