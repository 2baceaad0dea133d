#include "world/stage/bg_stage_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "files/package_index.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/deferred_release.h"
#include "kernel/job_server.h"
#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_foot_floor.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/kt2_light.h"
#include "model/kt_light_probe.h"
#include "model/light_shader_blocks.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "model_components/model_items.h"
#include "model_components/model_vertex_animation_nodes.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "resource/shader.h"

namespace {

// A handed-over animation block on its model: a new serial (not `shown`)
// plays the block's animation from its frame, or stops the model's when it
// has none or it cannot play; the same serial moves the frame.
void ApplyAnimeBlock(Op::Model& model, const BgModelObjAnime& block, uint32_t shown) {
  if (block.serial != shown) {
    if (block.animation == nullptr || !model.PlayAnimation(block.animation, block.play_mode, block.frame))
      model.StopAnimation();
  } else if (block.animation != nullptr) {
    model.SetAnimationFrame(block.frame);
  }
}

// A game model resource's texture file slot (after the model's and the shader's).
constexpr int32_t kTextureSlot = GameModelResource::kTextureSlot;
// The stage's animation: one track, room for every animated node and value of
// the sample's stages.
constexpr int32_t kAnimationTracks = 1;
constexpr int32_t kAnimatedNodes = 128;
constexpr int32_t kAnimatedValues = 32;
constexpr int32_t kLessEqual = 3;
// The collision debug view's state: built-in shaders 11 (position through the
// world-view-projection matrix, vertex colour) and 0 (the colour), line lists.
constexpr int32_t kCollisionVsPositionColour = 11, kCollisionPsColour = 0;
constexpr int32_t kCollisionLineList = 2, kCollisionCompareAlways = 7, kCollisionCullNone = 0, kCollisionWriteAll = 15;
// A character's animation: idle on frames 0-59 of its one motion (its walk
// follows), played as a loop; the cloth steps at the engine's 60 frames a
// second, as many steps a window frame as the game frames it shows.
constexpr uint32_t kIdleFrames = 60;
constexpr float kFrameRate = 60.0f;
constexpr int32_t kCharacterNodes = 256;
constexpr int32_t kCharacterValues = 16;
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int32_t kCullFrontFaces = 1;
// Steps a window frame far behind the game catches up at most (ten seconds):
// the stage's animation and plants step one frame at a time.
constexpr uint32_t kCatchUpFrames = 600;
// The cloth catches up at most half a second a window frame (a window of 2
// frames a second): a longer hitch is not stepped through frame by frame.
constexpr uint32_t kClothCatchUpFrames = 30;
// A stage of this many models or fewer is stepped on the window thread alone:
// its animation, skeleton, foot, cloth and probe jobs take some tens of
// microseconds each, less than a worker's wake and sleep cost the process,
// and the step's own waits run them when no worker was woken for them.
constexpr size_t kModelsSteppedAlone = 8;

// A stage object's file ("objNNN_..."): its own model, not the stage's.
bool IsObjectFile(const char* name) {
  if (name == nullptr) return false;
  const char* base = std::strrchr(name, '/');
  base = base != nullptr ? base + 1 : name;
  return std::strncmp(base, "obj", 3) == 0 && base[3] >= '0' && base[3] <= '9' && base[4] >= '0' && base[4] <= '9' &&
         base[5] >= '0' && base[5] <= '9' && base[6] == '_';
}

// The game model of the given resource files, bound in order and set up
// through a resource pack; false when they hold no model. Whether any file
// carries an animation decides whether the pack makes one.
template <typename M>
bool FillOfFiles(M* model, const std::vector<const Kt2ResourceFile*>& files, int32_t nodes, int32_t values) {
  bool has_animation = false;
  for (const Kt2ResourceFile* file : files) {
    model->AddResourceFile(file, nullptr, 0);
    has_animation = has_animation || file->GetModelAnimation(0) != nullptr;
  }
  if (model->GetMeshCount() == 0 && model->GetSceneTreeCount() == 0) return false;
  // The files are bound already (a stage is many files, the pack names one):
  // the pack runs the full set-up and makes the animation.
  Op::ModelResourceSetupPack pack;
  pack.SetOptions(has_animation ? 1 : 0, kAnimationTracks, nodes, values);
  Op::ModelResourceSetuper().SetUp(model, pack);
  return true;
}

// The game model of every resource file of a loaded package in the
// package's order, but the stage objects' files (null when it cannot be
// made).
template <typename M>
bool FillOfPackage(M* model, const PackageIndex& package, int32_t nodes, int32_t values) {
  std::vector<const Kt2ResourceFile*> files;
  for (uint32_t i = 0; i < package.GetCount(); ++i) {
    const PackageEntry* entry = package.GetEntry(i);
    if (entry == nullptr || entry->kind != kPackageKindResource || entry->resource_file == nullptr) continue;
    if (IsObjectFile(entry->name)) continue;
    files.push_back(entry->resource_file);
  }
  return FillOfFiles(model, files, nodes, values);
}

// The trees cull against the drawing view's frustum.
void SetUpCulling(Kt2Model* model) {
  for (uint32_t i = 0; i < model->GetSceneTreeCount(); ++i) {
    model->GetSceneTree(i)->SetCulling(1);
    model->GetSceneTree(i)->SetCullMode(1);
  }
}

}  // namespace

// A character on the stage: its game model, whose foot-IK steps stand its
// feet on the stage's floor (the stage collision's tree).
class BgStageModel::Character final : public Op::Model {
 public:
  Character(int32_t id_, const float (&position_)[3], float yaw_, float scale_)
      : id(id_), position{position_[0], position_[1], position_[2]}, yaw(yaw_), scale(scale_) {}

  bool IsFootIkEnabled() const override { return feet != nullptr && floor != nullptr; }
  void ComputeAndSolveFootIk() override {
    if (IsFootIkEnabled()) feet->Place(*this, *floor, position[0], position[1], position[2], yaw, scale);
  }
  // Place wrote the solved legs' locals; the updater's skeleton step follows.
  void ApplyFootIk() override {}

  std::unique_ptr<BgStageMeshDraw> drawer;
  int32_t id;
  // The idle frame shown (0-59), and whether it has been stepped at all.
  uint32_t frame = 0;
  bool stepped = false;
  // The logic frame it came in (kNoFrame: not known), and the game frames the
  // window showed before that one, which count nothing for it.
  uint64_t added_frame = kNoFrame;
  uint64_t early_frames = 0;
  float position[3];
  float yaw;
  float scale;
  std::unique_ptr<Kt2ModelFootFloor> feet;
  // The stage collision's tree while it is handed over, else null (feet stay put).
  Kt2ModelFloor* floor = nullptr;
  // A place handed over by PlaceCharacter, not yet taken.
  bool has_pending_place = false;
  float pending_position[3] = {};
  float pending_yaw = 0.0f;

  // The world matrix of where it stands: scaled, turned about the vertical,
  // moved (row vectors).
  void SetWorld() {
    const float cs = std::cos(yaw * kDegrees), sn = std::sin(yaw * kDegrees);
    const KtMatrix world = {{{cs * scale, 0, -sn * scale, 0},
                             {0, scale, 0, 0},
                             {sn * scale, 0, cs * scale, 0},
                             {position[0], position[1], position[2], 1}}};
    GetModelScene()->SetWorldMatrix(world);
    // The trees' roots take the new parent at the next world-matrix update.
    for (uint32_t i = 0; i < GetSceneTreeCount(); ++i) {
      if (Kt2ModelSceneTreeNode* root = GetSceneTree(i)->GetNode(0)) {
        root->state |= Kt2ModelSceneTreeNode::kLocalChanged;
        root->MarkChanged();
      }
    }
  }
};

void BgStageModel::Drop(Made& made) {
  if (made.model == nullptr) return;
  made.model->WaitJobs();
  made.model->FinishSkeleton();
  if (made.holder != nullptr) {
    // Its holder deletes it: it only goes back to its own drawer.
    made.model->SetMeshDrawer(nullptr);
    made.holder = nullptr;
  } else {
    made.model->DeleteAnimation();
    delete made.model;
  }
  made.model = nullptr;
  // The drawer keeps the skinning objects the frames in flight still run:
  // it goes once the render thread is past them.
  if (made.drawer != nullptr) KtDeferredDelete(made.drawer.release());
}

bool BgStageModel::Make(const PackageIndex& package) {
  Release();
  Made made{new (std::nothrow) Op::Model(), nullptr};
  if (made.model == nullptr) return false;
  made.drawer.reset(new (std::nothrow) BgStageMeshDraw(made.model));
  if (made.drawer == nullptr || !FillOfPackage(made.model, package, kAnimatedNodes, kAnimatedValues)) {
    Drop(made);
    return false;
  }
  SetUpCulling(made.model);
  // Room for the stage's own animations ("anime_in.san", "anime_loop.san"),
  // which the logic thread plays on the first track.
  if (made.model->GetAnimation() == nullptr &&
      (package.IsAnimation("anime_in.san") || package.IsAnimation("anime_loop.san")))
    made.model->CreateAnimation(kAnimationTracks, kAnimatedNodes, kAnimatedValues);
  const uint32_t meshes = made.model->GetMeshCount();
  auto sway = std::make_unique<Op::ModelVertexAnimationPlants>();
  if (!sway->SetUp(*made.model)) sway.reset();
  made.drawer->SetSway(sway.get());
  {
    std::lock_guard<std::mutex> hold(lock_);
    sway_ = std::move(sway);
    made.model->SetMeshDrawer(drawer_ != nullptr ? drawer_ : made.drawer.get());
    model_ = made.model;
    stage_ = std::move(made);
    stage_stepped_ = false;
  }
  KtLog(KtLogLevel::kInfo, "stage model: %u meshes", meshes);
  return true;
}

namespace {
// The game model of a slot's object.
Op::Model* SlotModel(GameModelObject* object) { return object->GetModel(); }
}  // namespace

bool BgStageModel::ShowSlotModel(GameModelObject* object) {
  if (object == nullptr || SlotModel(object) == nullptr) return false;
  Op::Model* model = SlotModel(object);
  if (model->GetMeshCount() == 0 && model->GetSceneTreeCount() == 0 && object->GetResource() != nullptr) {
    const GameModelResource& resource = *object->GetResource();
    std::vector<const Kt2ResourceFile*> files;
    for (int32_t slot : {int32_t(GameModelResource::kModelSlot), kTextureSlot, int32_t(GameModelResource::kShaderSlot)}) {
      if (const Kt2ResourceFile* file = resource.GetFile(slot)) files.push_back(file);
    }
    if (!files.empty()) FillOfFiles(model, files, kAnimatedNodes, kAnimatedValues);
  }
  if (model->GetMeshCount() == 0 && model->GetSceneTreeCount() == 0) {
    KtLog(KtLogLevel::kWarning, "stage model: the stage slot's model holds no model blocks; not shown");
    return false;
  }
  Made made{model, std::unique_ptr<BgStageMeshDraw>(new (std::nothrow) BgStageMeshDraw(model)), object};
  if (made.drawer == nullptr) return false;
  SetUpCulling(model);
  // Room for the stage's own animations, which the logic thread plays on the first track.
  if (model->GetAnimation() == nullptr) model->CreateAnimation(kAnimationTracks, kAnimatedNodes, kAnimatedValues);
  auto sway = std::make_unique<Op::ModelVertexAnimationPlants>();
  if (!sway->SetUp(*model)) sway.reset();
  made.drawer->SetSway(sway.get());
  Made old{nullptr, nullptr};
  std::unique_ptr<Op::ModelVertexAnimationPlants> old_sway;
  {
    std::lock_guard<std::mutex> hold(lock_);
    old_sway = std::move(sway_);
    old = std::move(stage_);
    sway_ = std::move(sway);
    model->SetMeshDrawer(drawer_ != nullptr ? drawer_ : made.drawer.get());
    model_ = model;
    stage_ = std::move(made);
    stage_stepped_ = false;
  }
  if (old_sway != nullptr && old.model != nullptr) old_sway->Release(*old.model);
  Drop(old);
  KtLog(KtLogLevel::kInfo, "stage model: %u meshes", model->GetMeshCount());
  return true;
}

void BgStageModel::ReleaseSlotModel(GameModelObject* object, bool alive) {
  Made old{nullptr, nullptr};
  std::unique_ptr<Op::ModelVertexAnimationPlants> old_sway;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (object == nullptr || stage_.holder != object) return;
    old_sway = std::move(sway_);
    old = std::move(stage_);
    stage_ = Made{nullptr, nullptr};
    model_ = nullptr;
    stage_stepped_ = false;
  }
  if (!alive) {
    // Nothing of the model is touched: the drawer goes once the frames in flight are past it.
    old.model = nullptr;
    if (old.drawer != nullptr) KtDeferredDelete(old.drawer.release());
    return;
  }
  if (old_sway != nullptr) old_sway->Release(*old.model);
  Drop(old);
}

GameModelObject* BgStageModel::GetSlotObject() {
  std::lock_guard<std::mutex> hold(lock_);
  return stage_.holder;
}

void BgStageModel::SetFloorTree(KtCollisionTreeNode* root) {
  std::lock_guard<std::mutex> hold(lock_);
  if (root != nullptr && floor_tree_ == nullptr) KtLog(KtLogLevel::kInfo, "stage model: feet on the stage collision");
  floor_tree_ = root;
}

void BgStageModel::Release() {
  Made stage{nullptr, nullptr};
  // Goes last: the characters' probe components release their instances into it.
  std::unique_ptr<KtLightProbe> probe;
  std::vector<Character*> characters;
  std::unique_ptr<Op::ModelVertexAnimationPlants> sway;
  std::vector<Made> objects;
  {
    std::lock_guard<std::mutex> hold(lock_);
    sway = std::move(sway_);
    probe = std::move(probe_);
    stage = std::move(stage_);
    stage_ = Made{nullptr, nullptr};
    model_ = nullptr;
    stage_stepped_ = false;
    stage_anime_ = BgModelObjAnime{};
    has_stage_anime_pending_ = false;
    characters.swap(characters_);
    for (BgModelObjTask& object : objects_) {
      if (object.model != nullptr) objects.push_back(Made{object.model, std::move(object.drawer)});
      object.model = nullptr;
      object.visible = 0;
      object.has_pending = false;
      object.has_anime_pending = false;
      object.anime = BgModelObjAnime{};
    }
    updater_.Clear();
  }
  for (Made& made : objects) Drop(made);
  for (Character* c : characters) {
    Made made{c, std::move(c->drawer)};
    Drop(made);
  }
  if (sway != nullptr && stage.model != nullptr) sway->Release(*stage.model);
  Drop(stage);
}

bool BgStageModel::AddCharacter(const PackageIndex& package, int32_t id, const float (&position)[3], float yaw,
                                float scale, uint64_t logic_frame) {
  Character* c = new (std::nothrow) Character(id, position, yaw, scale);
  if (c == nullptr) return false;
  c->added_frame = logic_frame;
  c->drawer.reset(new (std::nothrow) BgStageMeshDraw(c));
  bool made = c->drawer != nullptr && FillOfPackage(c, package, kCharacterNodes, kCharacterValues);
  if (!made || c->GetMeshCount() == 0 || c->GetSkeletonCount() == 0) {
    KtLog(KtLogLevel::kWarning, "stage model: character %d has no skinned model; not shown", id);
    Made dropped{c, std::move(c->drawer)};
    Drop(dropped);
    return false;
  }
  c->SetWorld();
  c->UpdateWorldMatrices();
  SetUpCulling(c);
  const uint32_t joints = c->GetModelScene()->GetSkeletonManager() != nullptr
                              ? c->GetModelScene()->GetSkeletonManager()->GetJointCount()
                              : 0;
  c->feet = std::make_unique<Kt2ModelFootFloor>();
  if (c->feet->SetUp(c) == 0) c->feet.reset();
  {
    std::lock_guard<std::mutex> hold(lock_);
    c->SetMeshDrawer(drawer_ != nullptr ? drawer_ : c->drawer.get());
    characters_.push_back(c);
    if (probe_ != nullptr) c->GetLightProbe().SetProbe(probe_.get());
  }
  KtLog(KtLogLevel::kInfo, "stage model: character %d with %u joints", id, joints);
  return true;
}

void BgStageModel::PlaceCharacter(int32_t id, const float (&position)[3], float yaw) {
  std::lock_guard<std::mutex> hold(lock_);
  for (Character* c : characters_) {
    if (c->id != id) continue;
    for (int i = 0; i < 3; ++i) c->pending_position[i] = position[i];
    c->pending_yaw = yaw;
    c->has_pending_place = true;
  }
}

bool BgStageModel::GetCharacterPlace(int32_t id, float (&position)[3], float* yaw, float* scale) {
  std::lock_guard<std::mutex> hold(lock_);
  for (const Character* c : characters_) {
    if (c->id != id) continue;
    const float* at = c->has_pending_place ? c->pending_position : c->position;
    for (int i = 0; i < 3; ++i) position[i] = at[i];
    *yaw = c->has_pending_place ? c->pending_yaw : c->yaw;
    *scale = c->scale;
    return true;
  }
  return false;
}

bool BgStageModel::GetCharacterJointPosition(int32_t id, const char* joint, float (&out)[3]) {
  if (joint == nullptr || joint[0] == '\0') return false;
  std::lock_guard<std::mutex> hold(lock_);
  for (Character* c : characters_) {
    if (c->id != id) continue;
    Kt2ModelSkeletonManager* skeletons = c->GetModelScene()->GetSkeletonManager();
    const int32_t j = skeletons != nullptr ? skeletons->FindJoint(joint) : -1;
    if (j < 0) return false;
    const KtMatrix* in_model = skeletons->GetMatrix(uint32_t(j), Kt2ModelSkeletonManager::kModel);
    if (in_model == nullptr) return false;
    const KtVector local{in_model->m[3][0], in_model->m[3][1], in_model->m[3][2], 1.0f};
    KtVector at;
    Vec4Transform(&at, &local, &c->GetModelScene()->GetWorldMatrix());
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    return true;
  }
  return false;
}

uint32_t BgStageModel::GetCharacterCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return uint32_t(characters_.size());
}

Op::Model* BgStageModel::GetCharacterModel(uint32_t i) const {
  return i < characters_.size() ? characters_[i] : nullptr;
}

bool BgStageModel::SetObjectModel(int32_t n, const Kt2ResourceFile* model, const Kt2ResourceFile* texture,
                                  const Kt2ResourceFile* shader) {
  if (n < 0 || n >= kObjectCount) return false;
  Made made{nullptr, nullptr};
  if (model != nullptr) {
    made.model = new (std::nothrow) Op::Model();
    if (made.model != nullptr) made.drawer.reset(new (std::nothrow) BgStageMeshDraw(made.model));
    std::vector<const Kt2ResourceFile*> files{model};
    if (texture != nullptr) files.push_back(texture);
    if (shader != nullptr) files.push_back(shader);
    if (made.model == nullptr || made.drawer == nullptr ||
        !FillOfFiles(made.model, files, kAnimatedNodes, kAnimatedValues)) {
      KtLog(KtLogLevel::kWarning, "stage model: object %d has no model blocks; not shown", n);
      Drop(made);
      made = Made{nullptr, nullptr};
    } else {
      SetUpCulling(made.model);
      // Room for the object's own animations (its ".san" files), which the
      // logic thread plays on the first track.
      if (made.model->GetAnimation() == nullptr)
        made.model->CreateAnimation(kAnimationTracks, kAnimatedNodes, kAnimatedValues);
    }
  }
  const uint32_t meshes = made.model != nullptr ? made.model->GetMeshCount() : 0;
  const bool has_model = made.model != nullptr;
  Made old{nullptr, nullptr};
  {
    std::lock_guard<std::mutex> hold(lock_);
    BgModelObjTask& object = objects_[size_t(n)];
    old = Made{object.model, std::move(object.drawer)};
    object.model = made.model;
    object.drawer = std::move(made.drawer);
    if (object.model != nullptr) {
      object.model->SetMeshDrawer(drawer_ != nullptr ? drawer_ : object.drawer.get());
      // A new model stands where the object's placement puts it: the
      // block handed over last, or else the one taken before.
      if (!object.has_pending) {
        object.pending.visible = object.visible;
        for (int i = 0; i < 3; ++i) {
          object.pending.position[i] = object.position[i];
          object.pending.rotation[i] = object.rotation[i];
          object.pending.scale[i] = object.scale[i];
        }
        object.has_pending = true;
      }
      // And plays what the object played: the command again, at the frame last shown.
      if (!object.has_anime_pending && object.anime.animation != nullptr) {
        object.anime_pending = object.anime;
        object.has_anime_pending = true;
      }
      object.anime.serial = 0;
      object.anime.animation = nullptr;
    }
  }
  Drop(old);
  if (has_model) KtLog(KtLogLevel::kInfo, "stage model: object %d with %u meshes", n, meshes);
  return has_model;
}

void BgStageModel::PostStageAnimation(const BgModelObjAnime& block) {
  std::lock_guard<std::mutex> hold(lock_);
  stage_anime_pending_ = block;
  has_stage_anime_pending_ = true;
}

void BgStageModel::PostObjectPlacement(int32_t n, const BgModelObjPlacement& block) {
  if (n < 0 || n >= kObjectCount) return;
  std::lock_guard<std::mutex> hold(lock_);
  objects_[size_t(n)].pending = block;
  objects_[size_t(n)].has_pending = true;
}

void BgStageModel::PostObjectAnimation(int32_t n, const BgModelObjAnime& block) {
  if (n < 0 || n >= kObjectCount) return;
  std::lock_guard<std::mutex> hold(lock_);
  objects_[size_t(n)].anime_pending = block;
  objects_[size_t(n)].has_anime_pending = true;
}

bool BgStageModel::IsReady() {
  std::lock_guard<std::mutex> hold(lock_);
  return model_ != nullptr;
}

bool BgStageModel::HasObjectModel(int32_t n) {
  if (n < 0 || n >= kObjectCount) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return objects_[size_t(n)].model != nullptr;
}

void BgModelObjTask::ApplyAnime(const BgModelObjAnime& block) {
  const uint32_t shown = anime.serial;
  anime = block;
  if (model != nullptr) ApplyAnimeBlock(*model, block, shown);
}

namespace {

// The world matrix of a placement: scale, then the turns about x, y and z
// (radians), then the position (row vectors).
KtMatrix PlacementMatrix(const float* position, const float* radians, const float* scale) {
  // Rows of the turn about x, then y, then z (row vectors: v * Rx * Ry * Rz).
  const float cx = std::cos(radians[0]), sx = std::sin(radians[0]);
  const float cy = std::cos(radians[1]), sy = std::sin(radians[1]);
  const float cz = std::cos(radians[2]), sz = std::sin(radians[2]);
  const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  float xy[3][3] = {}, turn[3][3] = {};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) xy[r][c] += rx[r][k] * ry[k][c];
    }
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) turn[r][c] += xy[r][k] * rz[k][c];
    }
  }
  KtMatrix world{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) world.m[r][c] = scale[r] * turn[r][c];
  }
  world.m[3][0] = position[0];
  world.m[3][1] = position[1];
  world.m[3][2] = position[2];
  world.m[3][3] = 1.0f;
  return world;
}

// The model's world matrix set, its trees' roots marked to take it.
void SetModelWorld(Op::Model* model, const KtMatrix& world) {
  model->GetModelScene()->SetWorldMatrix(world);
  // The trees' roots take the new parent at the next world-matrix update.
  for (uint32_t i = 0; i < model->GetSceneTreeCount(); ++i) {
    if (Kt2ModelSceneTreeNode* root = model->GetSceneTree(i)->GetNode(0)) {
      root->state |= Kt2ModelSceneTreeNode::kLocalChanged;
      root->MarkChanged();
    }
  }
}

}  // namespace

void BgModelObjTask::Apply(const BgModelObjPlacement& block) {
  visible = block.visible;
  float radians[3];
  for (int i = 0; i < 3; ++i) {
    position[i] = block.position[i];
    rotation[i] = block.rotation[i];
    scale[i] = block.scale[i];
    radians[i] = rotation[i] * kDegrees;
  }
  if (model == nullptr) return;
  SetModelWorld(model, PlacementMatrix(position, radians, scale));
}

bool BgStageModel::AddGuest(GameModelObject* object) {
  if (object == nullptr || object->GetResource() == nullptr) return false;
  const GameModelResource& resource = *object->GetResource();
  const Kt2ResourceFile* model_file = resource.GetFile(GameModelResource::kModelSlot);
  if (model_file == nullptr) return false;
  std::vector<const Kt2ResourceFile*> files{model_file};
  if (const Kt2ResourceFile* texture = resource.GetFile(kTextureSlot)) files.push_back(texture);
  if (const Kt2ResourceFile* shader = resource.GetFile(GameModelResource::kShaderSlot)) files.push_back(shader);
  Op::Model* model = object->GetModel();
  if (model == nullptr) return false;
  // The object's own set-up filled it already; one made empty takes the files here.
  const bool filled = model->GetMeshCount() != 0 || model->GetSceneTreeCount() != 0;
  std::unique_ptr<BgStageMeshDraw> drawer(new (std::nothrow) BgStageMeshDraw(model));
  if (drawer == nullptr || (!filled && !FillOfFiles(model, files, kAnimatedNodes, kAnimatedValues))) {
    KtLog(KtLogLevel::kWarning, "stage model: a guest model's files hold no model blocks; not shown");
    return false;
  }
  SetUpCulling(model);
  const uint32_t meshes = model->GetMeshCount();
  {
    std::lock_guard<std::mutex> hold(lock_);
    model->SetMeshDrawer(drawer_ != nullptr ? drawer_ : drawer.get());
    guests_.push_back(Guest{object, std::move(drawer)});
  }
  // The stage draws its guests in its own pass: the object draws in no view
  // itself, and a guest starts hidden.
  object->SetViewMask(0);
  object->ClearFlags(GameModelObject::kFlagShown);
  KtLog(KtLogLevel::kInfo, "stage model: guest model with %u meshes", meshes);
  return true;
}

void BgStageModel::RemoveGuest(GameModelObject* object, bool alive) {
  std::unique_ptr<BgStageMeshDraw> drawer;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = guests_.begin(); it != guests_.end(); ++it) {
      if (it->object != object) continue;
      drawer = std::move(it->drawer);
      guests_.erase(it);
      break;
    }
  }
  if (drawer == nullptr) return;
  if (!alive) {
    KtDeferredDelete(drawer.release());
    return;
  }
  object->SetViewMask(0x7);  // it draws itself again
  if (Op::Model* model = object->GetModel()) {
    model->WaitJobs();
    model->FinishSkeleton();
    model->SetMeshDrawer(nullptr);
  }
  // The drawer keeps what the frames in flight still run.
  KtDeferredDelete(drawer.release());
}

uint32_t BgStageModel::GetGuestCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return uint32_t(guests_.size());
}

bool BgStageModel::HasModel() {
  std::lock_guard<std::mutex> hold(lock_);
  return model_ != nullptr;
}

uint32_t BgStageModel::GetMeshCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return model_ != nullptr ? model_->GetMeshCount() : 0;
}

void BgStageModel::SetMeshDrawer(Kt2IModelMeshDrawer* drawer) {
  std::lock_guard<std::mutex> hold(lock_);
  drawer_ = drawer;
  if (model_ != nullptr) model_->SetMeshDrawer(drawer != nullptr ? drawer : stage_.drawer.get());
  for (Character* c : characters_) c->SetMeshDrawer(drawer != nullptr ? drawer : c->drawer.get());
  for (BgModelObjTask& object : objects_) {
    if (object.model != nullptr) object.model->SetMeshDrawer(drawer != nullptr ? drawer : object.drawer.get());
  }
  for (Guest& guest : guests_) guest.object->GetModel()->SetMeshDrawer(drawer != nullptr ? drawer : guest.drawer.get());
}

void BgStageModel::Step(uint32_t logic_frames, uint64_t executed_marker) {
  std::lock_guard<std::mutex> hold(lock_);
  size_t models = characters_.size() + 1;
  for (const BgModelObjTask& object : objects_) models += object.model != nullptr ? 1 : 0;
  models += guests_.size();
  std::optional<KtJobWakeHold> alone;
  if (models <= kModelsSteppedAlone) alone.emplace();
  Kt2ModelFloor* floor = nullptr;
  if (floor_tree_ != nullptr && model_ != nullptr) {
    // The tree holds the stage model's pieces in the model's space.
    floor_.Set(floor_tree_, model_->GetModelScene()->GetWorldMatrix());
    floor = &floor_;
  }
  for (Character* c : characters_) {
    // A placement the logic thread handed over is taken at once, game frame or not.
    bool placed = false;
    if (c->has_pending_place) {
      for (int i = 0; i < 3; ++i) c->position[i] = c->pending_position[i];
      c->yaw = c->pending_yaw;
      c->has_pending_place = false;
      c->SetWorld();
      placed = true;
    }
    int32_t frames = 1;  // of probe light
    if (!c->stepped) {
      // Its first step shows idle frame 0 with one frame of probe light, at
      // the frame it came in; a window frame that shows a later frame first
      // shows it as far on as one step a frame would have.
      c->stepped = true;
      c->frame = 0;
      if (executed_marker != kNoFrame && c->added_frame != kNoFrame) {
        if (executed_marker >= c->added_frame) {
          const uint64_t since = executed_marker - c->added_frame;
          c->frame = uint32_t(since % kIdleFrames);
          frames = int32_t(std::min<uint64_t>(since + 1, INT32_MAX));
        } else {
          c->early_frames = c->added_frame - executed_marker;
        }
      }
    } else {
      uint32_t moved = logic_frames;
      const uint64_t owed = std::min<uint64_t>(c->early_frames, moved);
      c->early_frames -= owed;
      moved -= uint32_t(owed);
      if (moved == 0) {
        if (!placed) continue;
        frames = 0;  // moved without a game frame: its pose and light stay
      } else {
        c->frame = (c->frame + moved % kIdleFrames) % kIdleFrames;
        frames = int32_t(std::min<uint32_t>(moved, INT32_MAX));
      }
    }
    // The idle loop: the frame's time on the first track.
    if (Kt2ModelAnimation* animation = c->GetAnimation(); animation != nullptr && animation->GetTrack(0) != nullptr) {
      animation->GetTrack(0)->time = motion_held_.load() ? 0.0f : float(c->frame);
    }
    c->floor = floor;
    _UpdateProbe(*c, frames);
    updater_.Add(c);
  }
  // The stage's tracks and plants move a step a frame; a window frame far
  // behind catches up at most kCatchUpFrames of them.
  uint32_t stage_steps = 0;
  if (model_ != nullptr && has_stage_anime_pending_) {
    ApplyAnimeBlock(*model_, stage_anime_pending_, stage_anime_.serial);
    stage_anime_ = stage_anime_pending_;
    has_stage_anime_pending_ = false;
  }
  if (model_ != nullptr && (logic_frames > 0 || !stage_stepped_)) {
    stage_steps = std::min(std::max(logic_frames, 1u), kCatchUpFrames);
    if (motion_held_.load() && stage_stepped_) stage_steps = 0;
    // Once the logic thread drives the stage's animation, the frame it hands
    // over is the one shown: the track is not stepped here as well.
    if (stage_anime_.serial == 0) {
      for (uint32_t i = 0; i < stage_steps; ++i) model_->UpdateAnimation();
    }
    stage_stepped_ = true;
    updater_.Add(model_);
  }
  for (BgModelObjTask& object : objects_) {
    if (object.has_pending) object.Apply(object.pending);
    object.has_pending = false;
    if (object.has_anime_pending) object.ApplyAnime(object.anime_pending);
    object.has_anime_pending = false;
    if (object.model != nullptr) updater_.Add(object.model);
  }
  for (Guest& guest : guests_) {
    const GameModelObject::Transform& t = guest.object->GetTransform();
    Op::Model* model = guest.object->GetModel();
    SetModelWorld(model, PlacementMatrix(t.position, t.rotation, t.scale));
    updater_.Add(model);
  }
  if (updater_.GetCount() == 0) return;
  updater_.StartAnimations();
  updater_.UpdateSkeletons();
  // Skirts and hair go on by the game's clock: a window frame that shows
  // several game frames steps each, one that shows none leaves them still.
  updater_.UpdateCloth(kFrameRate, std::min(logic_frames, kClothCatchUpFrames));
  updater_.FinishFrame();
  // The plants lean from the world matrices of this frame.
  if (sway_ != nullptr) {
    for (uint32_t i = 0; i < stage_steps; ++i) sway_->Step();
  }
  updater_.EndFrame();
}

void BgStageModel::DrawModels() {
  {
    // The stage's, the characters' and the objects' draw jobs go out together
    // as a few runs, one of them drawn here, and the pass sleeps at most once
    // for the rest: a wait model by model slept (and woke a worker) for each
    // model whose draw job had not run yet. The models set no render state
    // between their draws (each pushes and pops its own).
    Kt2ModelSceneTreeDrawBatch batch;
    model_->DrawMaskSet1(nullptr, nullptr, 0);
    for (Character* c : characters_) c->DrawMaskSet1(nullptr, nullptr, 0);
    for (BgModelObjTask& object : objects_) {
      if (object.model != nullptr && object.IsVisible()) object.model->DrawMaskSet1(nullptr, nullptr, 0);
    }
    for (Guest& guest : guests_) {
      if (guest.object->GetFlags() & GameModelObject::kFlagShown) guest.object->GetModel()->DrawMaskSet1(nullptr, nullptr, 0);
    }
    batch.Wait();
  }
  // Nothing is left pending here; these only cover draws made outside the batch.
  model_->WaitJobs();
  for (Character* c : characters_) c->WaitJobs();
  for (BgModelObjTask& object : objects_) {
    if (object.model != nullptr && object.IsVisible()) object.model->WaitJobs();
  }
  for (Guest& guest : guests_) {
    if (guest.object->GetFlags() & GameModelObject::kFlagShown) guest.object->GetModel()->WaitJobs();
  }
}

void BgStageModel::Draw(bool collision_lines) {
  if (!shown_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr) return;
  // A slot's model shows while its object's shown bit is set.
  if (stage_.holder != nullptr && (stage_.holder->GetFlags() & GameModelObject::kFlagShown) == 0) return;
  // The pass leaves the depth test off; the stage's solids need it.
  KtEnv* env = KtEnv::GetCurrent();
  if (env != nullptr) {
    env->PushState();
    env->SetDepthTest(1, kLessEqual);
    env->SetDepthWrite(1);
  }
  _RecordProbeUploads();
  DrawModels();
  if (env != nullptr) env->PopState();
  if (env != nullptr && collision_lines && !collision_lines_.empty()) _DrawCollisionLines(*env);
}

void BgStageModel::SetCollisionLines(std::vector<BgCollisionLineVertex> lines) {
  std::lock_guard<std::mutex> hold(lock_);
  collision_lines_.swap(lines);
}

size_t BgStageModel::GetCollisionLineVertexCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return collision_lines_.size();
}

void BgStageModel::_DrawCollisionLines(KtEnv& env) {
  const KtCameraBlock* camera = env.camera();
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  if (camera == nullptr || parameters == nullptr || env.packet() == nullptr) return;
  static const int32_t wvp_index = parameters->GetIndex("_kt_world_view_projection_matrix");
  const size_t bytes = collision_lines_.size() * sizeof(BgCollisionLineVertex);
  auto* vertices = static_cast<BgCollisionLineVertex*>(env.packet()->Alloc(bytes));
  if (vertices == nullptr) return;
  std::memcpy(vertices, collision_lines_.data(), bytes);
  // The tree lies in the stage model's space, which is the world's.
  const KtMatrix view_projection = camera->matrices[kKtCameraViewProjection];
  env.PushState();
  env.SetDepthTest(0, kCollisionCompareAlways);
  env.SetDepthWrite(0);
  env.SetBlendEnable(0, 0);
  env.SetCullMode(kCollisionCullNone);
  env.SetColorWriteMask(0, kCollisionWriteAll);
  env.SetVertexShader(GetBuiltinVertexShader(kCollisionVsPositionColour));
  env.SetPixelShader(GetBuiltinPixelShader(kCollisionPsColour));
  env.SetVertexDeclaration(GetVertexDeclarationP3C());
  env.SetDefaultDrawCallback();
  if (KtRenderState* state = env.current_state()) state->SetConstantMatrix(wvp_index, view_projection);
  env.SetVertexStream(0, vertices, sizeof(BgCollisionLineVertex), uint32_t(collision_lines_.size()));
  env.SetPrimitive(0, kCollisionLineList, 0, uint32_t(collision_lines_.size()));
  // The largest key: the opaque node plays smaller keys first, so the lines come after the stage.
  env.AddDrawCommand(nullptr, FLT_MAX, 0);
  env.PopState();
}

bool BgStageMeshDraw::PrepareDraw(KtEnv* env, Kt2ModelMesh* mesh, Kt2ModelMaterial* material,
                                  const Kt2ModelSceneTreeNode& node, const Kt2ModelDrawMatrices& matrices,
                                  const Kt2ModelSceneTreeDrawRecord& record) {
  if (touch_fields_ != nullptr) return env != nullptr && _PrepareTouchFilter(env, material, node, matrices, record);
  if (!depth_only_) return Op::ModelMeshDrawer::PrepareDraw(env, mesh, material, node, matrices, record);
  if (env == nullptr) return true;
  const Kt2ResourceItem* depth = _ShadowVertexShader(material, record);
  if (depth == nullptr) return false;
  // The material's declaration feeds the position from the same location.
  env->SetVertexShader(depth);
  if (sway_ != nullptr && depth == sway_->GetShadowVertexShader() && sway_->GetNodes() != nullptr) {
    // The plant's lean of this frame, as its colour pass drew it.
    const auto* game_material = dynamic_cast<const Op::ModelMaterial*>(material);
    sway_->GetNodes()->SetWindConstant(env, game_material != nullptr ? game_material->GetVertexAnimationType() : 0,
                                       node, matrices.world);
  }
  env->SetPixelShader(nullptr);
  env->SetCullMode(kCullFrontFaces);
  return true;
}

const Kt2ResourceItem* BgStageMeshDraw::_ShadowVertexShader(Kt2ModelMaterial* material,
                                                            const Kt2ModelSceneTreeDrawRecord& record) const {
  const Kt2ResourceItem* own_vs = nullptr;
  const Kt2ResourceItem* own_ps = nullptr;
  if (material != nullptr) material->GetShaderBlocks(record.mask_set == 0 ? 0 : 1, &own_vs, &own_ps);
  // A swaying plant casts the shadow of where it leans, not of the upright blade.
  if (sway_ != nullptr && own_vs != nullptr && own_vs == sway_->GetVertexShader() &&
      sway_->GetShadowVertexShader() != nullptr)
    return sway_->GetShadowVertexShader();
  return GetLightVertexShader(kKt2LightVsShadowDepth);
}

void BgStageModel::DrawShadowDepth() {
  if (!shown_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (model_ == nullptr || drawer_ != nullptr) return;
  // The trees keep their culling: the pass has put the cascade's light camera
  // in the env, so a node is tested against the cascade's own volume, which
  // reaches towards the light as far as its casters do. A node wholly outside
  // it would only be clipped away (the depth pass clips at near and far), so
  // skipping it leaves the map as it was.
  auto depth_only = [this](bool on) {
    stage_.drawer->SetDepthOnly(on);
    for (Character* c : characters_) c->drawer->SetDepthOnly(on);
    for (BgModelObjTask& object : objects_) {
      if (object.model != nullptr) object.drawer->SetDepthOnly(on);
    }
    for (Guest& guest : guests_) guest.drawer->SetDepthOnly(on);
  };
  depth_only(true);
  DrawModels();
  depth_only(false);
}

void BgStageModel::SetLightProbe(std::unique_ptr<KtLightProbe> probe) {
  std::unique_ptr<KtLightProbe> old;
  std::lock_guard<std::mutex> hold(lock_);
  // Each character gives its instance of the old set back before it goes.
  for (Character* c : characters_) c->GetLightProbe().SetProbe(probe.get());
  old = std::move(probe_);
  probe_ = std::move(probe);
}

void BgStageModel::_UpdateProbe(Character& c, int32_t frames) {
  if (probe_ == nullptr) return;
  // The character stands still: its light smooths towards one place, so a
  // single evaluation over the frames lands where one a frame would.
  const float middle[3] = {c.position[0], c.position[1] + kProbeHeight * c.scale, c.position[2]};
  c.GetLightProbe().Update(middle, frames);
}

void BgStageModel::_RecordProbeUploads() {
  KtEnv* env = KtEnv::GetCurrent();
  if (env == nullptr || probe_ == nullptr) return;
  for (Character* c : characters_) c->GetLightProbe().RecordUpload(*env, nullptr);
}

uint32_t BgStageFrameCount::Advance(uint64_t executed_marker) {
  if (executed_marker == kNone) return 0;
  if (last_ == kNone || executed_marker < last_) {
    const bool first = last_ == kNone;
    last_ = executed_marker;
    return first ? 1 : 0;
  }
  const uint64_t frames = executed_marker - last_;
  last_ = executed_marker;
  return frames > UINT32_MAX ? UINT32_MAX : uint32_t(frames);
}
