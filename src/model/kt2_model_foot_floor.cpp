#include "model/kt2_model_foot_floor.h"

#include <algorithm>
#include <cmath>

#include "collision/world/tree_ray_cast.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_model.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
// Toe joints of the IK's two targets: right (target 0), left (target 1).
constexpr int32_t kToeMembers[2] = {3, 6};
constexpr KtVector kWorldUp = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr float kNoFloor = 3.4028235e38f;
// Where the floor rays start around the point: there, and 1/64 to either
// side along x and z (a foot at a step's edge finds the step).
constexpr float kFloorRaySpread = 1.0f / 64.0f;
constexpr KtVector kFloorRayOffsets[5] = {{0.0f, 0.0f, 0.0f, 0.0f},
                                          {kFloorRaySpread, 0.0f, 0.0f, 0.0f},
                                          {-kFloorRaySpread, 0.0f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, kFloorRaySpread, 0.0f},
                                          {0.0f, 0.0f, -kFloorRaySpread, 0.0f}};

KtVector TransformPoint(const KtVector& p, const KtMatrix& m) {
  KtVector in{p.x, p.y, p.z, 1.0f}, out;
  Vec4Transform(&out, &in, &m);
  return out;
}

}  // namespace

KtMatrix Kt2ModelStandingMatrix(float x, float y, float z, float yaw, float scale) {
  const float c = std::cos(yaw * kDegrees), s = std::sin(yaw * kDegrees);
  return KtMatrix{{{c * scale, 0, -s * scale, 0}, {0, scale, 0, 0}, {s * scale, 0, c * scale, 0}, {x, y, z, 1}}};
}

int32_t Kt2ModelFindFloor(KtCollisionTreeNode* floor, const KtMatrix& world, const KtVector& point, float reach,
                          float* height) {
  if (floor == nullptr) return 0;
  // The tree lies in its own space: the rays go there and the hit comes back.
  KtMatrix inverse;
  MatrixInverse(&inverse, &world, true);
  float best = kNoFloor;
  KtRay nearest{};
  for (const KtVector& offset : kFloorRayOffsets) {
    const float x = point.x + offset.x, z = point.z + offset.z;
    const KtVector top = TransformPoint(KtVector{x, point.y + reach, z, 1.0f}, inverse);
    const KtVector below = TransformPoint(KtVector{x, point.y + reach - 1.0f, z, 1.0f}, inverse);
    // A unit direction: the tree's casts measure every kind alike then.
    KtVector down{below.x - top.x, below.y - top.y, below.z - top.z, 0.0f};
    const float length = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
    if (!(length > 0.0f)) return 0;
    down = KtVector{down.x / length, down.y / length, down.z / length, 0.0f};
    const KtRay ray{top, down};
    float distance;
    // Distances in the tree's space: its scale is the same along each ray.
    if (RayCastTree(ray, floor, &distance, nullptr, nullptr, nullptr) && distance < best) {
      best = distance;
      nearest = ray;
    }
  }
  if (!(best < kNoFloor)) return 0;
  const KtVector at{nearest.origin.x + nearest.direction.x * best, nearest.origin.y + nearest.direction.y * best,
                    nearest.origin.z + nearest.direction.z * best, 1.0f};
  *height = TransformPoint(at, world).y;
  return 1;
}

int32_t Kt2ModelFindFloor(Kt2Model& floor, const KtVector& point, float reach, float* height) {
  const KtMatrix& world = floor.GetModelScene()->GetWorldMatrix();
  int32_t found = 0;
  for (uint32_t i = 0; i < floor.GetCollisionMeshCount(); ++i) {
    Kt2ModelCollisionMesh* mesh = floor.GetCollisionMesh(i);
    if (mesh == nullptr) continue;
    for (uint32_t c = 0; c < mesh->GetRootCellCount(); ++c) {
      float h;
      if (Kt2ModelFindFloor(mesh->GetRootCell(c), world, point, reach, &h) && (found == 0 || h > *height)) {
        *height = h;
        found = 1;
      }
    }
  }
  return found;
}

int32_t Kt2ModelFootFloor::SetUp(Kt2Model* character) {
  if (ik_.SetUp(character) == 0) return 0;
  Kt2ModelSkeletonManager* skeletons = character->GetModelScene()->GetSkeletonManager();
  for (int32_t foot = 0; foot < 2; ++foot) {
    const KtMatrix* inverse_bind = skeletons->GetInverseBind(uint32_t(ik_.GetMemberJoint(kToeMembers[foot])));
    KtMatrix bind;
    MatrixInverse(&bind, inverse_bind, true);
    toe_height_[foot] = bind.m[3][1];
  }
  return 1;
}

bool Kt2ModelFootFloor::Place(Kt2Model& character, Kt2ModelFloor& floor, float x, float fallback_y, float z, float yaw,
                              float scale) {
  Kt2ModelScene* scene = character.GetModelScene();
  KtMatrix world = Kt2ModelStandingMatrix(x, fallback_y, z, yaw, scale);
  base_y_ = fallback_y;
  bool on_floor = ik_.IsReady();
  float floors[2] = {fallback_y, fallback_y};
  if (on_floor) {
    Kt2ModelSkeletonManager* skeletons = scene->GetSkeletonManager();
    for (int32_t foot = 0; foot < 2 && on_floor; ++foot) {
      const KtMatrix* toe = skeletons->GetMatrix(uint32_t(ik_.GetMemberJoint(kToeMembers[foot])),
                                                 Kt2ModelSkeletonManager::kModel);
      const KtVector at = TransformPoint(KtVector{toe->m[3][0], toe->m[3][1], toe->m[3][2], 1.0f}, world);
      targets_[foot] = KtVector{at.x, 0.0f, at.z, 1.0f};
      on_floor = floor.Find(KtVector{at.x, fallback_y, at.z, 1.0f}, kReach, &floors[foot]) != 0;
    }
  }
  if (on_floor) {
    base_y_ = std::min(floors[0], floors[1]);
    world.m[3][1] = base_y_;
  }
  scene->SetWorldMatrix(world);
  // The trees' roots take the new parent at the next world-matrix update.
  for (uint32_t i = 0; i < character.GetSceneTreeCount(); ++i) {
    if (Kt2ModelSceneTreeNode* root = character.GetSceneTree(i)->GetNode(0)) {
      root->state |= Kt2ModelSceneTreeNode::kLocalChanged;
      root->MarkChanged();
    }
  }
  if (!on_floor) return false;
  for (int32_t foot = 0; foot < 2; ++foot) targets_[foot].y = floors[foot] + toe_height_[foot] * scale;
  ik_.SetFirstRun();
  ik_.SetTargetDirections(kWorldUp, kWorldUp, 1.0f);
  ik_.SetTargetsAndCalc(targets_[0], targets_[1], tolerance, iterations);
  ik_.Apply();
  return true;
}
