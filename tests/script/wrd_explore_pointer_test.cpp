// The exploration pointer: the map's objects the camera sees gathered from
// left to right and stepped through round with left and right, the HUD's
// search cursor on each one's marker as the camera projects it, with its
// name's id; decide takes the object's medals, shows the decided marks and,
// once they have played (or after the frames a HUD without packages is
// given), posts the object's event.
#include <gtest/gtest.h>

#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_manager.h"
#include "script/wrd_explore_pointer.h"
#include "world/characters/camera_manager.h"
#include "world/objects/obj_model.h"
#include "world/exploration/tansaku_manager.h"

namespace {

// Medals: three at object 9, none elsewhere.
class PointerTestWorld final : public AdvFieldHudWorld {
 public:
  int32_t TakeMedals(int32_t object) override { return object == 9 ? 3 : 0; }
};

// The stage's object entries: 5 straight ahead of the camera, 9 right and
// up, 2 left; 7 behind the camera; 4 and 6 have none.
class PointerTestStage final : public TansakuManager::StageSettings {
 public:
  bool GetObject(int32_t id, TansakuManager::StageObject* out) const override {
    const float* p = id == 5 ? kAhead : id == 9 ? kRight : id == 2 ? kLeft : id == 7 ? kBehind : nullptr;
    if (p == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i) out->position[i] = p[i];
    return true;
  }
  static constexpr float kAhead[3] = {0.0f, 0.0f, 0.0f};
  static constexpr float kRight[3] = {5.0f, 2.8125f, 0.0f};
  static constexpr float kLeft[3] = {-5.0f, 0.0f, 0.0f};
  static constexpr float kBehind[3] = {0.0f, 0.0f, -20.0f};
};

class WrdExplorePointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_.SetFieldHudLinks(GameFlashManager::GetSlots(), world_);
    for (int32_t object : {5, 9, 2, 7, 4}) ObjModelManager::GetInstance()->CreateObject(object, -1);
    TansakuManager::GetInstance()->SetStageSettings(stage_);
    // Ten units back from the objects' plane, a right angle across: the
    // plane's x from -10 to 10 spans the screen, y from -5.625 to 5.625.
    camera_.TweenFov(90.0f, 0, 0);
    Aim(0.0f);
  }
  void Aim(float x) {
    camera_.GetLookAt()->SetEye(x, 0.0f, -10.0f);
    camera_.GetLookAt()->SetTarget(x, 0.0f, 0.0f);
  }
  void TearDown() override {
    ObjModelManager::Destroy();
    TansakuManager::Destroy();
  }
  WrdExplorePointer::Step Step(bool left, bool right, bool decide) {
    WrdExplorePointer::Input input;
    input.left = left;
    input.right = right;
    input.decide = decide;
    return pointer_.Update(input, ui_, *TansakuManager::GetInstance(), *ObjModelManager::GetInstance(), camera_);
  }

  PointerTestStage stage_;
  TansakuManager::StageSettings no_stage_;
  GameCamera camera_;
  PointerTestWorld world_;
  AdvUiManager ui_{0};
  WrdExplorePointer pointer_;
};

TEST_F(WrdExplorePointerTest, StepsRoundTheSeenObjectsLeftToRightWithTheCursorOnEachMarker) {
  ASSERT_EQ(Step(false, false, false), WrdExplorePointer::kPointed);
  EXPECT_EQ(pointer_.GetObjectCount(), 3);
  EXPECT_EQ(pointer_.GetPointedObject(), 2);
  // The camera arrows: shown, up blocked (the camera starts at its highest pitch).
  const AdvUiManager::FieldHudView& start = ui_.GetFieldHudView();
  EXPECT_EQ(start.arrows_shown, 1);
  EXPECT_EQ(start.arrows[0], 0);
  EXPECT_EQ(start.arrows[1] + start.arrows[2] + start.arrows[3], 3);
  EXPECT_EQ(start.guide, 1);
  struct Move {
    bool left, right;
    int32_t object;
    float x, y;
  };
  // The markers as the camera sees them: 2 a quarter across, 5 in the
  // middle, 9 three quarters across and a quarter down; 7 (behind) and 4
  // (no entry) never.
  const Move moves[] = {{false, true, 5, 960.0f, 540.0f},
                        {false, true, 9, 1440.0f, 270.0f},
                        {false, true, 2, 480.0f, 540.0f},
                        {true, false, 9, 1440.0f, 270.0f},
                        {true, false, 5, 960.0f, 540.0f}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.object);
    EXPECT_EQ(Step(m.left, m.right, false), WrdExplorePointer::kPointed);
    EXPECT_EQ(pointer_.GetPointedObject(), m.object);
    const AdvUiManager::FieldHudView& view = ui_.GetFieldHudView();
    EXPECT_EQ(view.target.mode, AdvFieldHud::kSearching);
    EXPECT_EQ(view.target.id, m.object);
    EXPECT_EQ(view.target.focus, 1);
    EXPECT_NEAR(view.target.x, m.x, 0.01f);
    EXPECT_NEAR(view.target.y, m.y, 0.01f);
    EXPECT_EQ(TansakuManager::GetInstance()->GetPendingNumber(), m.object);
  }
  // Nothing pressed: the cursor stays on its object, and no event is posted.
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_EQ(pointer_.GetPointedObject(), 5);
  EXPECT_EQ(TansakuManager::GetInstance()->GetEvent(), -1);
  // The camera moves right: the cursor follows the marker to the left.
  Aim(5.0f);
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_NEAR(ui_.GetFieldHudView().target.x, 480.0f, 0.01f);
  EXPECT_NEAR(ui_.GetFieldHudView().target.y, 540.0f, 0.01f);
  // Out of sight it stays where it was last seen.
  Aim(40.0f);
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_NEAR(ui_.GetFieldHudView().target.x, 480.0f, 0.01f);
}

TEST_F(WrdExplorePointerTest, AStageThatPlacesNoObjectOnScreenPointsAtNothing) {
  TansakuManager::GetInstance()->SetStageSettings(no_stage_);
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_EQ(pointer_.GetPointedObject(), -1);
  EXPECT_EQ(ui_.GetFieldHudView().target.focus, 0);
  EXPECT_NEAR(ui_.GetFieldHudView().target.x, 960.0f, 0.01f);
}

TEST_F(WrdExplorePointerTest, ObjectsComingIntoSightArePointedAtOnceSeen) {
  // Looking away from every marker: nothing to point at, frame after frame.
  camera_.GetLookAt()->SetEye(0.0f, 0.0f, 10.0f);
  camera_.GetLookAt()->SetTarget(0.0f, 0.0f, 20.0f);
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_EQ(Step(false, false, true), WrdExplorePointer::kNothing);
  EXPECT_EQ(pointer_.GetPointedObject(), -1);
  EXPECT_EQ(TansakuManager::GetInstance()->GetEvent(), -1);
  // The camera turns to them: the leftmost is pointed at, the cursor on it.
  Aim(0.0f);
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kPointed);
  EXPECT_EQ(pointer_.GetPointedObject(), 2);
  EXPECT_EQ(pointer_.GetObjectCount(), 3);
  EXPECT_NEAR(ui_.GetFieldHudView().target.x, 480.0f, 0.01f);
  EXPECT_EQ(ui_.GetFieldHudView().target.focus, 1);
}

TEST_F(WrdExplorePointerTest, DecideTakesTheMedalsAndPostsTheObjectsEventAfterTheMarks) {
  struct Case {
    int32_t rights;
    int32_t object, medals;
  };
  const Case cases[] = {{2, 9, 3}, {0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    TansakuManager::GetInstance()->ClearEvent();
    pointer_.Restart();
    Step(false, false, false);
    for (int32_t i = 0; i < c.rights; ++i) Step(false, true, false);
    ASSERT_EQ(Step(false, false, true), WrdExplorePointer::kInvestigated);
    EXPECT_EQ(pointer_.GetMedalsFound(), c.medals);
    EXPECT_EQ(ui_.GetFieldHudView().target.mode, AdvFieldHud::kDecided);
    // Without its packages the HUD never ends the decided marks: the event comes after a bounded wait.
    int32_t frames = 0;
    while (Step(false, false, false) != WrdExplorePointer::kPosted) ASSERT_LT(++frames, 1000);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(TansakuManager::GetInstance()->GetEventKind(), TansakuManager::kEventObject);
    EXPECT_EQ(TansakuManager::GetInstance()->GetEventId(), c.object);
    EXPECT_EQ(TansakuManager::GetInstance()->GetEvent(), 0);
  }
}

TEST_F(WrdExplorePointerTest, AMapWithoutObjectsPointsAtNothingAndDecideDoesNothing) {
  ObjModelManager::Destroy();
  EXPECT_EQ(Step(false, false, false), WrdExplorePointer::kNothing);
  EXPECT_EQ(pointer_.GetPointedObject(), -1);
  EXPECT_EQ(ui_.GetFieldHudView().target.focus, 0);
  EXPECT_EQ(Step(true, false, true), WrdExplorePointer::kNothing);
  EXPECT_EQ(TansakuManager::GetInstance()->GetEvent(), -1);
}

}  // namespace
