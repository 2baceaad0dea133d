#include "resource/gx_file_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/gx_file_capsule.h"
#include "kernel/string_hash.h"
#include "kernel/task.h"

// Without a file server the load chain never holds a file, so every update may start loads.
namespace {

using GX::FileCap;
using GX::FileManager;

int g_destroyed = 0;

class CountedCap : public FileCap {
 public:
  explicit CountedCap(const char* path) : FileCap(path, nullptr) {}
  ~CountedCap() override { ++g_destroyed; }
};

// The manager dies with its last child's detach unless somebody holds it; queued capsules
// and the manager hold each other, so the owner ends it as a task, by deletion.
struct HeldManager {
  explicit HeldManager(KtTask* parent = nullptr) : manager(new FileManager(parent, nullptr, 31)) { manager->AddRef(); }
  ~HeldManager() { delete manager; }
  FileManager* operator->() const { return manager; }
  FileManager* manager;
};

std::vector<FileCap*> MakeCaps(int count) {
  std::vector<FileCap*> caps;
  for (int i = 0; i < count; ++i) {
    caps.push_back(new CountedCap(("file" + std::to_string(i)).c_str()));
    caps.back()->AddRef();
  }
  return caps;
}

void ReleaseAll(const std::vector<FileCap*>& caps) {
  for (FileCap* cap : caps) cap->Release();
}

TEST(GxFileManagerTest, BuildsNamedRepositoryWithThreeQueuesInOrder) {
  HeldManager manager;
  EXPECT_EQ(manager->GetHash(), KtStringHash("file"));
  EXPECT_STREQ(manager->GetName(), "");
  EXPECT_STREQ(manager->GetRuntimeClass()->GetName(), "FileManager");
  EXPECT_TRUE(manager->IsKindOf(GX::ResRep::StaticRuntimeClass()));
  std::vector<std::string> names;
  for (GX::FileLoadQueue* q = manager->GetFirstQueue(); q != nullptr; q = q->GetNext()) names.push_back(q->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"default", "interrupt", "debug"}));
}

TEST(GxFileManagerTest, AttachesItselfToTheGivenRepository) {
  GX::ResourceManager root(7);
  root.AddRef();
  auto* manager = new FileManager(nullptr, &root, 31);
  EXPECT_EQ(manager->GetOwner(), &root);
  EXPECT_EQ(root.Find(KtStringHash("file")), manager);
  GX::ResRep::Detach(&root, manager);
  delete manager;
}

TEST(GxFileManagerTest, SevenPendingStartFiveThenTwo) {
  HeldManager manager;
  std::vector<FileCap*> caps = MakeCaps(7);
  for (FileCap* cap : caps) ASSERT_EQ(manager->QueueDefault(cap), cap);
  const GX::FileLoadQueue* queue = manager->GetDefaultQueue();
  EXPECT_EQ(queue->GetPending().count, 7);

  manager->Update();
  EXPECT_EQ(queue->GetLoading().count, 5);
  EXPECT_EQ(queue->GetPending().count, 2);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(caps[size_t(i)]->GetState(), i < 5 ? FileCap::kLoading : FileCap::kIdle) << i;

  manager->Update();
  EXPECT_EQ(queue->GetLoading().count, 7);
  EXPECT_EQ(queue->GetPending().count, 0);
  for (FileCap* cap : caps) EXPECT_EQ(cap->GetState(), FileCap::kLoading);
  ReleaseAll(caps);
}

TEST(GxFileManagerTest, EveryQueueHasItsOwnBudget) {
  HeldManager manager;
  std::vector<FileCap*> caps = MakeCaps(12);
  for (int i = 0; i < 6; ++i) manager->QueueDefault(caps[size_t(i)]);
  for (int i = 6; i < 12; ++i) manager->QueueDebug(caps[size_t(i)]);
  manager->Update();
  EXPECT_EQ(manager->GetDefaultQueue()->GetLoading().count, 5);
  EXPECT_EQ(manager->GetDebugQueue()->GetLoading().count, 5);
  ReleaseAll(caps);
}

TEST(GxFileManagerTest, SameHashKeepsTheHeldCapsuleAndDeletesTheNewOne) {
  HeldManager manager;
  std::vector<FileCap*> caps = MakeCaps(1);
  ASSERT_EQ(manager->QueueDefault(caps[0]), caps[0]);
  g_destroyed = 0;
  auto* twin = new CountedCap("file0");  // nobody holds it
  EXPECT_EQ(manager->QueueInterrupt(twin), caps[0]);
  EXPECT_EQ(g_destroyed, 1);
  // Already pending in "default": not queued a second time anywhere.
  EXPECT_EQ(manager->GetDefaultQueue()->GetPending().count, 1);
  EXPECT_EQ(manager->GetInterruptQueue()->GetPending().count, 0);
  ReleaseAll(caps);
}

TEST(GxFileManagerTest, QueueingFollowsTheCapsuleState) {
  HeldManager manager;
  std::vector<FileCap*> caps = MakeCaps(2);
  manager->QueueDefault(caps[0]);
  manager->Update();
  ASSERT_EQ(caps[0]->GetState(), FileCap::kLoading);
  GX::FileLoadQueue* debug = manager->GetDebugQueue();
  // An owned capsule that is loading outside every queue goes straight to the loading list.
  GX::ResRep::Attach(manager.manager, caps[1]);
  caps[1]->StartLoad();
  EXPECT_EQ(manager->QueueDebug(caps[1]), caps[1]);
  EXPECT_EQ(debug->GetLoading().count, 1);
  EXPECT_EQ(debug->GetPending().count, 0);
  manager->Remove(caps[0]);
  EXPECT_EQ(caps[0]->GetState(), FileCap::kClosed);
  EXPECT_FALSE(manager->IsQueued(caps[0]));
  // A closed capsule comes back idle and pending.
  EXPECT_EQ(manager->QueueDebug(caps[0]), caps[0]);
  EXPECT_EQ(caps[0]->GetState(), FileCap::kIdle);
  EXPECT_EQ(debug->GetPending().count, 1);
  // Queued already: nothing changes.
  EXPECT_EQ(manager->QueueDefault(caps[0]), caps[0]);
  EXPECT_EQ(manager->GetDefaultQueue()->GetPending().count, 0);
  ReleaseAll(caps);
}

TEST(GxFileManagerTest, RemoveDropsTheQueuesLastReferenceSafely) {
  HeldManager manager;
  g_destroyed = 0;
  auto* cap = new CountedCap("only");
  manager->QueueDefault(cap);  // the queue holds the only reference
  cap->Cancel();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(manager->GetDefaultQueue()->GetPending().count, 0);
}

TEST(GxFileManagerTest, DestroyingTheManagerReleasesQueuedCapsules) {
  g_destroyed = 0;
  auto* manager = new FileManager(nullptr, nullptr, 31);
  manager->AddRef();
  for (const char* name : {"a", "b", "c"}) manager->QueueDefault(new CountedCap(name));
  manager->Update();
  delete manager;
  EXPECT_EQ(g_destroyed, 3);
}

TEST(GxFileManagerTest, RunsAsThePhaseTwoHookOfItsTask) {
  KtTask parent(static_cast<KtTask*>(nullptr), "parent");
  HeldManager manager(&parent);
  EXPECT_EQ(parent.GetFirstChild(), static_cast<KtTask*>(manager.manager));
  std::vector<FileCap*> caps = MakeCaps(1);
  manager->QueueDefault(caps[0]);
  manager->PrePhase2();
  EXPECT_EQ(caps[0]->GetState(), FileCap::kLoading);
  ReleaseAll(caps);
}

}  // namespace
