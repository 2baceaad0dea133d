// The program-world scene controller: the field's readiness, the hand-over
// to the player, the labels of a finished turn and the ambient play of the
// field's characters.
#include "trial/prog_world_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kernel/random.h"
#include "world/prog_world/prog_world_manager.h"

namespace {

struct FakeStory : ProgWorldStory {
  int32_t wait_mark = 1;
  int32_t flag153 = 0;
  int32_t pad_trigger = 0;
  std::vector<int32_t> jumps;
  int32_t charas[32];
  Pose poses[32];
  int32_t scene_value = 0;

  FakeStory() {
    for (int32_t& c : charas) c = -1;
  }
  void ClearWaitMark() override { wait_mark = 0; }
  int32_t GetFlag(int32_t n) override { return n == 153 ? flag153 : 0; }
  void SetPadTrigger(int32_t on) override { pad_trigger = on; }
  void JumpToNumberedLabel(int32_t label) override { jumps.push_back(label); }
  int32_t GetSlotChara(int32_t slot) override { return charas[slot]; }
  Pose GetSlotPose(int32_t slot) override { return poses[slot]; }
  int32_t GetSceneValue() override { return scene_value; }
};

class ProgWorldControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    world_ = ProgWorldManager::Create();
    world_->Clear();
    SeedRandomState(&random_, 1234);
    controller_ = ProgWorldController(&random_);
    controller_.Clear();
    controller_.state = ProgWorldController::kStateWaitField;
  }
  void TearDown() override { ProgWorldManager::Destroy(); }

  // The field ready, the script handing the scene over: the player walks.
  void HandOver() {
    controller_.Step(*world_, story_);
    controller_.go = 1;
    controller_.Step(*world_, story_);
    controller_.Step(*world_, story_);
  }

  ProgWorldManager* world_ = nullptr;
  KtRandom random_{};
  ProgWorldController controller_;
  FakeStory story_;
};

TEST_F(ProgWorldControllerTest, WaitsForTheFieldThenForTheScript) {
  world_->SetFieldReady(false);
  for (int i = 0; i < 3; ++i) controller_.Step(*world_, story_);
  EXPECT_EQ(controller_.state, ProgWorldController::kStateWaitField);
  EXPECT_EQ(story_.wait_mark, 1);
  world_->SetFieldReady(true);
  controller_.Step(*world_, story_);
  EXPECT_EQ(controller_.state, ProgWorldController::kStateWaitScript);
  EXPECT_EQ(story_.wait_mark, 0);
  controller_.Step(*world_, story_);
  EXPECT_EQ(controller_.state, ProgWorldController::kStateWaitScript);
}

TEST_F(ProgWorldControllerTest, TurnResultsJumpToTheirLabels) {
  struct Case {
    int32_t kind, id, label, pad_trigger;
  };
  const Case cases[] = {
      {2, 5, 105, 0},  // examining an object (the field's kind 2)
      {3, 5, 205, 1},  // talking to a character (kind 3) wants the pad released
      {4, 9, 300, 0},  // the menu, whatever the id
      {1, 7, 7, 0},    // any other kind: the id itself
  };
  world_->AddChara(0);
  ProgWorldChara* player = world_->FindChara(0);
  ASSERT_NE(player, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    story_.jumps.clear();
    controller_.state = ProgWorldController::kStateWaitField;
    HandOver();
    ASSERT_EQ(controller_.state, ProgWorldController::kStatePlayer);
    ASSERT_TRUE(player->IsPlayerControlled());
    story_.pad_trigger = 0;
    controller_.Step(*world_, story_);
    EXPECT_TRUE(story_.jumps.empty());
    player->EndPlayerTurn(c.kind, c.id);
    controller_.Step(*world_, story_);
    ASSERT_EQ(story_.jumps.size(), 1u);
    EXPECT_EQ(story_.jumps[0], c.label);
    EXPECT_EQ(story_.pad_trigger, c.pad_trigger);
    EXPECT_EQ(controller_.state, ProgWorldController::kStateWaitScript);
    // The turn is taken once.
    controller_.Step(*world_, story_);
    EXPECT_EQ(story_.jumps.size(), 1u);
  }
}

TEST_F(ProgWorldControllerTest, SelectionUnderFlag153) {
  struct Case {
    int32_t flag, selection, label;
  };
  const Case cases[] = {
      {1, 99, 99},  // not 299
      {1, 4, 204},
      {0, 4, -1},  // without the flag the selection is not the player's answer
      {1, -1, -1},
  };
  world_->AddChara(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    story_.jumps.clear();
    story_.flag153 = c.flag;
    world_->SetSelection(c.selection);
    controller_.state = ProgWorldController::kStateWaitField;
    HandOver();
    story_.pad_trigger = 0;
    controller_.Step(*world_, story_);
    if (c.label < 0) {
      EXPECT_TRUE(story_.jumps.empty());
      EXPECT_EQ(controller_.state, ProgWorldController::kStatePlayer);
    } else {
      ASSERT_EQ(story_.jumps.size(), 1u);
      EXPECT_EQ(story_.jumps[0], c.label);
      EXPECT_EQ(story_.pad_trigger, 1);
      EXPECT_EQ(controller_.state, ProgWorldController::kStateWaitScript);
      EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientStart);  // cancelled in the same step
    }
  }
}

TEST_F(ProgWorldControllerTest, BusyFieldAndCameraCommandKeepTheRunningControl) {
  world_->AddChara(0);
  ProgWorldChara* player = world_->FindChara(0);
  // A busy field hands over without starting the control.
  world_->SetBusy(true);
  HandOver();
  EXPECT_EQ(player->GetPlayerControlStarts(), 0);
  EXPECT_EQ(controller_.state, ProgWorldController::kStatePlayer);
  // A busy field takes no turn.
  world_->SetBusy(false);
  player->StartPlayerControl();
  world_->SetBusy(true);
  player->EndPlayerTurn(2, 1);
  controller_.Step(*world_, story_);
  EXPECT_TRUE(story_.jumps.empty());
  world_->SetBusy(false);
  controller_.Step(*world_, story_);
  ASSERT_EQ(story_.jumps.size(), 1u);
  // The camera command's skip holds for one hand-over only.
  const int32_t starts = player->GetPlayerControlStarts();
  controller_.skip_control = 1;
  controller_.go = 1;
  controller_.Step(*world_, story_);
  controller_.Step(*world_, story_);
  EXPECT_EQ(player->GetPlayerControlStarts(), starts);
  EXPECT_EQ(controller_.skip_control, 0);
  controller_.state = ProgWorldController::kStateWaitScript;
  controller_.go = 1;
  controller_.Step(*world_, story_);
  controller_.Step(*world_, story_);
  EXPECT_EQ(player->GetPlayerControlStarts(), starts + 1);
}

TEST_F(ProgWorldControllerTest, MissingPlayerKeepsWaitingAndAmbientGoesOn) {
  HandOver();
  for (int i = 0; i < 10; ++i) controller_.Step(*world_, story_);
  EXPECT_EQ(controller_.state, ProgWorldController::kStatePlayer);
  EXPECT_TRUE(story_.jumps.empty());
  EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientWait);
}

// Runs the player's state for `frames` frames and gathers every animation
// kind and direction the character of slot 1 is given.
std::vector<std::pair<int32_t, int32_t>> AmbientAnimations(ProgWorldController& controller, ProgWorldManager& world, FakeStory& story,
                                       int frames) {
  std::vector<std::pair<int32_t, int32_t>> seen;
  ProgWorldChara* chara = world.FindChara(story.charas[1]);
  int32_t last_ambient = controller.ambient_state;
  for (int i = 0; i < frames; ++i) {
    controller.Step(world, story);
    if (last_ambient == ProgWorldController::kAmbientWait &&
        controller.ambient_state == ProgWorldController::kAmbientActing && chara != nullptr) {
      seen.emplace_back(chara->GetAnimation(), chara->GetDirection());
    }
    last_ambient = controller.ambient_state;
    world.Update();  // the action ends, so the next one always starts
  }
  return seen;
}

TEST_F(ProgWorldControllerTest, AmbientActionsFollowTheSceneValue) {
  story_.charas[1] = 4;
  story_.poses[1] = {ProgWorldChara::kActionDirection, 1, 3};
  world_->AddChara(4);
  HandOver();
  auto count_kind = [](const std::vector<std::pair<int32_t, int32_t>>& seen, int32_t kind) {
    return std::count_if(seen.begin(), seen.end(), [kind](const auto& p) { return p.first == kind; });
  };
  const auto free_scene = AmbientAnimations(controller_, *world_, story_, 60 * 60 * 5);
  ASSERT_GT(free_scene.size(), 40u);
  for (const auto& [animation, direction] : free_scene) {
    EXPECT_TRUE(animation >= 2 && animation <= 5) << animation;
    if (animation != 5) {
      EXPECT_TRUE(direction >= 0 && direction <= 4) << direction;
    }
    // Character 4 looks either way of its own two directions.
    if (animation == 5) {
      EXPECT_TRUE(direction == 6 || direction == 4) << direction;
    }
  }
  EXPECT_NE(count_kind(free_scene, 4), 0);

  story_.scene_value = 1;
  const auto held = AmbientAnimations(controller_, *world_, story_, 60 * 60 * 5);
  ASSERT_GT(held.size(), 40u);
  EXPECT_EQ(count_kind(held, 4), 0);
  EXPECT_NE(count_kind(held, 5), 0);
}

TEST_F(ProgWorldControllerTest, NoCandidateWaitsAgain) {
  // Out-of-range ids and characters held still are no candidates.
  story_.charas[0] = 0;
  story_.charas[2] = 16;
  story_.charas[3] = 5;
  story_.poses[3] = {ProgWorldChara::kActionDirection, ProgWorldController::kStillAnimation, 0};
  world_->AddChara(5);
  HandOver();
  controller_.Step(*world_, story_);
  // The first wait is drawn: 120 to 300 frames.
  EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientWait);
  const int32_t first = controller_.ambient_timer;
  EXPECT_TRUE(first >= 120 && first <= 300) << first;
  for (int32_t i = 0; i < first; ++i) controller_.Step(*world_, story_);
  // No one acted: a new wait begins.
  EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientStart);
  EXPECT_EQ(world_->FindChara(5)->GetAnimation(), -1);
  controller_.Step(*world_, story_);
  EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientWait);
  EXPECT_TRUE(controller_.ambient_timer >= 120 && controller_.ambient_timer <= 300);
}

TEST_F(ProgWorldControllerTest, EndOfTurnSendsTheActingCharacterBackToItsPose) {
  story_.charas[1] = 12;
  story_.poses[1] = {ProgWorldChara::kActionFaceChara, 7, 0};  // the pose's kind and target, whatever the mode
  world_->AddChara(0);
  world_->AddChara(12);
  ProgWorldChara* chara = world_->FindChara(12);
  HandOver();
  while (controller_.ambient_state != ProgWorldController::kAmbientActing) {
    controller_.Step(*world_, story_);
    world_->Update();
  }
  EXPECT_EQ(controller_.ambient_chara, 1);
  world_->Update();
  world_->FindChara(0)->EndPlayerTurn(2, 3);
  controller_.Step(*world_, story_);
  EXPECT_EQ(story_.jumps, std::vector<int32_t>{103});
  EXPECT_EQ(chara->GetAnimation(), 7);
  EXPECT_EQ(chara->GetDirection(), 0);
  EXPECT_EQ(controller_.ambient_state, ProgWorldController::kAmbientStart);
}

}  // namespace
