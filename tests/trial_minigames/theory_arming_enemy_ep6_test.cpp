// The chapter-6 opponent over the sample move table (two rows added) and a
// model that keeps its calls.
#include "trial_minigames/theory_arming_enemy_ep6.h"

#include <gtest/gtest.h>

#include <cmath>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

using q7test::TheoryBattleHost;

class RecordingModel final : public TheoryArmingOpponentModel {
 public:
  bool Exists(int32_t slot) override { return slot == 2; }
  void Place(int32_t, const float (&p)[3], const float (&)[3]) override {
    ++places;
    x = p[0];
  }
  void SetLight(int32_t, int32_t reflect, int32_t number) override {
    lines.push_back("light " + std::to_string(reflect) + " " + std::to_string(number));
  }
  void StartMotion(int32_t, int32_t motion) override { lines.push_back("motion " + std::to_string(motion)); }
  bool IsMotionEnded(int32_t) override { return ended; }
  void SetSpeed(int32_t, float speed) override { lines.push_back("speed " + std::to_string(speed)); }
  void SetCamera(const TheoryArmingCamera& c) override { camera = c; ++cameras; }

  bool ended = false;
  int32_t places = 0, cameras = 0;
  float x = 0.0f;
  TheoryArmingCamera camera;
  std::vector<std::string> lines;
};

struct EnemyFixture {
  explicit EnemyFixture(int32_t slot = 2) {
    host.texts["theory_move_pattern_ep6"] +=
        "MOVE001\t7\t2.0\t10\t100\t200\t300\t0\t90\t0\t1\t2\t10\t20\t30\t40\t50\t60\t70\n"
        "MOVE002\t65535\t1.0\t0\t500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n";
    param.StartLoad();
    for (int32_t i = 0; i < 5 && !param.IsReady(); ++i) param.Update();
    EXPECT_TRUE(param.IsReady()) << param.GetError();
    enemy.SetModelSlot(slot);
    enemy.Load();
    enemy.Place(param.GetMovePatternEp6Table());
    enemy.Show();
  }
  void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) enemy.Update();
  }
  TheoryBattleHost host;
  TheoryArmingParam param{host};
  RecordingModel model;
  TheoryArmingEnemyEp6 enemy{host, model};
};

TEST(TheoryArmingEnemyEp6, MovesEaseTheModelAndLeadTheCameraLinearly) {
  EnemyFixture f;
  EXPECT_FLOAT_EQ(f.enemy.GetCamera().position[2], -4.2f);
  EXPECT_FLOAT_EQ(f.enemy.GetCamera().fov, 72.0f);
  f.enemy.StartMove(f.param.GetMovePatternEp6Table(), 1);
  EXPECT_EQ(f.model.lines, (std::vector<std::string>{"light 1 2", "motion 7", "speed 2.000000"}));
  EXPECT_EQ(f.host.lines.size(), 1u);  // one of the three move sounds
  // Frame by frame t = 0, 0.5, 1 (and held there): the model on a half sine, the camera on a line.
  const struct {
    int32_t frames;
    float x, y, fov;
  } kCases[] = {{1, 0.0f, 0.0f, 72.0f}, {5, -0.5f, 1.0f, 71.0f}, {5, -1.0f, 2.0f, 70.0f}, {20, -1.0f, 2.0f, 70.0f}};
  for (const auto& c : kCases) {
    f.Steps(c.frames);
    EXPECT_NEAR(f.enemy.GetPosition()[0], c.x, 1e-4f) << c.frames;
    EXPECT_NEAR(f.enemy.GetPosition()[1], c.y, 1e-4f) << c.frames;
    EXPECT_NEAR(f.model.camera.fov, c.fov, 1e-3f) << c.frames;
  }
  EXPECT_FLOAT_EQ(f.model.x, -1.0f);
  // A move the table lacks leaves it where it is, silent.
  f.enemy.StartMove(f.param.GetMovePatternEp6Table(), 9);
  f.Steps(3);
  EXPECT_NEAR(f.enemy.GetPosition()[0], -1.0f, 1e-6f);
  EXPECT_EQ(f.host.lines.size(), 1u);
  // A move of 0 frames stays at its start (t is 0), without a motion for -1.
  f.model.lines.clear();
  f.enemy.StartMove(f.param.GetMovePatternEp6Table(), 2);
  f.Steps(3);
  EXPECT_NEAR(f.enemy.GetPosition()[0], -1.0f, 1e-6f);
  EXPECT_EQ(f.model.lines, (std::vector<std::string>{"light 0 0"}));
}

TEST(TheoryArmingEnemyEp6, AMotionHandsOverToStandingOnlyAfterItEnds) {
  EnemyFixture f;
  f.enemy.Break();
  EXPECT_EQ(f.host.lines.front(), "se Q7_SE_377");
  EXPECT_EQ(f.host.lines.back().rfind("voice vic_Gaya1_99_03", 0), 0u);
  f.model.ended = true;
  f.Steps(4);
  EXPECT_FALSE(f.enemy.IsMotionDone());  // the first four frames never hand over
  f.Steps(1);
  EXPECT_TRUE(f.enemy.IsMotionDone());
  EXPECT_EQ(f.model.lines.back(), "speed 1.000000");
  EXPECT_EQ(f.model.lines[f.model.lines.size() - 2], "motion 4");
  // A motion that never ends counts as done after 120 frames.
  f.model.ended = false;
  f.enemy.Final();
  f.Steps(119);
  EXPECT_FALSE(f.enemy.IsMotionDone());
  f.Steps(1);
  EXPECT_TRUE(f.enemy.IsMotionDone());
}

TEST(TheoryArmingEnemyEp6, ASlotOfMinusOneLeavesTheModelAloneButTheCameraMoves) {
  EnemyFixture f(-1);
  // Placed without a model, the camera still starts at the first row's shot
  // (a field of view of 0 would show nothing), the opponent at the origin.
  EXPECT_FLOAT_EQ(f.enemy.GetCamera().position[1], 1.4f);
  EXPECT_FLOAT_EQ(f.enemy.GetCamera().position[2], -4.2f);
  EXPECT_FLOAT_EQ(f.enemy.GetCamera().fov, 72.0f);
  EXPECT_FLOAT_EQ(f.enemy.GetPosition()[0], 0.0f);
  f.enemy.StartMove(f.param.GetMovePatternEp6Table(), 1);
  f.enemy.Break();
  f.Steps(12);
  EXPECT_EQ(f.model.places, 0);
  EXPECT_TRUE(f.model.lines.empty());
  EXPECT_GT(f.model.cameras, 0);
  EXPECT_TRUE(f.enemy.IsMotionDone());
}

TEST(TheoryArmingEnemyEp6, TheIntroSwingsTheCameraInAndEnds) {
  TheoryBattleHost host;
  RecordingModel model;
  TheoryArmingEnemyEp6 enemy{host, model};
  enemy.SetModelSlot(2);
  enemy.Load();  // ready, not shown: only the intro runs
  enemy.StartIntro(10);
  const struct {
    int32_t frames;
    float z, yaw, pitch, fov;
  } kCases[] = {{1, 4.070251f, 191.25f, 0.0f, 54.0f}, {5, 3.0894605f, 185.625f, -42.5f, 72.0f},
                {5, 2.10868f, 180.0f, -85.0f, 90.0f}};
  for (const auto& c : kCases) {
    for (int32_t i = 0; i < c.frames; ++i) enemy.Update();
    EXPECT_NEAR(model.camera.position[2], c.z, 1e-4f) << c.frames;
    EXPECT_NEAR(model.camera.yaw, c.yaw, 1e-3f) << c.frames;
    EXPECT_NEAR(model.camera.pitch, c.pitch, 1e-3f) << c.frames;
    EXPECT_NEAR(model.camera.fov, c.fov, 1e-3f) << c.frames;
  }
  EXPECT_FALSE(enemy.IsIntroRunning());
  EXPECT_EQ(model.places, 0);
  // An intro of 0 frames lands at once.
  enemy.StartIntro(0);
  enemy.Update();
  EXPECT_FALSE(enemy.IsIntroRunning());
  EXPECT_NEAR(model.camera.fov, 90.0f, 1e-4f);
}

}  // namespace
