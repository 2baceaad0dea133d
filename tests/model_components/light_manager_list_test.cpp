// The in-object list (adds until full, removal by value and by item, order)
// and the scene-light manager list built on it.
#include "model_components/light_manager_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename List>
std::vector<int32_t> Values(const List& list) {
  std::vector<int32_t> values;
  int32_t value = 0;
  for (int32_t n = 0; list.Get(n, &value); ++n) values.push_back(value);
  return values;
}

TEST(ListInArrayTest, AddsUntilFullAndRemovesByValueAndItem) {
  Op::ListInArray<int32_t, 4> list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetFreeCount(), 4);
  int32_t last = -1;
  EXPECT_FALSE(list.GetLast(&last));

  auto* two = list.PushBack(2);
  list.PushFront(1);
  list.InsertAfter(two, 4);
  list.InsertBefore(list.GetHead()->next->next, 3);  // before 4
  EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list.PushBack(5), nullptr);  // full
  EXPECT_EQ(list.GetFreeCount(), 0);
  ASSERT_TRUE(list.GetLast(&last));
  EXPECT_EQ(last, 4);

  list.RemoveItem(two);
  EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_FALSE(list.RemoveValue(9));
  ASSERT_NE(list.PushBack(3), nullptr);  // the freed item is used again
  EXPECT_TRUE(list.RemoveValue(3, 1));   // the second 3: the one at the back
  EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_TRUE(list.RemoveValue(4));
  ASSERT_TRUE(list.GetLast(&last));
  EXPECT_EQ(last, 3);
  EXPECT_EQ(list.GetCount() + list.GetFreeCount(), 4);
}

TEST(LightManagerListTest, TheLastRegisteredManagerIsCurrent) {
  // Registration before the list exists does nothing.
  auto* first = reinterpret_cast<Op::Light::Manager*>(uintptr_t{0x10});
  auto* second = reinterpret_cast<Op::Light::Manager*>(uintptr_t{0x20});
  EXPECT_FALSE(Op::Light::ManagerListExists());
  Op::Light::AddManager(first);
  EXPECT_EQ(Op::Light::GetCurrentManager(), nullptr);

  Op::Light::ManagerList* list = Op::Light::CreateManagerList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Op::Light::CreateManagerList(), list);  // created once
  EXPECT_TRUE(Op::Light::ManagerListExists());
  EXPECT_EQ(list->GetFreeCount(), 8);
  Op::Light::AddManager(first);
  Op::Light::AddManager(second);
  EXPECT_EQ(Op::Light::GetCurrentManager(), second);
  Op::Light::RemoveManager(second);
  EXPECT_EQ(Op::Light::GetCurrentManager(), first);

  // A full list ignores a ninth manager.
  for (int32_t i = 0; i < 7; ++i) Op::Light::AddManager(second);
  Op::Light::AddManager(first);
  EXPECT_EQ(list->GetCount(), 8);
  EXPECT_EQ(Op::Light::GetCurrentManager(), second);

  Op::Light::DestroyManagerList();
  EXPECT_FALSE(Op::Light::ManagerListExists());
  EXPECT_EQ(Op::Light::GetCurrentManager(), nullptr);
}

}  // namespace
