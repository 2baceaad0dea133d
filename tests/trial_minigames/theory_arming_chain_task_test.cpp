// The chains' draw task as the logic thread reaches it through posted
// commands held until the "window thread" runs them: the task exists only
// once the create command ran; the records pushed reach it; a chain object
// and its view deleted before their commands ran (the battle ended in the
// same frame) leave commands that end the task without touching either; the
// opponent's position goes over with the records.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/task.h"
#include "support/holding_poster.h"
#include "trial_minigames/theory_arming_chain_task.h"

namespace {

// A parent for the task (the game's task root in the game).
class Root final : public KtTask {
 public:
  Root() : KtTask(static_cast<KtTask*>(nullptr), "root") {}
};

TheoryArmingChainEp6Task* OnlyChild(Root& root) {
  KtTask* child = root.GetFirstChild();
  return child != nullptr && child->GetNext() == nullptr ? static_cast<TheoryArmingChainEp6Task*>(child) : nullptr;
}

class TheoryChainTaskTest : public testing::Test {
 protected:
  void SetUp() override { KtSetWindowCommandPoster(&poster); }
  void TearDown() override {
    poster.RunAll();
    KtSetWindowCommandPoster(nullptr);
    root.DestroyNow();
  }
  q7test::HoldingPoster poster;
  TheoryArmingChainWorld world;
  Root& root = *new Root;
};

TEST_F(TheoryChainTaskTest, TheTaskIsMadeAndFedOnTheWindowThread) {
  GameTheoryArmingChainView view(&root, world);
  view.CreateTask();
  EXPECT_FALSE(view.HasTask()) << "not before the window thread ran the command";
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  poster.RunAll();
  ASSERT_TRUE(view.HasTask());
  TheoryArmingChainEp6Task* task = OnlyChild(root);
  ASSERT_NE(task, nullptr);
  TheoryArmingChainDraw records[TheoryArmingChainView::kChains] = {};
  records[2].state = TheoryArmingChain::kFlying;
  records[2].progress = 0.25f;
  view.Push(records);
  EXPECT_EQ(task->GetRecord(2).state, 0) << "the logic thread never writes the task";
  poster.RunAll();
  EXPECT_EQ(task->GetRecord(2).state, TheoryArmingChain::kFlying);
  EXPECT_FLOAT_EQ(task->GetRecord(2).progress, 0.25f);
  view.Kill();
  EXPECT_FALSE(view.HasTask());
  poster.RunAll();
  EXPECT_TRUE(task->IsDead());
}

// The opponent's position, written by the logic thread as it moves the
// model, is read there when the records are pushed and goes over with them:
// the task's draw sees the position of the frame its records came from
// however the logic thread moves on meanwhile.
TEST_F(TheoryChainTaskTest, TheModelPositionGoesOverWithTheFramesRecords) {
  class MovingWorld final : public TheoryArmingChainWorld {
   public:
    bool GetModelPosition(int32_t slot, float (&out)[3]) override {
      ++reads;
      if (slot != 3 || !placed) return false;
      for (int i = 0; i < 3; ++i) out[i] = at[i];
      return true;
    }
    int32_t reads = 0;
    bool placed = true;
    float at[3] = {1.0f, 2.0f, 3.0f};
  } moving;
  GameTheoryArmingChainView view(&root, moving);
  view.CreateTask();
  poster.RunAll();
  TheoryArmingChainEp6Task* task = OnlyChild(root);
  ASSERT_NE(task, nullptr);
  TheoryArmingChainDraw records[TheoryArmingChainView::kChains] = {};
  view.Push(records);
  EXPECT_EQ(moving.reads, 0) << "no slot yet: nothing to read";
  view.SetModelSlot(3);
  view.Push(records);
  EXPECT_EQ(moving.reads, 1) << "read on the pushing thread";
  moving.at[0] = 9.0f;  // the next logic frame moves the model before the window thread ran
  EXPECT_FALSE(task->HasModelPosition());
  poster.RunAll();
  ASSERT_TRUE(task->HasModelPosition());
  EXPECT_FLOAT_EQ(task->GetModelPosition()[0], 1.0f) << "the frame's own position, not the newer one";
  EXPECT_FLOAT_EQ(task->GetModelPosition()[2], 3.0f);
  moving.placed = false;
  view.Push(records);
  poster.RunAll();
  EXPECT_FALSE(task->HasModelPosition()) << "a model gone: the chains bind to nothing";
}

TEST_F(TheoryChainTaskTest, ADeletedViewLeavesCommandsThatEndTheTaskAlone) {
  {
    auto view = std::make_unique<GameTheoryArmingChainView>(&root, world);
    view->CreateTask();
    TheoryArmingChainDraw records[TheoryArmingChainView::kChains] = {};
    view->Push(records);
    view->SetModelSlot(4);
  }  // gone before any of its commands ran
  poster.RunAll();
  TheoryArmingChainEp6Task* task = OnlyChild(root);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->IsDead());
}

}  // namespace
