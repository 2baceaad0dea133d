#include "kernel/debug/debug_menu_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "kernel/module.h"

namespace {

// Counts live items, so that tests can see each is deleted exactly once.
struct CountedItem : KtDebugMenuItem {
  explicit CountedItem(KtDebugMenuItem* parent) : KtDebugMenuItem(parent, "item", nullptr, nullptr, 0, 0, 0) { ++live; }
  ~CountedItem() override { --live; }
  static inline int32_t live = 0;
};

std::vector<KtDebugMenuItem*> Children(const KtDebugMenuItem* parent) {
  std::vector<KtDebugMenuItem*> children;
  for (KtDebugMenuItem* child = parent->first_child(); child != nullptr; child = child->next_sibling())
    children.push_back(child);
  return children;
}

std::vector<KtDebugMenuItem*> Pending() {
  std::vector<KtDebugMenuItem*> items;
  for (KtDebugMenuItem* item = GetPendingDebugMenuItems(); item != nullptr; item = item->pending_next())
    items.push_back(item);
  return items;
}

// The linked flag is process-wide: each test starts with it set, as after the
// module start, and leaves it set.
class DebugMenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkPendingDebugMenuItems();
    CountedItem::live = 0;
  }
  void TearDown() override {
    LinkPendingDebugMenuItems();
    EXPECT_EQ(CountedItem::live, 0);
  }
};

TEST_F(DebugMenuItemTest, EarlyItemsLinkInCreationOrderAtStart) {
  KtDebugMenuItem parent;
  auto* early = new CountedItem(&parent);
  UnlinkDebugMenuItems();
  EXPECT_EQ(IsDebugMenuLinked(), 0);
  auto* first = new CountedItem(&parent);
  auto* second = new CountedItem(&parent);
  auto* orphan = new CountedItem(nullptr);

  EXPECT_EQ(Children(&parent), (std::vector<KtDebugMenuItem*>{early}));
  EXPECT_EQ(Pending(), (std::vector<KtDebugMenuItem*>{first, second, orphan}));
  EXPECT_EQ(first->parent(), &parent);

  LinkPendingDebugMenuItems();
  EXPECT_EQ(IsDebugMenuLinked(), 1);
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(Children(&parent), (std::vector<KtDebugMenuItem*>{early, first, second}));
  EXPECT_EQ(first->TestFlags(kKtDebugMenuItemStatic), 1);
  EXPECT_EQ(second->TestFlags(kKtDebugMenuItemStatic), 1);
  EXPECT_EQ(orphan->TestFlags(kKtDebugMenuItemStatic), 1);
  EXPECT_EQ(orphan->parent(), nullptr);
  EXPECT_EQ(early->TestFlags(kKtDebugMenuItemStatic), 0);

  // Linked now: a new item joins its parent at once, last, and is not static.
  auto* late = new CountedItem(&parent);
  EXPECT_EQ(Children(&parent).back(), late);
  EXPECT_EQ(late->TestFlags(kKtDebugMenuItemStatic), 0);

  for (KtDebugMenuItem* item : {early, first, second, orphan, late}) delete item;
}

TEST_F(DebugMenuItemTest, RegisteringAndLinkingOneItem) {
  KtDebugMenuItem parent;
  UnlinkDebugMenuItems();
  auto* item = new CountedItem(&parent);
  RegisterPendingDebugMenuItem(item);  // already listed: listed once
  EXPECT_EQ(Pending(), (std::vector<KtDebugMenuItem*>{item}));

  LinkDebugMenuItem(item);
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(Children(&parent), (std::vector<KtDebugMenuItem*>{item}));
  EXPECT_EQ(item->TestFlags(kKtDebugMenuItemStatic), 1);
  EXPECT_EQ(IsDebugMenuLinked(), 0);  // one item only; the flag stays clear

  LinkPendingDebugMenuItems();
  RegisterPendingDebugMenuItem(item);  // flag set: nothing to wait for
  EXPECT_TRUE(Pending().empty());
  delete item;
}

TEST_F(DebugMenuItemTest, DeletingPendingItemsLeavesTheListSound) {
  UnlinkDebugMenuItems();
  auto* parent = new CountedItem(nullptr);
  auto* child = new CountedItem(parent);
  auto* gone = new CountedItem(nullptr);
  auto* kept = new CountedItem(nullptr);
  delete gone;
  EXPECT_EQ(Pending(), (std::vector<KtDebugMenuItem*>{parent, child, kept}));
  // The child's parent goes before the link: the child must not be linked to it.
  delete parent;
  EXPECT_EQ(child->parent(), nullptr);
  LinkPendingDebugMenuItems();
  EXPECT_EQ(child->parent(), nullptr);
  delete child;
  delete kept;
}

TEST_F(DebugMenuItemTest, DeleteChildrenOnTheRootKeepsOnlyTheStaticTopItem) {
  UnlinkDebugMenuItems();
  KtDebugMenuItem top;  // made before the module start, like the engine's top item
  LinkPendingDebugMenuItems();
  ASSERT_EQ(top.TestFlags(kKtDebugMenuItemStatic), 1);

  auto* root = new KtDebugMenuRoot(0, 0);
  auto* other = new CountedItem(root);
  KtDebugMenuItem::PrependChild(root, &top);
  auto* folder = new CountedItem(&top);
  new CountedItem(folder);
  new CountedItem(folder);
  new CountedItem(&top);
  EXPECT_EQ(CountedItem::live, 5);
  EXPECT_EQ(Children(root), (std::vector<KtDebugMenuItem*>{&top, other}));

  root->DeleteChildren();
  EXPECT_EQ(CountedItem::live, 0);
  EXPECT_EQ(Children(root), (std::vector<KtDebugMenuItem*>{&top}));
  EXPECT_EQ(top.first_child(), nullptr);
  EXPECT_EQ(top.parent(), root);

  root->RemoveChild(&top);
  EXPECT_EQ(root->first_child(), nullptr);
  EXPECT_EQ(top.parent(), nullptr);
  delete root;
}

TEST_F(DebugMenuItemTest, DestroyingAnItemLeavesItsChildrenLinkedWithoutParent) {
  KtDebugMenuItem grandparent;
  auto* parent = new CountedItem(&grandparent);
  CountedItem a(parent);
  CountedItem b(parent);
  CountedItem c(parent);
  delete parent;

  EXPECT_EQ(grandparent.first_child(), nullptr);
  for (KtDebugMenuItem* child : {&a, &b, &c}) EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(a.next_sibling(), &b);
  EXPECT_EQ(b.next_sibling(), &c);
  EXPECT_EQ(c.prev_sibling(), &b);
}

TEST_F(DebugMenuItemTest, InsertChildPlacesByPosition) {
  struct Case {
    int32_t position;
    size_t index;
  };
  for (const Case& test :
       {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{5, 5}, Case{9, 5}, Case{-1, 5}, Case{-7, 5}}) {
    SCOPED_TRACE(test.position);
    KtDebugMenuItem parent;
    std::vector<KtDebugMenuItem*> five;
    for (int i = 0; i < 5; ++i) five.push_back(new CountedItem(&parent));
    KtDebugMenuItem item;
    KtDebugMenuItem::InsertChild(&parent, &item, test.position);

    std::vector<KtDebugMenuItem*> expected = five;
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(test.index), &item);
    EXPECT_EQ(Children(&parent), expected);
    EXPECT_EQ(item.parent(), &parent);
    for (KtDebugMenuItem* child : five) delete child;
  }
}

TEST_F(DebugMenuItemTest, PlacingMovesAnItemFromItsOldParent) {
  KtDebugMenuItem left;
  KtDebugMenuItem right;
  CountedItem a(&left);
  CountedItem b(&left);
  CountedItem c(&right);

  KtDebugMenuItem::AppendChild(&right, &a);
  EXPECT_EQ(Children(&left), (std::vector<KtDebugMenuItem*>{&b}));
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&c, &a}));

  KtDebugMenuItem::PrependChild(&right, &b);
  EXPECT_EQ(left.first_child(), nullptr);
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&b, &c, &a}));

  // Moving within one parent.
  KtDebugMenuItem::InsertChildAfter(&right, &b, &a);
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&c, &a, &b}));
  KtDebugMenuItem::InsertChildAfter(&right, &b, &c);
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&c, &b, &a}));
  // A sibling that is not a child: last.
  KtDebugMenuItem::InsertChildAfter(&right, &c, &left);
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&b, &a, &c}));

  // A null parent only unlinks.
  KtDebugMenuItem::AppendChild(nullptr, &a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(Children(&right), (std::vector<KtDebugMenuItem*>{&b, &c}));
}

TEST_F(DebugMenuItemTest, PlacingAnItemUnderItsOwnSubtreeChangesNothing) {
  KtDebugMenuItem top;
  CountedItem middle(&top);
  CountedItem leaf(&middle);
  KtDebugMenuItem::AppendChild(&leaf, &top);
  KtDebugMenuItem::AppendChild(&middle, &middle);
  KtDebugMenuItem::InsertChildAfter(&leaf, &middle, nullptr);
  EXPECT_EQ(top.parent(), nullptr);
  EXPECT_EQ(Children(&top), (std::vector<KtDebugMenuItem*>{&middle}));
  EXPECT_EQ(Children(&middle), (std::vector<KtDebugMenuItem*>{&leaf}));
  EXPECT_EQ(leaf.first_child(), nullptr);
}

TEST_F(DebugMenuItemTest, RootRemovesOnlyItsDirectChildren) {
  KtDebugMenuRoot root;
  CountedItem child(&root);
  CountedItem grandchild(&child);
  root.RemoveChild(&grandchild);
  root.RemoveChild(nullptr);
  EXPECT_EQ(grandchild.parent(), &child);
  root.RemoveChild(&child);
  EXPECT_EQ(root.first_child(), nullptr);
  EXPECT_EQ(child.parent(), nullptr);
  EXPECT_EQ(child.first_child(), &grandchild);
}

TEST_F(DebugMenuItemTest, UserBitsAndFlags) {
  KtDebugMenuItem item;
  for (int32_t n = 0; n < kKtDebugMenuUserBitCount; ++n) {
    SCOPED_TRACE(n);
    item.SetUserBit(n, 1);
    EXPECT_EQ(item.TestUserBit(n), 1);
    EXPECT_EQ(item.flags(), static_cast<int32_t>(0x100000u << n));
    item.SetUserBit(n, 0);
    EXPECT_EQ(item.flags(), 0);
  }
  for (int32_t n : {-1, 12, 40}) {
    item.SetUserBit(n, 1);
    EXPECT_EQ(item.flags(), 0);
    EXPECT_EQ(item.TestUserBit(n), 0);
  }
  item.SetFlags(0x41, 1);
  EXPECT_EQ(item.TestFlags(0x01), 1);
  EXPECT_EQ(item.TestFlags(0x80), 0);
  item.SetFlags(0x01, 0);
  EXPECT_EQ(item.flags(), 0x40);
}

TEST_F(DebugMenuItemTest, TheItemInterfaceAnswersZero) {
  KtDebugMenuItem folder;
  KtDebugMenuItem check(
      &folder, "Enable", [](KtDebugMenuItem*, void*) { return 1; }, nullptr, 0, 1, 0);
  KtDebugSlider float_slider(&folder, "Scale", 1.0f, 1.0f, 2.0f, 0.5f, 1, nullptr, nullptr, 0, 0);
  KtDebugSlider int_slider(&folder, "Level", 1, 1, 16, 1, nullptr, nullptr, 0, 0);
  KtDebugColorSlider color(&folder, "Color", 0xFFFFFFFFu, 0, 1, nullptr, nullptr, 0, 0);
  KtDebugMenuDirectory directory(&folder, "Texture2     Viewer", "", ".srd;.stx", nullptr, nullptr, 1);
  KtDebugMenuFile file(&folder, "a.srd", nullptr, nullptr, 0);
  KtDebugMenuSeparator separator(&folder);
  EXPECT_EQ(Children(&folder).size(), 7u);

  for (KtDebugMenuItem* item : Children(&folder)) {
    EXPECT_EQ(item->IsChecked(), 0);
    item->SetChecked(1);
    EXPECT_EQ(item->IsChecked(), 0);
    EXPECT_EQ(item->GetLabel(), nullptr);
    EXPECT_EQ(item->GetFirstChild(), nullptr);
    EXPECT_EQ(item->GetNextSibling(), nullptr);
    int32_t result = 7;
    EXPECT_EQ(item->GetWidth(&result), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(item->GetHeight(nullptr), nullptr);
    EXPECT_EQ(item->Draw(37), 37);
    EXPECT_EQ(item->GetKind(), 0);
    EXPECT_EQ(item->GetFloatValue(), 0.0f);
    EXPECT_EQ(item->IsSelectable(), 1);
    EXPECT_EQ(item->GetIntValue(), 0);
  }
  EXPECT_EQ(float_slider.GetFloat(), 0.0f);
  uint32_t rgba = 123;
  color.GetColor(&rgba);
  EXPECT_EQ(rgba, 0u);
  EXPECT_EQ(folder.GetFirstChild(), nullptr);
}

TEST_F(DebugMenuItemTest, FindCheckedFileFindsNothing) {
  KtDebugMenuDirectory directory(nullptr, "dir", "", ".srd", nullptr, nullptr, 0);
  CountedItem* file = new CountedItem(&directory);
  file->SetUserBit(0, 1);
  char path[32] = "untouched";
  EXPECT_EQ(KtDebugMenuDirectory::FindCheckedFile(&directory, path, sizeof(path)), nullptr);
  EXPECT_STREQ(path, "untouched");
  EXPECT_EQ(KtDebugMenuDirectory::FindCheckedFile(nullptr, path, sizeof(path)), nullptr);
  delete file;
}

TEST_F(DebugMenuItemTest, MenuRootAndTopItem) {
  EXPECT_NE(GetDebugMenuTopItem(), nullptr);
  KtDebugMenuRoot root(0, 0);
  KtDebugMenuRoot* previous = GetDebugMenuRoot();
  SetDebugMenuRoot(&root);
  EXPECT_EQ(GetDebugMenuRoot(), &root);
  SetDebugMenuRoot(previous);
}

TEST_F(DebugMenuItemTest, InstallSetsTheDebugMenuModuleHooks) {
  KtModule* modules = KtGetHardwareLayerModules();
  KtModule* debug_menu = nullptr;
  for (int32_t i = 0; i < kKtHardwareLayerModuleCount; ++i)
    if (std::string_view(modules[i].name).starts_with("DebugMenu ")) debug_menu = &modules[i];
  ASSERT_NE(debug_menu, nullptr);
  const KtModule saved = *debug_menu;
  KtDebugMenuInstallModule();
  EXPECT_EQ(debug_menu->HardInit, &LinkPendingDebugMenuItems);
  EXPECT_EQ(debug_menu->HardFinal, &UnlinkDebugMenuItems);

  UnlinkDebugMenuItems();
  debug_menu->HardInit();
  EXPECT_EQ(IsDebugMenuLinked(), 1);
  debug_menu->HardFinal();
  EXPECT_EQ(IsDebugMenuLinked(), 0);
  *debug_menu = saved;
}

}  // namespace
