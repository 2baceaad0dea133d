// The cut-in screen's view of the story: the panels' label records in the
// script state, the script's speed and fast-forward, the scene restore, the
// character effects taken down on closing, the models' readiness and the
// busy flag; and of the 3D world: the cameras the views render, the
// character each view shows and the player placed with its camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/wrd_cutin_story.h"
#include "support/log_capture.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "wrd_chara_fixture.h"

namespace {

using q7test::kAsha;

class WrdCutInStoryTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    q7test::WrdCharaTest::SetUp();
    made_ = std::make_unique<WrdCutInStory>(*manager_);
  }
  void TearDown() override {
    TansakuManager::Destroy();
    q7test::WrdCharaTest::TearDown();
  }
  WrdCutInStory& Story() { return *made_; }
  static const KtCameraLookAt& LookOf(int32_t camera) {
    return *CameraManager::GetInstance()->GetCamera(camera)->GetLookAt();
  }
  std::unique_ptr<WrdCutInStory> made_;
};

TEST_F(WrdCutInStoryTest, PanelLabelsGoToTheScriptStatesRecords) {
  Story().StorePanelLabel(0, "fl_in_1");
  Story().StorePanelLabel(2, "fl_talk");
  EXPECT_STREQ(state_->kinema_text[0], "fl_in_1");
  EXPECT_STREQ(state_->kinema_text[2], "fl_talk");

  const std::string long_label(sizeof(state_->kinema_text[1]), 'x');
  Story().StorePanelLabel(1, "fl_wait");
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { Story().StorePanelLabel(1, long_label.c_str()); });
  EXPECT_STREQ(state_->kinema_text[1], "fl_wait") << "a label that does not fit leaves the record as it was";
  EXPECT_NE(log.find("panel 1's label is longer than 99 characters"), std::string::npos) << log;

  Story().StorePanelLabel(3, "fl_in");
  Story().StorePanelLabel(-1, "fl_in");
  Story().StorePanelLabel(0, nullptr);
  EXPECT_STREQ(state_->kinema_text[0], "fl_in_1") << "panels outside 0-2 and no label change nothing";
}

TEST_F(WrdCutInStoryTest, TheScreenRunsAtTheScriptsSpeed) {
  EXPECT_FLOAT_EQ(Story().GetSpeedFactor(), manager_->Story().speed_factor);
  EXPECT_FALSE(Story().IsSkipping());
  manager_->Story().speed_factor = 6.0f;
  EXPECT_FLOAT_EQ(Story().GetSpeedFactor(), 6.0f);
  EXPECT_TRUE(Story().IsSkipping());
  EXPECT_FALSE(Story().IsRestoringScene());
  manager_->Restore().restore_state = 3;
  EXPECT_TRUE(Story().IsRestoringScene());
  manager_->Restore().restore_state = 0;
}

TEST_F(WrdCutInStoryTest, ClosingTakesDownEveryCharacterEffect) {
  for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
    state_->chara_effect_entry[s] = s + 1;
    runtime_->chara_effect_handle[s] = s;
  }
  Story().ClearCharaEffects();
  for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
    EXPECT_EQ(state_->chara_effect_entry[s], -1) << s;
    EXPECT_EQ(runtime_->chara_effect_handle[s], -1) << s;
  }
}

TEST_F(WrdCutInStoryTest, ModelsReadyAndTheBusyFlag) {
  Ready(kAsha, 1);
  EXPECT_TRUE(Story().AreCharaModelsReady());
  EXPECT_EQ(Story().IsCutInBusy(), 0);
  Story().SetCutInBusy(5);
  EXPECT_EQ(Story().IsCutInBusy(), 1);
  Story().SetCutInBusy(0);
  EXPECT_EQ(Story().IsCutInBusy(), 0);
}

// The screen opening, playing a panel's label or fading holds the script of
// the adventure scenes (the story's own busy flag, which the screen sets).
TEST_F(WrdCutInStoryTest, TheBusyFlagHoldsTheAdventureScenesScript) {
  for (const int16_t kind : {1, 3}) {
    SCOPED_TRACE(kind);
    Load("LOG\nlabel lab_A\nLOG\n");
    manager_->Story().step_started = 1;  // else the run's first step clears the scene kind
    state_->scene_kind = kind;
    manager_->Scene().GetCutInStory().SetCutInBusy(1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(state_->pc[0], 0) << "held while the screen is busy";
    manager_->Scene().GetCutInStory().SetCutInBusy(0);
    Frame();
    EXPECT_GT(state_->pc[0], 0) << "the script runs once the screen is idle";
  }
}

TEST_F(WrdCutInStoryTest, CamerasRenderTheViewsTheScreenGivesThem) {
  CameraManager* cameras = CameraManager::GetInstance();
  for (int32_t c = 0; c < CameraManager::kCameraCount; ++c)
    EXPECT_EQ(cameras->GetCamera(c)->GetViewIndex(), c < 3 ? c : -1) << "camera " << c << " at first";
  Story().SetCameraView(0, 0);
  Story().SetCameraView(1, -1);
  Story().SetCameraView(2, 7);
  Story().SetCameraView(12, 1);
  EXPECT_EQ(cameras->GetCamera(0)->GetViewIndex(), 0);
  EXPECT_EQ(cameras->GetCamera(1)->GetViewIndex(), -1);
  EXPECT_EQ(cameras->GetCamera(2)->GetViewIndex(), -1) << "a view outside 0-2 is none";
  Story().SetCameraView(1, 1);
  EXPECT_EQ(cameras->GetCamera(1)->GetViewIndex(), 1);
}

TEST_F(WrdCutInStoryTest, EachViewShowsOnlyItsPanelsCharacter) {
  const int32_t asha = Ready(kAsha, 1);
  const int32_t hero = Ready(q7test::kHero, 1);
  // Characters 21-25 are one group: any of them brings the others.
  CharaModel* group_a = models_->GetCharaModel(models_->LoadModel(22, 0, -1));
  CharaModel* group_b = models_->GetCharaModel(models_->LoadModel(25, 0, -1));
  ASSERT_NE(group_a, nullptr);
  ASSERT_NE(group_b, nullptr);
  models_->Update();
  CharaModel* a = ModelOf(asha);
  CharaModel* h = ModelOf(hero);
  for (int32_t v = 0; v < 3; ++v) EXPECT_TRUE(a->IsViewVisible(v) && h->IsViewVisible(v)) << "view " << v;

  Story().ShowOnlyChara(1, kAsha);
  Story().ShowOnlyChara(2, 23);
  Story().ShowOnlyChara(0, -1);
  Story().ShowOnlyChara(3, kAsha);
  const struct {
    const CharaModel* model;
    bool views[3];
  } kShown[] = {
      {a, {false, true, false}},
      {h, {false, false, false}},
      {group_a, {false, false, true}},
      {group_b, {false, false, true}},
  };
  for (const auto& c : kShown) {
    for (int32_t v = 0; v < 3; ++v) EXPECT_EQ(c.model->IsViewVisible(v), c.views[v]) << c.model->GetCharaId() << " " << v;
  }
  Story().ClearCharaViews();
  for (const auto& c : kShown) {
    for (int32_t v = 0; v < 3; ++v) EXPECT_TRUE(c.model->IsViewVisible(v)) << "closed: " << c.model->GetCharaId();
  }
}

// A stage with start point 4 and the look-at point 0; its control record
// says walk or look control.
class CutInTestStageSettings final : public TansakuManager::StageSettings {
 public:
  explicit CutInTestStageSettings(int32_t control) : control_(control) {}
  bool GetStartPoint(int32_t id, TansakuManager::StartPoint* out) const override {
    if (id != 4) return false;
    *out = TansakuManager::StartPoint{{2.0f, 0.5f, -3.0f}, 90.0f, 0.0f, 45.0f};
    return true;
  }
  bool GetLookAtPoint(int32_t id, TansakuManager::LookAtPoint* out) const override {
    if (id != 0) return false;
    *out = TansakuManager::LookAtPoint{{1.0f, 0.0f, 1.0f}, -4.0f};
    return true;
  }
  bool GetControlRecord(TansakuManager::ControlRecord* out) const override {
    out->control_mode = control_;
    return true;
  }

 private:
  int32_t control_;
};

TEST_F(WrdCutInStoryTest, ThePlayerIsPlacedAtItsStartPointWithItsCamera) {
  TansakuManager* explore = TansakuManager::GetInstance();
  // Walk control: the eye 1.5 over the start point (and the height offset), looking along its yaw.
  const CutInTestStageSettings walk(TansakuManager::kWalkControl);
  explore->SetStageSettings(walk);
  explore->PlacePlayer(4, 0, 0, 0.0f, 0.25f, 0.0f, 0);
  EXPECT_EQ(explore->GetStartPoint(), 4);
  const KtVector& eye = LookOf(0).GetEye();
  const KtVector& target = LookOf(0).GetTarget();
  EXPECT_FLOAT_EQ(eye.x, 2.0f);
  EXPECT_FLOAT_EQ(eye.y, 2.25f);
  EXPECT_FLOAT_EQ(eye.z, -3.0f);
  EXPECT_NEAR(target.x - eye.x, 1.0f, 1e-5f);
  EXPECT_NEAR(target.z - eye.z, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(CameraManager::GetInstance()->GetCamera(0)->GetFov(), 45.0f) << "the start point's";
  EXPECT_FLOAT_EQ(explore->GetCameraPose().x, 2.0f) << "camera 0 is the one the minimap follows";
  EXPECT_FLOAT_EQ(explore->GetCameraPose().yaw, 90.0f);

  // The cut-in's panels: the player where it stands, its camera into views 1 and 2.
  Story().PlacePlayer(1);
  Story().PlacePlayer(2);
  EXPECT_EQ(explore->GetStartPoint(), 4) << "start point -1 keeps the one before";
  for (int32_t camera : {1, 2}) {
    EXPECT_FLOAT_EQ(LookOf(camera).GetEye().x, 2.0f) << camera;
    EXPECT_FLOAT_EQ(LookOf(camera).GetEye().y, 2.0f) << camera;
  }

  // Look control: from the look-at point (raised to eye height) back along the yaw by its distance.
  const CutInTestStageSettings look(TansakuManager::kLookControl);
  explore->SetStageSettings(look);
  explore->PlacePlayer(4, 0, 0, 1.0f, 0.0f, 30.0f, 0);
  EXPECT_FLOAT_EQ(LookOf(0).GetEye().x, 1.0f - (1.0f - 4.0f));
  EXPECT_FLOAT_EQ(LookOf(0).GetEye().y, 1.5f);
  EXPECT_NEAR(LookOf(0).GetEye().z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(CameraManager::GetInstance()->GetCamera(0)->GetFov(), 30.0f);

  // A stage without settings: walk control at the stage's middle, the player unplaced (w 0).
  const TansakuManager::StageSettings none;
  explore->SetStageSettings(none);
  explore->PlacePlayer(7, 0, 0, 0.0f, 0.0f, 0.0f, 0);
  EXPECT_FLOAT_EQ(LookOf(0).GetEye().x, 0.0f);
  EXPECT_FLOAT_EQ(LookOf(0).GetEye().y, 1.5f);
  EXPECT_FLOAT_EQ(LookOf(0).GetEye().z, 0.0f);
  EXPECT_FLOAT_EQ(explore->GetPlayer().position[3], 0.0f);
  EXPECT_EQ(explore->GetPlayer().control_mode, TansakuManager::kWalkControl);
}

// The screen settled: each panel's view gets its own camera, and the
// records say so in the script state (a continued scene has them); closing
// puts the records back and leaves the cameras to the screen.
TEST_F(WrdCutInStoryTest, CutInCamerasBindEachPanelsViewAndTheRecordsFollow) {
  CameraManager* cameras = CameraManager::GetInstance();
  for (auto& record : state_->kinema_pairs) {
    record[0] = -1;
    record[1] = WrdCutInStory::kOwnCamera;
  }
  const struct {
    int32_t with_view0;
    int32_t first;  // the first view set
  } cases[] = {{0, 1}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with_view0);
    for (int32_t v = 0; v < 3; ++v) Story().SetCameraView(v, -1);  // as the opening left them
    Story().SetCutInCameras(1, c.with_view0);
    for (int32_t v = 0; v < 3; ++v) {
      const bool set = v >= c.first;
      EXPECT_EQ(cameras->GetCamera(v)->GetViewIndex(), set ? v : -1) << v;
      EXPECT_EQ(state_->kinema_pairs[v][0], set ? v : -1) << v;
      EXPECT_EQ(state_->kinema_pairs[v][1], set ? WrdCutInStory::kCutInCamera : WrdCutInStory::kOwnCamera) << v;
    }
    Story().SetCameraView(1, -1);
    Story().SetCutInCameras(0, 0);
    for (int32_t v = 0; v < 3; ++v) {
      EXPECT_EQ(state_->kinema_pairs[v][0], -1) << v;
      EXPECT_EQ(state_->kinema_pairs[v][1], WrdCutInStory::kOwnCamera) << v;
    }
    EXPECT_EQ(cameras->GetCamera(1)->GetViewIndex(), -1) << "closing leaves the cameras where the screen put them";
  }
}

// Every panel's view is bound to its position's camera while the screen
// shows (view 0's too, the record aside), once however often it is set, and
// closing releases them all.
TEST_F(WrdCutInStoryTest, TheCutInBindsEveryPanelsCameraOnceAndClosingReleasesThem) {
  EXPECT_EQ(Story().GetHandedCameras(), 0u);
  Story().SetCutInCameras(1, 0);
  EXPECT_EQ(Story().GetHandedCameras(), 7u);
  Story().SetCutInCameras(1, 1);
  EXPECT_EQ(Story().GetHandedCameras(), 7u);
  Story().SetCutInCameras(0, 0);
  EXPECT_EQ(Story().GetHandedCameras(), 0u);
}

}  // namespace
