// Exploration's view of the objects' markers: where the stage's object entry
// of an object lands on the virtual screen through the exploration camera,
// and when it is not seen at all.
#include <gtest/gtest.h>

#include "world/characters/camera_manager.h"
#include "world/exploration/tansaku_manager.h"

namespace {

class TargetStage final : public TansakuManager::StageSettings {
 public:
  bool GetObject(int32_t id, TansakuManager::StageObject* out) const override {
    if (id < 0 || id >= 5) return false;
    for (int32_t i = 0; i < 3; ++i) out->position[i] = kPoints[id][i];
    return true;
  }
  // Ahead; right and up; behind the eye; beyond the screen's left edge; on the eye's plane.
  static constexpr float kPoints[5][3] = {
      {0.0f, 0.0f, 0.0f}, {5.0f, 2.8125f, 0.0f}, {0.0f, 0.0f, -20.0f}, {-11.0f, 0.0f, 0.0f}, {3.0f, 0.0f, -10.0f}};
};

TEST(TansakuTargetsTest, AnObjectsMarkerLandsWhereTheCameraSeesItOrNowhere) {
  TargetStage stage;
  TansakuManager& tansaku = *TansakuManager::GetInstance();
  tansaku.SetStageSettings(stage);
  GameCamera camera;
  camera.GetLookAt()->SetEye(0.0f, 0.0f, -10.0f);
  camera.GetLookAt()->SetTarget(0.0f, 0.0f, 0.0f);
  struct Case {
    float fov;
    int32_t id;
    bool seen;
    float x, y;
  };
  const Case cases[] = {
      {90.0f, 0, true, 960.0f, 540.0f},   // straight ahead: the middle
      {90.0f, 1, true, 1440.0f, 270.0f},  // half way to the right and to the top edge
      {30.0f, 1, false, 0.0f, 0.0f},      // a narrower view leaves it off the screen
      {90.0f, 2, false, 0.0f, 0.0f},      // behind the eye
      {90.0f, 3, false, 0.0f, 0.0f},      // left of the screen
      {90.0f, 4, false, 0.0f, 0.0f},      // on the eye's own plane
      {90.0f, 7, false, 0.0f, 0.0f},      // no entry on this stage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "object " << c.id << ", field of view " << c.fov);
    camera.TweenFov(c.fov, 0, 0);
    float x = -1.0f, y = -1.0f;
    EXPECT_EQ(tansaku.ProjectObject(c.id, camera, &x, &y), c.seen);
    if (c.seen) {
      EXPECT_NEAR(x, c.x, 0.01f);
      EXPECT_NEAR(y, c.y, 0.01f);
    } else {
      EXPECT_EQ(x, -1.0f);
    }
  }
  TansakuManager::Destroy();
}

}  // namespace
