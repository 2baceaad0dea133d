#include "resource/gx_resource_repository.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/string_hash.h"

namespace {

using GX::ResCap;
using GX::ResRep;

std::vector<uint32_t> g_deleted;

// A plain capsule that notes its deletion.
class Probe : public ResCap {
 public:
  explicit Probe(uint32_t hash) : ResCap(hash) {}
  explicit Probe(const char* name) : ResCap(name) {}
  ~Probe() override { g_deleted.push_back(GetHash()); }
};

class GxResourceRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deleted.clear();
    top_ = new GX::ResourceManager(31);
    ASSERT_NE(top_, nullptr);
    top_->AddRef();  // the game's own reference on the top repository, never released
  }
  void TearDown() override {
    EXPECT_EQ(top_->GetChildCount(), 0);
    delete top_;
  }
  static std::vector<uint32_t> Path(std::initializer_list<const char*> names) {
    std::vector<uint32_t> path;
    for (const char* name : names) path.push_back(KtStringHash(name));
    path.push_back(0);
    return path;
  }

  GX::ResourceManager* top_ = nullptr;
};

TEST(GxResourcePathTest, ParseKeepsAtMostThreeComponents) {
  struct Case {
    const char* text;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"a/b/c/d", {KtStringHash("a"), KtStringHash("b"), KtStringHash("c"), 0}},
      {"a/b/c", {KtStringHash("a"), KtStringHash("b"), KtStringHash("c"), 0}},
      {"model", {KtStringHash("model"), 0}},
      {"", {1, 0}},
      {"a/", {KtStringHash("a"), 1, 0}},
      {"/b", {1, KtStringHash("b"), 0}},
      {nullptr, {0}},
  };
  for (const Case& c : cases) {
    uint32_t path[4] = {7, 7, 7, 7};
    const int32_t count = GX::ParseResourcePath(path, c.text);
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size()) - 1) << (c.text ? c.text : "null");
    EXPECT_EQ(std::vector<uint32_t>(path, path + c.expected.size()), c.expected) << (c.text ? c.text : "null");
    EXPECT_EQ(GX::GetResourcePathLength(path), count);
  }
}

TEST(GxResourcePathTest, AppendStopsAtThreeComponents) {
  uint32_t path[4];
  GX::ParseResourcePath(path, "a");
  EXPECT_EQ(GX::AppendResourcePath(path, "b/c/d"), 3);
  EXPECT_EQ(path[1], KtStringHash("b"));
  EXPECT_EQ(path[2], KtStringHash("c"));
  EXPECT_EQ(path[3], 0u);
  EXPECT_EQ(GX::AppendResourceHash(path, 99), 3);
  EXPECT_EQ(path[3], 0u);

  GX::ParseResourcePath(path, "a");
  EXPECT_EQ(GX::AppendResourceHash(path, 0), 1);  // a 0 would end the path
  EXPECT_EQ(GX::AppendResourceHash(path, 99), 2);
  EXPECT_EQ(path[1], 99u);
  EXPECT_EQ(path[2], 0u);
}

TEST(GxResourceClassTest, ClassesFollowTheTree) {
  GX::GxRuntimeClassManager* manager = GX::GxRuntimeClassManager::GetInstance();
  GX::GxRuntimeClass* res_cap = manager->FindByName("ResCap");
  GX::GxRuntimeClass* res_rep = manager->FindByName("ResRep");
  GX::GxRuntimeClass* top = manager->FindByName("ResourceManager");
  ASSERT_NE(res_cap, nullptr);
  ASSERT_NE(res_rep, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(GX::GxIsKindOf(top, res_cap), 1);
  EXPECT_EQ(GX::GxIsKindOf(top, res_rep), 1);
  EXPECT_EQ(GX::GxIsKindOf(res_cap, res_rep), 0);
  EXPECT_EQ(res_cap->GetParent(), nullptr);

  GX::ResourceManager manager_object(3);
  Probe plain(1u);
  EXPECT_EQ(manager_object.GetRuntimeClass(), top);
  EXPECT_EQ(plain.GetRuntimeClass(), res_cap);
  EXPECT_EQ(ResRep::Cast(&manager_object), &manager_object);
  EXPECT_EQ(ResRep::Cast(&plain), nullptr);
  EXPECT_EQ(ResRep::Cast(nullptr), nullptr);
  EXPECT_EQ(manager_object.GetHash(), 0u);
  EXPECT_EQ(ResCap(static_cast<const char*>(nullptr)).GetHash(), 0u);
  EXPECT_EQ(ResRep("name", 5).GetHash(), KtStringHash("name"));
}

TEST_F(GxResourceRepositoryTest, AttachingAHeldHashDeletesTheNewcomer) {
  auto* first = new Probe("tex");
  auto* second = new Probe("tex");
  EXPECT_EQ(ResRep::Attach(top_, first), first);
  EXPECT_EQ(ResRep::Attach(top_, second), first);
  EXPECT_EQ(g_deleted, (std::vector<uint32_t>{KtStringHash("tex")}));
  EXPECT_EQ(top_->GetChildCount(), 1);
  EXPECT_EQ(top_->Find(KtStringHash("tex")), first);
  EXPECT_EQ(first->GetReferenceCount(), 0);  // attaching does not count as holding
  // Attaching an owned capsule again changes nothing.
  EXPECT_EQ(ResRep::Attach(top_, first), first);
  EXPECT_EQ(top_->GetChildCount(), 1);

  // A newcomer somebody already holds is not freed from under them.
  auto* held = new Probe("tex");
  held->AddRef();
  EXPECT_EQ(ResRep::Attach(top_, held), first);
  EXPECT_EQ(held->GetOwner(), nullptr);
  g_deleted.clear();
  held->Release();
  EXPECT_EQ(g_deleted.size(), 1u);

  first->AddRef();
  first->Release();
  EXPECT_EQ(top_->GetChildCount(), 0);
  EXPECT_EQ(top_->Find(KtStringHash("tex")), nullptr);
}

TEST_F(GxResourceRepositoryTest, BucketsChainCollidingHashesAndUnlinkAnywhere) {
  ResRep* rep = new ResRep(4u, 4);
  rep->AddRef();
  std::vector<Probe*> probes;
  for (uint32_t hash : {1u, 5u, 9u, 2u}) {  // 1, 5 and 9 share bucket 1
    probes.push_back(new Probe(hash));
    ResRep::Attach(rep, probes.back());
    probes.back()->AddRef();
  }
  for (Probe* probe : probes) EXPECT_EQ(rep->Find(probe->GetHash()), probe);
  EXPECT_EQ(rep->Find(13), nullptr);
  probes[1]->Release();  // middle of the chain
  EXPECT_EQ(rep->Find(5), nullptr);
  EXPECT_EQ(rep->Find(1), probes[0]);
  EXPECT_EQ(rep->Find(9), probes[2]);
  probes[2]->Release();  // head of the chain
  probes[0]->Release();
  probes[3]->Release();
  EXPECT_EQ(rep->GetChildCount(), 0);
  EXPECT_EQ(rep->GetReferenceCount(), 1);
  rep->Release();
}

TEST_F(GxResourceRepositoryTest, ChildrenKeepTheirRepositoryAlive) {
  ResRep* rep = new ResRep("folder", 7);
  ASSERT_EQ(ResRep::Attach(top_, rep), rep);
  rep->AddRef();
  Probe* children[3] = {new Probe("a"), new Probe("b"), new Probe("c")};
  for (Probe* child : children) {
    ResRep::Attach(rep, child);
    child->AddRef();
  }
  EXPECT_EQ(rep->GetReferenceCount(), 4);
  EXPECT_EQ(rep->GetChildCount(), 3);
  EXPECT_EQ(children[0]->GetRoot(), top_);
  EXPECT_EQ(rep->GetRoot(), top_);
  EXPECT_EQ(top_->GetRoot(), nullptr);
  for (Probe* child : children) child->Release();
  EXPECT_EQ(rep->GetReferenceCount(), 1);
  EXPECT_EQ(g_deleted.size(), 3u);

  // Its own last release takes it out of the top repository.
  const int32_t top_count = top_->GetReferenceCount();
  rep->Release();
  EXPECT_EQ(top_->Find(KtStringHash("folder")), nullptr);
  EXPECT_EQ(top_->GetReferenceCount(), top_count - 1);
}

TEST_F(GxResourceRepositoryTest, DetachFromAnotherRepositoryChangesNothing) {
  ResRep* other = new ResRep(3u, 3);
  other->AddRef();
  Probe* probe = new Probe("p");
  ResRep::Attach(top_, probe);
  const int32_t count = top_->GetReferenceCount();
  ResRep::Detach(other, probe);
  EXPECT_EQ(probe->GetOwner(), top_);
  EXPECT_EQ(top_->GetReferenceCount(), count);
  EXPECT_EQ(other->GetReferenceCount(), 1);
  ResRep::Detach(top_, probe);
  EXPECT_EQ(probe->GetOwner(), nullptr);
  EXPECT_EQ(top_->GetReferenceCount(), count - 1);
  delete probe;
  other->Release();
}

TEST_F(GxResourceRepositoryTest, PathsCreateFindAndDetach) {
  const std::vector<uint32_t> path = Path({"chara", "body"});
  Probe* probe = new Probe("mesh");
  EXPECT_EQ(ResRep::AttachAtPath(top_, path.data(), probe), probe);
  probe->AddRef();

  EXPECT_EQ(ResRep::FindPathString(top_, "chara/body/mesh"), probe);
  EXPECT_EQ(ResRep::FindPath(top_, Path({"chara", "body", "mesh"}).data()), probe);
  ResCap* body = ResRep::FindPathString(top_, "chara/body");
  ASSERT_NE(ResRep::Cast(body), nullptr);
  EXPECT_EQ(static_cast<ResRep*>(body)->GetBucketCount(), 31u);
  EXPECT_EQ(body->GetReferenceCount(), 1);
  EXPECT_EQ(ResRep::CreatePath(top_, path.data()), body);  // existing steps are reused
  EXPECT_EQ(ResRep::FindPathString(top_, "chara/nothing/mesh"), nullptr);
  uint32_t empty[1] = {0};
  EXPECT_EQ(ResRep::FindPath(top_, empty), nullptr);
  EXPECT_EQ(ResRep::CreatePath(top_, empty), nullptr);
  Probe loose("loose");
  EXPECT_EQ(ResRep::AttachAtPath(top_, empty, &loose), &loose);
  EXPECT_EQ(loose.GetOwner(), nullptr);

  // A plain capsule in the middle of a path is not descended into, nor built over.
  EXPECT_EQ(ResRep::FindPathString(top_, "chara/body/mesh/x"), probe);  // a fourth component is dropped
  Probe* leaf = new Probe("leaf");
  ASSERT_EQ(ResRep::AttachAtPath(top_, Path({"chara"}).data(), leaf), leaf);
  leaf->AddRef();
  EXPECT_EQ(ResRep::FindPathString(top_, "chara/leaf"), leaf);
  EXPECT_EQ(ResRep::FindPathString(top_, "chara/leaf/mesh"), nullptr);
  leaf->Release();
  Probe* deep = new Probe("deep");
  EXPECT_EQ(ResRep::AttachAtPath(top_, Path({"chara", "body", "mesh"}).data(), deep), deep);
  EXPECT_EQ(deep->GetOwner(), nullptr);
  EXPECT_EQ(ResRep::CreatePath(top_, Path({"chara", "body", "mesh"}).data()), nullptr);
  delete deep;
  uint32_t through[4];
  GX::ParseResourcePath(through, "chara/body");
  GX::AppendResourcePath(through, "mesh");
  EXPECT_EQ(ResRep::FindPath(top_, through), probe);
  GX::ParseResourcePath(through, "chara/body/mesh");
  GX::AppendResourcePath(through, "x");
  EXPECT_EQ(ResRep::FindPath(top_, through), probe);

  // Detaching at the path, then the last release, empties the whole branch.
  ResRep::DetachAtPath(top_, Path({"chara"}).data(), probe);  // not its repository
  EXPECT_EQ(probe->GetOwner(), body);
  ResRep::DetachAtPath(top_, path.data(), probe);
  EXPECT_EQ(probe->GetOwner(), nullptr);
  EXPECT_EQ(top_->Find(KtStringHash("chara")), nullptr);
  probe->Release();
  EXPECT_EQ(g_deleted, (std::vector<uint32_t>{KtStringHash("leaf"), KtStringHash("deep"), KtStringHash("mesh")}));
}

}  // namespace
