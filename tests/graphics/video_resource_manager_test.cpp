#include "graphics/video_resource_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int>& Destroyed() {
  static std::vector<int> destroyed;
  return destroyed;
}

void RecordDestroy(void* object) { Destroyed().push_back(*static_cast<int*>(object)); }

TEST(VideoResourceManagerTest, DeferredReleasesWaitOneWholeFrame) {
  KtVideoResourceManager* manager = KtVideoResourceManager::GetInstance();
  KtVideoResourceManager::Activate();
  manager->ReleaseAll();
  Destroyed().clear();
  int first = 1, second = 2, third = 3;

  manager->SetReleaseMode(KtVideoResourceManager::kReleaseAtOnce);
  manager->ReleaseObject(&first, &RecordDestroy);
  EXPECT_EQ(Destroyed(), std::vector<int>{1});
  EXPECT_FALSE(manager->HasPendingReleases());

  manager->SetReleaseMode(KtVideoResourceManager::kReleaseDeferred);
  manager->ReleaseObject(&second, &RecordDestroy);
  manager->SetReleaseMode(KtVideoResourceManager::kReleaseAtOnce);
  EXPECT_TRUE(manager->HasPendingReleases());
  manager->Rotate();  // the frame that deferred it ends: the video thread may still play it back
  EXPECT_EQ(Destroyed(), std::vector<int>{1});
  manager->SetReleaseMode(KtVideoResourceManager::kReleaseDeferred);
  manager->ReleaseObject(&third, &RecordDestroy);
  manager->SetReleaseMode(KtVideoResourceManager::kReleaseAtOnce);
  manager->Rotate();
  EXPECT_EQ(Destroyed(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(manager->HasPendingReleases());
  manager->Rotate();
  EXPECT_EQ(Destroyed(), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(manager->HasPendingReleases());

  manager->FreeMemory(nullptr);
  manager->ReleaseObject(nullptr, &RecordDestroy);
  EXPECT_FALSE(manager->HasPendingReleases());
}

}  // namespace
