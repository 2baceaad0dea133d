// The bonus-mode framework: the root runs its main task's operations in the
// runner's order only once its first step has set it up and made the main
// task; the allocator serves the "Kernel" heap at 16 bytes; the save block
// keeps its three sections where the save image has them.
#include "bonus/framework/rsc_root_task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bonus/framework/rsc_save_data.h"
#include "bonus/framework/rsc_std_allocator.h"
#include "kernel/heap.h"
#include "save/save_data.h"

namespace {

class FakeMainTask : public RscTaskBase {
 public:
  FakeMainTask(std::vector<std::string>* log, const int32_t* finished) : log_(log), finished_(finished) {}
  ~FakeMainTask() override { log_->push_back("delete"); }
  void Step() override { log_->push_back("step"); }
  void Update() override { log_->push_back("update"); }
  void PostUpdate() override { log_->push_back("post"); }
  void Draw() override { log_->push_back("draw"); }
  int32_t IsFinished() const override { return *finished_; }

 private:
  std::vector<std::string>* log_;
  const int32_t* finished_;
};

TEST(RscRootTask, RunsTheMainTaskOnlyAfterItsFirstStepMadeIt) {
  std::vector<std::string> log;
  int32_t finished = 0;
  auto* root = new RscRootTask(RscTaskFactory([&]() -> RscTaskBase* {
    log.push_back("make");
    return new FakeMainTask(&log, &finished);
  }));
  // Before the first step: no main task, nothing runs, not finished.
  root->Update();
  root->PostUpdate();
  root->Draw();
  EXPECT_EQ(root->IsFinished(), 0);
  EXPECT_FALSE(root->IsSetUp());
  EXPECT_TRUE(log.empty());

  for (int32_t frame = 0; frame < 2; ++frame) {
    root->Step();
    root->Update();
    root->PostUpdate();
    root->Draw();
  }
  EXPECT_TRUE(root->IsSetUp());
  EXPECT_EQ(log,
            (std::vector<std::string>{"make", "step", "update", "post", "draw", "step", "update", "post", "draw"}));
  EXPECT_EQ(root->IsFinished(), 0);
  finished = 1;
  EXPECT_EQ(root->IsFinished(), 1);
  log.clear();
  delete root;
  EXPECT_EQ(log, (std::vector<std::string>{"delete"}));
}

TEST(RscRootTask, AFactoryThatMakesNothingEndsTheMode) {
  RscRootTask empty{RscTaskFactory()};
  RscRootTask null_maker{RscTaskFactory([]() -> RscTaskBase* { return nullptr; })};
  for (RscRootTask* root : {&empty, &null_maker}) {
    EXPECT_EQ(root->IsFinished(), 0);
    root->Step();
    root->Update();
    root->Draw();
    EXPECT_FALSE(root->HasMainTask());
    EXPECT_EQ(root->IsFinished(), 1);
  }
}

TEST(RscStdAllocator, ServesTheKernelHeapSixteenByteAligned) {
  rsc_std_allocator<int32_t> allocator;
  for (size_t count : {1u, 3u, 1000u}) {
    int32_t* block = allocator.allocate(count);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, block));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    allocator.deallocate(block, count);
  }
  EXPECT_EQ(allocator.allocate(0), nullptr);
  EXPECT_EQ(allocator.allocate(SIZE_MAX / 2), nullptr);
  std::vector<int32_t, rsc_std_allocator<int32_t>> numbers;
  for (int32_t i = 0; i < 100; ++i) numbers.push_back(i);
  EXPECT_EQ(numbers[99], 99);
  EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, numbers.data()));
}

TEST(RscTaskFactory, KeepsItsFunctionObjectUntilItGoes) {
  auto count = std::make_shared<int32_t>(0);
  {
    RscTaskFactory factory([count]() -> RscTaskBase* { return nullptr; });
    EXPECT_EQ(count.use_count(), 2);
    RscTaskFactory moved = std::move(factory);
    EXPECT_FALSE(static_cast<bool>(factory));
    EXPECT_TRUE(static_cast<bool>(moved));
    EXPECT_EQ(count.use_count(), 2);
  }
  EXPECT_EQ(count.use_count(), 1);
}

TEST(RscSaveData, TheSectionsLieWhereTheSaveImageHasThem) {
  ASSERT_NE(CreateSaveData(), nullptr);
  uint8_t* image = SaveData::GetBonusBlock();
  ASSERT_NE(image, nullptr);
  std::memset(image, 0, SaveImage::kBonusBlockSize);
  image[0] = 1;
  image[0x20000] = 2;
  image[0x21000] = 3;
  image[SaveImage::kBonusBlockSize - 1] = 4;
  auto* save = new RscSaveData;
  save->LoadFromSaveImage();
  EXPECT_EQ(save->common[0], 1);
  EXPECT_EQ(save->board[0], 2);
  EXPECT_EQ(save->rpg[0], 3);
  EXPECT_EQ(save->rpg[RscSaveData::kRpgSize - 1], 4);
  save->board[1] = 9;
  save->StoreToSaveImage();
  EXPECT_EQ(image[0x20001], 9);
  delete save;

  // The root's set-up takes its copy of the block.
  RscRootTask root{RscTaskFactory([]() -> RscTaskBase* { return nullptr; })};
  EXPECT_EQ(root.GetSaveData(), nullptr);
  root.Step();
  ASSERT_NE(root.GetSaveData(), nullptr);
  EXPECT_EQ(root.GetSaveData()->board[1], 9);
  EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, root.GetSaveData()));
}

}  // namespace
