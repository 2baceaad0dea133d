#include "model/kt2_model_foot_floor.h"

#include <algorithm>
#include <cmath>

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

int32_t Kt2ModelFindFloor(Kt2Model& floor, const KtVector& point, float reach, float* height) {
  const uint32_t count = floor.GetCollisionMeshCount();
  if (count == 0) return 0;
  // The collision meshes lie in the model's space: the ray goes there and the hit comes back.
  const KtMatrix& world = floor.GetModelScene()->GetWorldMatrix();
  KtMatrix inverse;
  MatrixInverse(&inverse, &world, true);
  const KtVector top = TransformPoint(KtVector{point.x, point.y + reach, point.z, 1.0f}, inverse);
  const KtVector below = TransformPoint(KtVector{point.x, point.y + reach - 1.0f, point.z, 1.0f}, inverse);
  const KtRay ray{top, KtVector{below.x - top.x, below.y - top.y, below.z - top.z, 0.0f}};
  float best = 3.4028235e38f;
  bool hit = false;
  for (uint32_t i = 0; i < count; ++i) {
    const Kt2ModelCollisionMesh* mesh = floor.GetCollisionMesh(i);
    float t;
    if (mesh != nullptr && mesh->CastRay(ray, &t) && t < best) {
      best = t;
      hit = true;
    }
  }
  if (!hit) return 0;
  const KtVector at{top.x + ray.direction.x * best, top.y + ray.direction.y * best, top.z + ray.direction.z * best,
                    1.0f};
  *height = TransformPoint(at, world).y;
  return 1;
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

bool Kt2ModelFootFloor::Place(Kt2Model& character, Kt2Model& floor, float x, float fallback_y, float z, float yaw,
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
      on_floor = Kt2ModelFindFloor(floor, KtVector{at.x, fallback_y, at.z, 1.0f}, kReach, &floors[foot]) != 0;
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
