#include "resource/gx_delay_delete.h"

#include <gtest/gtest.h>

#include "kernel/task.h"
#include "kernel/task_server.h"

namespace {

class GxDelayDeleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KtTaskServer::GetInstance(), nullptr);
    server_ = new KtTaskServer;
    root_ = new KtTask(server_, "root");
  }
  void TearDown() override {
    delete server_;
    EXPECT_EQ(GX::GetDelayDeleteManager(), nullptr);
  }

  KtTaskServer* server_ = nullptr;
  KtTask* root_ = nullptr;
};

TEST_F(GxDelayDeleteTest, ManagerIsFreedOnTheSecondDeletionPassAfterItsDeath) {
  GX::DelayDeleteManager* manager = GX::CreateDelayDeleteManager(root_);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(GX::GetDelayDeleteManager(), manager);
  EXPECT_EQ(root_->GetFirstChild(), manager);
  EXPECT_STREQ(manager->GetName(), "");
  const int32_t serial = manager->GetSerialId();

  GX::DestroyDelayDeleteManager();
  EXPECT_EQ(GX::GetDelayDeleteManager(), nullptr);
  EXPECT_TRUE(manager->IsDead());
  server_->DeleteDeadTasks();
  EXPECT_EQ(KtTaskFindBySerial(serial, nullptr), manager);
  server_->DeleteDeadTasks();
  EXPECT_EQ(KtTaskFindBySerial(serial, nullptr), nullptr);
  EXPECT_EQ(root_->GetFirstChild(), nullptr);

  GX::DestroyDelayDeleteManager();  // none left: nothing happens
}

TEST_F(GxDelayDeleteTest, NothingIsMadeWithoutAParent) {
  EXPECT_EQ(GX::CreateDelayDeleteManager(nullptr), nullptr);
  EXPECT_EQ(GX::GetDelayDeleteManager(), nullptr);
}

TEST_F(GxDelayDeleteTest, ManagerFreedWithItsParentIsForgotten) {
  ASSERT_NE(GX::CreateDelayDeleteManager(root_), nullptr);
  root_->Kill();
  server_->DeleteDeadTasks();
  server_->DeleteDeadTasks();
  EXPECT_EQ(GX::GetDelayDeleteManager(), nullptr);
  GX::DestroyDelayDeleteManager();
}

}  // namespace
