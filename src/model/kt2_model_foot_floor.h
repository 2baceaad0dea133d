#pragma once
// Feet on a stepped floor. Kt2ModelFindFloor asks a collision tree for the
// floor under a point as the 3D world places a character: five rays straight
// down from `reach` above the point, one there and one 1/64 to either side
// along x and z, the smallest distance (a floor higher than the point up to
// `reach` counts, so a foot finds the top of a step it is standing into).
//
// Kt2ModelFootFloor stands a two-legged character on such a floor through
// its foot IK (Kt2ModelFootIk, the eight named joints). Once a frame, after
// the skeleton job and before the cloth:
//
//   feet.Place(character, floor, x, z, yaw, scale);  // base height, IK, locals
//   character.UpdateSkeleton(0); character.FinishSkeleton();  // model matrices again
//
// The base (the model's origin) stands on the lower of the two floors under
// the toes, so a leg only ever bends to reach a higher floor, never stretches;
// each toe is then aimed at the floor under it plus the toe's height above
// the base in the bind pose, its up axis at the world's up.
#include <cstdint>

#include "collision/world/collision_tree_node.h"
#include "kernel/engine_math.h"
#include "model/kt2_model_foot_ik.h"

class Kt2Model;

// 1 with the floor's height at the point's x and z; 0 when no entry below
// the cell lies under the point (within `reach` above it or anywhere below).
// The tree lies in a space that `world` places in the world (rows: row
// vectors); the cell is refitted, so one thread at a time asks it.
int32_t Kt2ModelFindFloor(KtCollisionTreeNode* floor, const KtMatrix& world, const KtVector& point, float reach,
                          float* height);
// The same over a model's collision meshes (each mesh's cells, placed by the
// model's world matrix): the highest floor any of them has.
int32_t Kt2ModelFindFloor(Kt2Model& floor, const KtVector& point, float reach, float* height);

// What a character stands on: the floor's height under a point (as
// Kt2ModelFindFloor). The default has no floor anywhere.
class Kt2ModelFloor {
 public:
  virtual ~Kt2ModelFloor() = default;
  virtual int32_t Find(const KtVector& point, float reach, float* height) {
    (void)point, (void)reach, (void)height;
    return 0;
  }
};

// A collision tree's cell as the floor (the stage's tree).
class Kt2ModelTreeFloor final : public Kt2ModelFloor {
 public:
  Kt2ModelTreeFloor(KtCollisionTreeNode* cell, const KtMatrix& world) : cell_(cell), world_(world) {}
  void Set(KtCollisionTreeNode* cell, const KtMatrix& world) {
    cell_ = cell;
    world_ = world;
  }
  int32_t Find(const KtVector& point, float reach, float* height) override {
    return cell_ != nullptr ? Kt2ModelFindFloor(cell_, world_, point, reach, height) : 0;
  }

 private:
  KtCollisionTreeNode* cell_;
  KtMatrix world_;
};

// A model's collision meshes as the floor.
class Kt2ModelMeshFloor final : public Kt2ModelFloor {
 public:
  explicit Kt2ModelMeshFloor(Kt2Model& model) : model_(model) {}
  int32_t Find(const KtVector& point, float reach, float* height) override {
    return Kt2ModelFindFloor(model_, point, reach, height);
  }

 private:
  Kt2Model& model_;
};

class Kt2ModelFootFloor {
 public:
  // How far above a toe the floor ray starts: taller steps are walls.
  static constexpr float kReach = 0.5f;

  // 1 when the character has the foot-IK joints (then Place works), else 0.
  int32_t SetUp(Kt2Model* character);
  bool IsReady() const { return ik_.IsReady(); }

  // Stands the character at (x, z) turned by `yaw` degrees and scaled by
  // `scale` on the floor: sets the scene's world
  // matrix with the base height found and solves the feet onto the floor
  // (the solved locals written back). Without a floor under either toe the
  // base keeps `fallback_y` and the IK is not run. The skeleton job must
  // have run this frame; the caller runs it again for the model matrices.
  // True when the IK ran.
  bool Place(Kt2Model& character, Kt2ModelFloor& floor, float x, float fallback_y, float z, float yaw, float scale);
  // On a model's collision meshes.
  bool Place(Kt2Model& character, Kt2Model& floor, float x, float fallback_y, float z, float yaw, float scale) {
    Kt2ModelMeshFloor meshes(floor);
    return Place(character, meshes, x, fallback_y, z, yaw, scale);
  }

  // This frame's targets (right toe, left toe) and base height.
  const KtVector& GetTarget(int32_t foot) const { return targets_[foot & 1]; }
  float GetBaseHeight() const { return base_y_; }
  Kt2ModelFootIk& GetIk() { return ik_; }

  float tolerance = 0.001f;
  int32_t iterations = 10;

 private:
  Kt2ModelFootIk ik_;
  float toe_height_[2] = {0.0f, 0.0f};
  KtVector targets_[2] = {};
  float base_y_ = 0.0f;
};

// The world matrix of a character standing at (x, y, z), turned by `yaw`
// degrees about the vertical and scaled by `scale` (row vectors).
KtMatrix Kt2ModelStandingMatrix(float x, float y, float z, float yaw, float scale);
