#include "resource/gx_runtime_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/gx_allocator.h"
#include "resource/gx_reference_count_object.h"
#include "kernel/heap.h"

namespace {

using GX::GxRuntimeClass;
using GX::GxRuntimeClassManager;

// Test classes with records of their own, registered while static objects are built.
struct TestRoot {
  GX_RUNTIME_CLASS_DECLARE(TestRoot);
};
struct TestChild {
  GX_RUNTIME_CLASS_DECLARE(TestChild);
};
struct TestGrandChild {
  GX_RUNTIME_CLASS_DECLARE(TestGrandChild);
};
struct TestOther {
  GX_RUNTIME_CLASS_DECLARE(TestOther);
};
// The child's record is defined first: it must still find its parent's record built.
GX_RUNTIME_CLASS_DEFINE(TestGrandChild, "TestGrandChild", TestChild::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(TestChild, "TestChild", TestRoot::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(TestRoot, "TestRoot", nullptr);
GX_RUNTIME_CLASS_DEFINE(TestOther, "TestOther", nullptr);

// A short-lived record of its own.
struct Scratch {
  GX_RUNTIME_CLASS_DECLARE(Scratch);
};
GxRuntimeClass* Scratch::runtime_class_ = nullptr;
using ScratchRecord = GX::GxRuntimeClassImpl<Scratch>;

TEST(GxRuntimeClassTest, RecordsAreRegisteredWithTheirParentsBeforeMain) {
  GxRuntimeClassManager* manager = GxRuntimeClassManager::GetInstance();
  GxRuntimeClass* root = manager->FindByName("TestRoot");
  GxRuntimeClass* child = manager->FindByName("TestChild");
  GxRuntimeClass* grand = manager->FindByName("TestGrandChild");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, TestRoot::StaticRuntimeClass());
  EXPECT_EQ(child->GetParent(), root);
  EXPECT_EQ(grand->GetParent(), child);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(*grand->GetStaticSlot(), grand);
  EXPECT_EQ(manager->FindByName("NoSuchClass"), nullptr);
  EXPECT_EQ(manager->FindByName(nullptr), nullptr);
}

TEST(GxRuntimeClassTest, IsKindOfFollowsTheParentLinks) {
  GxRuntimeClass* root = TestRoot::StaticRuntimeClass();
  GxRuntimeClass* child = TestChild::StaticRuntimeClass();
  GxRuntimeClass* grand = TestGrandChild::StaticRuntimeClass();
  GxRuntimeClass* other = TestOther::StaticRuntimeClass();
  struct Case {
    GxRuntimeClass* record;
    GxRuntimeClass* target;
    int32_t expected;
  } cases[] = {
      {grand, grand, 1}, {grand, child, 1}, {grand, root, 1},   {child, root, 1},   {root, child, 0},
      {child, grand, 0}, {grand, other, 0}, {nullptr, root, 0}, {root, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GX::GxIsKindOf(c.record, c.target), c.expected)
        << (c.record ? c.record->GetName() : "null") << " / " << (c.target ? c.target->GetName() : "null");
  }
}

TEST(GxRuntimeClassTest, LaterRecordsComeFirstAndLeaveTheListWhenDestroyed) {
  GxRuntimeClassManager* manager = GxRuntimeClassManager::GetInstance();
  GxRuntimeClass* before = manager->GetFirst();
  {
    ScratchRecord a("ScratchDup", nullptr);
    ScratchRecord b("ScratchDup", &a);
    EXPECT_EQ(manager->GetFirst(), &b);
    EXPECT_EQ(b.GetNext(), &a);
    EXPECT_EQ(manager->FindByName("ScratchDup"), &b);
    EXPECT_EQ(*b.GetStaticSlot(), &b);
  }
  EXPECT_EQ(manager->GetFirst(), before);
  EXPECT_EQ(manager->FindByName("ScratchDup"), nullptr);
}

class Creator : public GX::GxRuntimeClassCreator {
 public:
  Creator(void* object, intptr_t value, std::vector<intptr_t>* calls) : object_(object), value_(value), calls_(calls) {}
  void Create(GX::GxCreateResult* out, void* argument) override {
    calls_->push_back(value_);
    EXPECT_EQ(argument, reinterpret_cast<void*>(0x1234));
    *out = GX::GxCreateResult{object_, value_};
  }

 private:
  void* object_;
  intptr_t value_;
  std::vector<intptr_t>* calls_;
};

TEST(GxRuntimeClassTest, CreateAsksCreatorsInOrderUntilOneAnswers) {
  std::vector<intptr_t> calls;
  int object = 0;
  ScratchRecord record("ScratchCreate", nullptr);
  void* argument = reinterpret_cast<void*>(0x1234);
  GX::GxCreateResult none = record.Create(argument);
  EXPECT_EQ(none.object, nullptr);
  EXPECT_EQ(none.value, 0);

  record.AddCreator(new Creator(nullptr, 1, &calls));
  record.AddCreator(new Creator(&object, 2, &calls));
  record.AddCreator(new Creator(&object, 3, &calls));
  GX::GxCreateResult result = record.Create(argument);
  EXPECT_EQ(result.object, &object);
  EXPECT_EQ(result.value, 2);
  EXPECT_EQ(calls, (std::vector<intptr_t>{1, 2}));
}

class Handler : public GX::GxRuntimeClassHandler {
 public:
  Handler(std::string tag, int32_t result, std::string* log) : tag_(std::move(tag)), result_(result), log_(log) {}
  int32_t Handle(void*) override {
    *log_ += tag_;
    return result_;
  }

 private:
  std::string tag_;
  int32_t result_;
  std::string* log_;
};

TEST(GxRuntimeClassTest, DispatchCallsTheNamedHandlersUntilOneReturnsNonZero) {
  std::string log;
  ScratchRecord record("ScratchDispatch", nullptr);
  record.AddHandler("go", new Handler("a", 0, &log));
  record.AddHandler("stop", new Handler("s", 0, &log));
  record.AddHandler("go", new Handler("b", 5, &log));
  record.AddHandler("go", new Handler("c", 1, &log));
  record.AddHandler(nullptr, new Handler("n", 1, &log));

  EXPECT_EQ(record.Dispatch("go", nullptr), 1);
  EXPECT_EQ(log, "ab");
  log.clear();
  EXPECT_EQ(record.Dispatch("stop", nullptr), 0);
  EXPECT_EQ(log, "s");
  log.clear();
  EXPECT_EQ(record.Dispatch("missing", nullptr), 0);
  EXPECT_EQ(record.Dispatch(nullptr, nullptr), 0);
  EXPECT_EQ(log, "");
}

class Counted : public GX::GxReferenceCountObject {
 public:
  void OnLastRelease() override { ++last_releases; }
  int32_t last_releases = 0;
};

TEST(GxReferenceCountTest, OnlyTheLastReleaseCallsTheHookOnce) {
  Counted object;
  EXPECT_EQ(object.GetReferenceCount(), 0);
  object.AddRef();
  object.AddRef();
  object.Release();
  EXPECT_EQ(object.GetReferenceCount(), 1);
  EXPECT_EQ(object.last_releases, 0);
  object.Release();
  EXPECT_EQ(object.last_releases, 1);

  // Never held: a release does not reach the hook.
  Counted never;
  never.Release();
  EXPECT_EQ(never.last_releases, 0);
}

TEST(GxReferenceCountTest, AssignWithReferenceMovesTheReference) {
  Counted a;
  Counted b;
  Counted* slot = nullptr;
  GX::GxAssignWithReference(slot, &a);
  EXPECT_EQ(a.GetReferenceCount(), 1);
  GX::GxAssignWithReference(slot, &a);  // the same object: no change
  EXPECT_EQ(a.GetReferenceCount(), 1);
  GX::GxAssignWithReference(slot, &b);
  EXPECT_EQ(slot, &b);
  EXPECT_EQ(a.last_releases, 1);
  EXPECT_EQ(b.GetReferenceCount(), 1);
  GX::GxAssignWithReference(slot, static_cast<Counted*>(nullptr));
  EXPECT_EQ(b.last_releases, 1);
  GX::GxReleaseIfNotNull(slot);
  GX::GxAddRefIfNotNull(slot);
}

TEST(GxAllocatorTest, SingletonsServeTheirHeapFromTheirSide) {
  for (int32_t back = 0; back < 2; ++back) {
    GX::GxAllocator* allocator =
        back ? GX::GetSystemBackAllocator(kKtHeapKernel) : GX::GetSystemAllocator(kKtHeapKernel);
    ASSERT_NE(allocator, nullptr);
    EXPECT_EQ(allocator, back ? GX::GetSystemBackAllocator(kKtHeapKernel) : GX::GetSystemAllocator(kKtHeapKernel));
    EXPECT_EQ(allocator->GetHeapIndex(), kKtHeapKernel);
    void* a = allocator->Alloc(100, 64);
    void* b = allocator->Alloc16(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(KtHeapGetBlockHeapIndex(a), kKtHeapKernel);
    // Front blocks sit low in the heap, back blocks high.
    const uintptr_t middle = (reinterpret_cast<uintptr_t>(KtHeapGetBase(kKtHeapKernel)) +
                              reinterpret_cast<uintptr_t>(KtHeapGetEnd(kKtHeapKernel))) /
                             2;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) > middle, back == 1);
    allocator->Free(a);
    allocator->Free(b);
    allocator->Free(nullptr);
  }
  EXPECT_NE(GX::GetSystemAllocator(kKtHeapMain), GX::GetSystemBackAllocator(kKtHeapMain));
  EXPECT_EQ(GX::GetSystemAllocator(kKtHeapVram)->GetHeapIndex(), kKtHeapVram);
  EXPECT_EQ(GX::GetSystemAllocator(4), nullptr);
  EXPECT_EQ(GX::GetSystemBackAllocator(-1), nullptr);
}

}  // namespace
