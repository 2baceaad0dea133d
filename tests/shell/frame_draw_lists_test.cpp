#include "shell/frame_draw_lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int32_t Triple(void* data) {
  int32_t* value = static_cast<int32_t*>(data);
  ++value[1];  // how often it ran
  return 3 * value[0];
}

// One logic frame and one window frame, in the order the two threads take them.
void LogicThenWindow(FrameDrawLists& lists) {
  lists.DropReadable();  // start of WaitNextFrame
  lists.Publish();
  lists.TakeExecuted();  // end of WaitNextFrame
  lists.BeginExecute();  // window frame
  lists.ExecuteAndFinish();
}

std::vector<int32_t> Roles(const FrameDrawLists& lists) {
  std::vector<int32_t> roles;
  for (int32_t role = 0; role < FrameDrawLists::kRoleCount; ++role)
    roles.push_back(lists.role(static_cast<FrameDrawLists::Role>(role)));
  return roles;
}

TEST(FrameDrawListsTest, AListMovesThroughEveryRoleOnceAFrame) {
  FrameDrawLists lists;
  int32_t value[2] = {7, 0};
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(lists.AddFrameDrawCall(&Triple, value), 0);
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{0, -1, -1, -1, -1}));
  lists.DropReadable();
  lists.Publish();
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{-1, 0, -1, -1, -1}));
  // A second logic frame adds to a new list: the lowest free index.
  EXPECT_EQ(lists.AddFrameDrawCall(&Triple, value), 1);
  lists.BeginExecute();
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{1, -1, 0, -1, -1}));
  EXPECT_EQ(lists.ExecuteAndFinish(), 1);
  EXPECT_EQ(value[1], 1);
  EXPECT_EQ(lists.entry(0, 0).result, 21);
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{1, -1, -1, 0, -1}));
  lists.TakeExecuted();
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{1, -1, -1, -1, 0}));
  lists.DropReadable();
  EXPECT_EQ(Roles(lists), (std::vector<int32_t>{1, -1, -1, -1, -1}));
  // Index 0 is free again.
  lists.Publish();
  EXPECT_EQ(lists.AddFrameDrawCall(&Triple, value), 0);
}

TEST(FrameDrawListsTest, RegisterPicksUpTheResultOnceAndSkipsItsEntryAfterwards) {
  FrameDrawLists lists;
  int32_t value[2] = {5, 0};
  int32_t result = -1;
  EXPECT_EQ(lists.RegisterFrameDrawCall(&result, &Triple, value), 0);  // nothing readable: added
  LogicThenWindow(lists);
  EXPECT_EQ(value[1], 1);
  lists.TakeExecuted();  // the end of the next WaitNextFrame
  ASSERT_GE(lists.role(FrameDrawLists::kReadable), 0);
  EXPECT_EQ(lists.RegisterFrameDrawCall(&result, &Triple, value), 1);
  EXPECT_EQ(result, 15);
  const int32_t readable = lists.role(FrameDrawLists::kReadable);
  EXPECT_EQ(lists.entry(readable, 0).function, nullptr);
  // Picked up: the same call is now added again, not found.
  EXPECT_EQ(lists.RegisterFrameDrawCall(nullptr, &Triple, value), 0);
  // Other data does not match.
  int32_t other[2] = {1, 0};
  EXPECT_EQ(lists.RegisterFrameDrawCall(&result, &Triple, other), 0);
}

TEST(FrameDrawListsTest, AClearedEntryIsSkippedWhenItsListRunsAgain) {
  FrameDrawLists lists;
  int32_t a[2] = {1, 0}, b[2] = {2, 0};
  lists.AddFrameDrawCall(&Triple, a);
  lists.AddFrameDrawCall(&Triple, b);
  lists.Publish();
  lists.BeginExecute();
  // The logic thread picked up the first entry's earlier result meanwhile (a
  // cleared entry stands in a list that runs again only through a test, but the
  // window thread must skip it whatever happened).
  const int32_t executing = lists.role(FrameDrawLists::kExecuting);
  const_cast<FrameDrawLists::Entry&>(lists.entry(executing, 0)).function = nullptr;
  EXPECT_EQ(lists.ExecuteAndFinish(), 1);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(b[1], 1);
}

TEST(FrameDrawListsTest, ResetDropsEveryCallSinceTheLastWaitNextFrame) {
  FrameDrawLists lists;
  int32_t value[2] = {1, 0};
  lists.AddFrameDrawCall(&Triple, value);
  lists.AddFrameDrawCall(&Triple, value);
  lists.ResetFrameDrawList();
  EXPECT_EQ(lists.role(FrameDrawLists::kBuilding), -1);
  LogicThenWindow(lists);
  EXPECT_EQ(value[1], 0);
  // Calls after the reset in the same logic frame still go.
  lists.AddFrameDrawCall(&Triple, value);
  LogicThenWindow(lists);
  EXPECT_EQ(value[1], 1);
}

TEST(FrameDrawListsTest, WindowFramesWithoutAPublishedListRunNothingAndKeepTheResults) {
  FrameDrawLists lists;
  int32_t value[2] = {4, 0};
  lists.AddFrameDrawCall(&Triple, value);
  LogicThenWindow(lists);
  // Two more window frames before the logic thread comes back.
  for (int i = 0; i < 2; ++i) {
    lists.BeginExecute();
    EXPECT_EQ(lists.ExecuteAndFinish(), 0);
  }
  EXPECT_EQ(value[1], 1);
  lists.DropReadable();
  lists.Publish();
  lists.TakeExecuted();
  int32_t result = 0;
  EXPECT_EQ(lists.RegisterFrameDrawCall(&result, &Triple, value), 1);
  EXPECT_EQ(result, 12);
}

TEST(FrameDrawListsTest, CallsBeyondTheLimitAreRefused) {
  FrameDrawLists lists;
  int32_t value[2] = {1, 0};
  for (int32_t i = 0; i < FrameDrawLists::kEntryCount; ++i) ASSERT_EQ(lists.AddFrameDrawCall(&Triple, value), 0);
  EXPECT_EQ(lists.AddFrameDrawCall(&Triple, value), -1);
  EXPECT_EQ(lists.refused(), 1);
  EXPECT_EQ(lists.count(0), FrameDrawLists::kEntryCount);
  LogicThenWindow(lists);
  EXPECT_EQ(value[1], FrameDrawLists::kEntryCount);
}

}  // namespace
