#include "kernel/slist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "kernel/sum_by_magnitude.h"

namespace {

// A typical user object: the link is its first member.
struct Item {
  Item* next;
  int value;
};

std::vector<Item*> Walk(void* list) {
  std::vector<Item*> items;
  for (Item* item = static_cast<Item*>(list); item != nullptr; item = item->next) items.push_back(item);
  return items;
}

class SListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = &items_[0];  // garbage that Init must clear
    SListInit(&list_);
    for (int i = 0; i < 4; ++i) items_[i] = {&items_[(i + 1) % 4], i};  // stale links Append must reset
  }
  void AppendAll() {
    for (Item& item : items_) SListAppend(&list_, &item);
  }

  Item items_[4];
  void* list_ = nullptr;
};

TEST_F(SListTest, InitEmptiesTheList) { EXPECT_EQ(list_, nullptr); }

TEST_F(SListTest, AppendReturnsThePreviousLastNode) {
  EXPECT_EQ(SListAppend(&list_, &items_[0]), nullptr);
  EXPECT_EQ(list_, &items_[0]);
  EXPECT_EQ(items_[0].next, nullptr);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(SListAppend(&list_, &items_[i]), &items_[i - 1]);
  EXPECT_EQ(Walk(list_), (std::vector<Item*>{&items_[0], &items_[1], &items_[2], &items_[3]}));
}

TEST_F(SListTest, RemoveUnlinksHeadMiddleAndTail) {
  struct Case {
    int removed;
    std::vector<int> rest;
  };
  const Case cases[] = {{0, {1, 2, 3}}, {1, {0, 2, 3}}, {2, {0, 1, 3}}, {3, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    SListInit(&list_);
    AppendAll();
    EXPECT_EQ(SListRemove(&list_, &items_[c.removed]), &items_[c.removed]);
    std::vector<Item*> expected;
    for (int i : c.rest) expected.push_back(&items_[i]);
    EXPECT_EQ(Walk(list_), expected);
  }
}

TEST_F(SListTest, RemovingEveryNodeEmptiesTheList) {
  AppendAll();
  for (Item& item : items_) EXPECT_EQ(SListRemove(&list_, &item), &item);
  EXPECT_EQ(list_, nullptr);
  EXPECT_EQ(SListRemove(&list_, &items_[0]), nullptr);
}

TEST_F(SListTest, RemoveOfAStrangerChangesNothing) {
  AppendAll();
  Item stranger = {&items_[2], 99};
  EXPECT_EQ(SListRemove(&list_, &stranger), nullptr);
  EXPECT_EQ(stranger.next, &items_[2]);
  EXPECT_EQ(Walk(list_), (std::vector<Item*>{&items_[0], &items_[1], &items_[2], &items_[3]}));
}

TEST_F(SListTest, RemovedNodeCanBeAppendedAgain) {
  AppendAll();
  SListRemove(&list_, &items_[1]);
  EXPECT_EQ(SListAppend(&list_, &items_[1]), &items_[3]);
  EXPECT_EQ(Walk(list_), (std::vector<Item*>{&items_[0], &items_[2], &items_[3], &items_[1]}));
}

// The start-up hooks run while other singletons already hold their lists:
// whatever the order and however often, every list and link stays as it was.
TEST_F(SListTest, StartupHooksLeaveListsAsTheyWere) {
  AppendAll();
  void* empty = nullptr;
  SListInit(&empty);
  const std::vector<Item*> before = Walk(list_);
  for (void (*hook)() : {&SListStartupHook3, &SListStartupHook1, &SListStartupHook2, &SListStartupHook1}) {
    hook();
    EXPECT_EQ(list_, &items_[0]);
    EXPECT_EQ(Walk(list_), before);
    EXPECT_EQ(empty, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items_[i].value, i);
  }
  // The list still works as a list afterwards.
  EXPECT_EQ(SListRemove(&list_, &items_[0]), &items_[0]);
  EXPECT_EQ(Walk(list_), (std::vector<Item*>{&items_[1], &items_[2], &items_[3]}));
}

TEST(SumByMagnitude, AddsLargestMagnitudesFirst) {
  struct Case {
    std::vector<double> terms;
    double expected;
  };
  const Case cases[] = {
      {{1e16, 1.0, -1e16}, 1.0},
      {{1.0, 1.0, 1.0, 1e16, -1e16}, 3.0},
      {{-1e16, 0.5, 1e16, 0.25}, 0.75},
      {{2.5}, 2.5},
      {{-3.0, 1.0, 2.0}, 0.0},
      {{}, 0.0},
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.terms;
    EXPECT_EQ(SumByMagnitude(a.data(), static_cast<uint32_t>(a.size())), c.expected)
        << ::testing::PrintToString(c.terms);
  }
}

TEST(SumByMagnitude, OrderOfAdditionMatters) {
  // Left to right, or smallest first, the ones are lost against 1e16; largest first they survive.
  std::vector<double> terms = {1.0, 1.0, 1.0, 1e16, -1e16};
  EXPECT_NE(std::accumulate(terms.begin(), terms.end(), 0.0), 3.0);
  EXPECT_EQ(SumByMagnitude(terms.data(), 5), 3.0);
}

TEST(SumByMagnitude, LeavesTheSumInTheFirstPlace) {
  double a[] = {1e16, 1.0, -1e16};
  EXPECT_EQ(SumByMagnitude(a, 3), 1.0);
  EXPECT_EQ(a[0], 1.0);
}

}  // namespace
