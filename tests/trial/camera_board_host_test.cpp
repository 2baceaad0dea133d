// The statement boards' views and the panic debate's aimed lane in the game:
// where the split views put the cameras (one view on the left, two on the
// right). A table of points: each lane's region, the dividers' gaps (no
// lane), off the screen; and a point mapped into the part of its view's
// picture shown there.
#include <gtest/gtest.h>

#include <string>

#include "fake_statement_sprites.h"
#include "statement_table_fill.h"
#include "trial/camera_board_host.h"
#include "trial/game_trial_debate_runner.h"
#include "trial/nonstop_debate_court.h"
#include "trial/saiban_aim_cursor.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"
#include "trial/trial_split_view.h"
#include "trial_test_pad.h"
#include "world/characters/camera_manager.h"

namespace {

// The split view's quads straight into the game cameras, as the game's link does.
class CameraQuads final : public TrialSplitViewCameras {
 public:
  void SetScreenQuad(int32_t camera, const TrialQuad& quad) override {
    float points[GameCamera::kRectWords];
    if (GameCamera* c = _Camera(camera, quad, points)) c->TweenScreenQuad(points, 0, 0);
  }
  void SetViewQuad(int32_t camera, const TrialQuad& quad) override {
    float points[GameCamera::kRectWords];
    if (GameCamera* c = _Camera(camera, quad, points)) c->TweenSourceQuad(points, 0, 0);
  }

 private:
  static GameCamera* _Camera(int32_t camera, const TrialQuad& quad, float (&points)[GameCamera::kRectWords]) {
    for (int32_t i = 0; i < 4; ++i) {
      points[2 * i] = quad.corner[i].x;
      points[2 * i + 1] = quad.corner[i].y;
    }
    return CameraManager::GetInstance()->GetCamera(camera);
  }
};

class CameraBoardHostTest : public testing::Test {
 protected:
  void SetUp() override {
    cameras = CameraManager::Create();
    cameras->SetAllCamerasEnabled(true);
    // Divider A upright at the centre, 20 wide; divider B level at the
    // centre, 20 high: lane 0 the left half, lane 1 the top right, lane 2
    // the bottom right.
    CameraQuads quads;
    TrialSplitView split;
    split.Set({0.0f, 0.0f}, 0.0f, 0.0f, 1, 20.0f, 20.0f, 0, 0.0f, 0.0f, /*layout=*/3, quads);
  }
  void TearDown() override { CameraManager::Destroy(); }

  CameraManager* cameras = nullptr;
};

struct PointCase {
  const char* name;
  float x, y;  // on the 1920 x 1080 virtual screen
  int32_t lane;
};

const PointCase kPoints[] = {
    {"left half, high", 400.0f, 100.0f, 0},
    {"left half, low", 900.0f, 1000.0f, 0},
    {"top right", 1500.0f, 200.0f, 1},
    {"top right, just past divider A", 985.0f, 530.0f, 1},
    {"bottom right", 1500.0f, 900.0f, 2},
    {"bottom right, centre of the foot", 1000.0f, 1070.0f, 2},
    {"divider A's gap", 970.0f, 300.0f, -1},
    {"divider B's gap", 1500.0f, 550.0f, -1},
    {"off the screen", -5.0f, 540.0f, -1},
};

TEST_F(CameraBoardHostTest, ThePointsFallInTheRegionsTheSplitViewsGiveTheCameras) {
  CameraBoardHost host(cameras);
  for (const PointCase& c : kPoints) {
    SCOPED_TRACE(c.name);
    const float point[2] = {c.x, c.y};
    EXPECT_EQ(host.GetViewAt(point), c.lane);
  }
  // The top right's picture is centred in its view: its region's middle
  // (490, -272 from the screen's centre) is the picture's middle.
  const float point[2] = {1500.0f, 200.0f};
  float mapped[2] = {};
  ASSERT_TRUE(host.ScreenToView(1, point, mapped));
  EXPECT_FLOAT_EQ(mapped[0], 1500.0f - 490.0f);
  EXPECT_FLOAT_EQ(mapped[1], 200.0f + 272.0f);
  // With camera 0 off (a minigame has the screen) the one full-screen view stands.
  cameras->GetCamera(0)->SetEnabled(false);
  EXPECT_EQ(host.GetViewAt(point), 0);
  EXPECT_TRUE(host.ScreenToView(0, point, mapped));
  EXPECT_FLOAT_EQ(mapped[0], 1500.0f);
}

TEST_F(CameraBoardHostTest, ThePanicAimsAtTheLaneWhoseViewIsUnderTheCursor) {
  q7test::TrialTestPad pad;
  TrialHudLink hud;
  TrialSoundCalls sounds;
  q7test::FakeStatementSprites sprites;
  TrialController trial;
  CameraBoardHost host(cameras);
  GameTrialDebateRunner runner{trial, {pad.input(), hud, trial, sounds, NoNonstopDebateCourt(), sprites, host}};
  trial.SetDebateRunner(runner);
  for (int32_t lane = 0; lane < TrialController::kPanicLanes; ++lane) {
    TrialDebateArea& area = trial.PanicLane(lane);
    area.count = 1;
    area.time_limit = 20;
    area.statements[0] = TrialStatementData{};
    area.statements[0].answer_bullet = -1;
    area.statements[0].duration = 60.0f;
    TrialStatementTable* table = trial.GetStatementTable(1, lane);
    ASSERT_NE(table, nullptr);
    q7test::FillStatementTable(table, {u"Line"});
  }
  trial.phase = 40;
  runner.Start(TrialDebateRunner::kNonstop, NonstopDebate::kMassPanic);
  for (int32_t i = 0; i < 40 && !runner.IsReady(TrialDebateRunner::kNonstop); ++i) runner.Update();
  ASSERT_TRUE(runner.IsReady(TrialDebateRunner::kNonstop));
  SaibanAimCursor* cursor = runner.Nonstop().GetCursor();
  ASSERT_NE(cursor, nullptr);
  for (const PointCase& c : kPoints) {
    SCOPED_TRACE(c.name);
    cursor->shownX = c.x;
    cursor->shownY = c.y;
    EXPECT_EQ(runner.GetAimLane(), c.lane);
  }
}

}  // namespace
