#include "kernel/debug/debug_remote_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test starts and ends without a tree.
class RemoteMenuTest : public testing::Test {
 protected:
  void SetUp() override { StopDebugRemoteMenu(); }
  void TearDown() override { StopDebugRemoteMenu(); }
};

std::vector<std::string> ChildNames(const KtDebugRemoteMenuFolder* folder) {
  std::vector<std::string> names;
  for (auto* child = folder->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    EXPECT_EQ(child->GetParent(), folder);
    names.emplace_back(child->GetName());
  }
  return names;
}

std::vector<KtDebugRemoteMenuWidget*> Widgets(const KtDebugRemoteMenuFolder* folder) {
  std::vector<KtDebugRemoteMenuWidget*> widgets;
  for (auto* widget = folder->GetFirstWidget(); widget != nullptr; widget = widget->GetNext()) {
    EXPECT_EQ(widget->GetFolder(), folder);
    widgets.push_back(widget);
  }
  return widgets;
}

// Counts deletions, so that ownership mistakes show up as counts other than one.
struct CountedLabel : KtDebugRemoteMenuLabel {
  static int deleted;
  CountedLabel(KtDebugRemoteMenuFolder* folder, const char* name) : KtDebugRemoteMenuLabel(folder, name) {}
  ~CountedLabel() override { ++deleted; }
};
int CountedLabel::deleted = 0;

TEST_F(RemoteMenuTest, ObjectsMadeBeforeTheStartAreLinkedInCreationOrder) {
  EXPECT_EQ(GetDebugRemoteMenuRoot(), nullptr);
  auto* top = new KtDebugRemoteMenuFolder("Top", 0);
  auto* first = new KtDebugRemoteMenuFolder(top, "First", 0);
  auto* second = new KtDebugRemoteMenuFolder(top, "Second", 0);
  auto* gone = new KtDebugRemoteMenuFolder(top, "Gone", 0);
  auto* widget = new KtDebugRemoteMenuCheckBox(first, "Check");
  auto* loose = new KtDebugRemoteMenuSeparator(nullptr, "Loose");
  delete gone;  // leaves the pending list with it
  EXPECT_EQ(top->GetFirstChild(), nullptr);
  EXPECT_EQ(top->IsPending(), 1);
  EXPECT_EQ(widget->IsPending(), 1);

  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder* root = GetDebugRemoteMenuRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetRoot(), root);
  EXPECT_STREQ(root->GetName(), "");
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Top"});
  EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Widgets(first), std::vector<KtDebugRemoteMenuWidget*>{widget});
  EXPECT_EQ(Widgets(root), std::vector<KtDebugRemoteMenuWidget*>{loose});
  for (auto* folder : {top, first, second}) EXPECT_EQ(folder->GetRoot(), root);
  EXPECT_EQ(widget->GetRoot(), root);

  // A later folder goes after the ones made before the start; a second start changes nothing.
  auto* later = new KtDebugRemoteMenuFolder(top, "Later", 0);
  StartDebugRemoteMenu();
  EXPECT_EQ(GetDebugRemoteMenuRoot(), root);
  EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"First", "Second", "Later"}));
  EXPECT_EQ(later->IsPending(), 0);

  // The root deletes only what was made after the start; the rest stays its creators'.
  StopDebugRemoteMenu();
  EXPECT_EQ(top->GetFirstChild(), nullptr);
  EXPECT_EQ(first->GetFirstWidget(), nullptr);
  EXPECT_EQ(top->GetRoot(), nullptr);
  delete widget;
  delete loose;
  delete first;
  delete second;
  delete top;
}

TEST_F(RemoteMenuTest, UniqueNamesAmongSiblings) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder light("Light", 0);
  std::vector<KtDebugRemoteMenuWidgetPack*> packs;
  for (int i = 0; i < 3; ++i) packs.push_back(new KtDebugRemoteMenuWidgetPack(&light, "lamp", 2, 1));
  for (int i = 0; i < 2; ++i) packs.push_back(new KtDebugRemoteMenuWidgetPack(&light, nullptr, 0, 1));
  EXPECT_EQ(ChildNames(&light), (std::vector<std::string>{"lamp<0>", "lamp<1>", "lamp<2>", "<1000>", "<1001>"}));
  EXPECT_EQ(packs[0]->GetFolder()->GetFlags(), 3);
  // A freed name is taken again.
  delete packs[1];
  KtDebugRemoteMenuWidgetPack again(&light, "lamp", 0, 1);
  EXPECT_STREQ(again.GetFolder()->GetName(), "lamp<1>");
  // A pack on the caller's folder owns none.
  KtDebugRemoteMenuWidgetPack shared(&light, 1, 2);
  EXPECT_EQ(shared.GetFolder(), &light);
  EXPECT_EQ(shared.GetOwnedFolder(), nullptr);
  for (auto* pack : packs) {
    if (pack != packs[1]) delete pack;
  }
  EXPECT_EQ(ChildNames(&light), std::vector<std::string>{"lamp<1>"});
}

TEST_F(RemoteMenuTest, PathLookupAndPaths) {
  EXPECT_EQ(GetDebugRemoteMenuFolder("KtLib", '/'), nullptr);
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder lib("KtLib", 0);
  KtDebugRemoteMenuFolder hardware(&lib, "Hardware", 0);
  KtDebugRemoteMenuFolder light(&hardware, "Light", 0);
  KtDebugRemoteMenuFolder post(&hardware, "Postprocess", 0);

  struct Case {
    const char* path;
    KtDebugRemoteMenuFolder* expected;
  };
  const Case cases[] = {
      {"KtLib/Hardware/Postprocess", &post},
      {"KtLib/Hardware/Light", &light},
      {"KtLib", &lib},
      {"KtLib/Hardware/Missing", nullptr},
      {"KtLib/Light", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetDebugRemoteMenuFolder(c.path, '/'), c.expected) << (c.path ? c.path : "null");
  EXPECT_EQ(GetDebugRemoteMenuFolder("KtLib|Hardware", '|'), &hardware);

  char path[64];
  EXPECT_EQ(light.GetPath(path, sizeof(path), '/'), 20);
  EXPECT_STREQ(path, "KtLib/Hardware/Light");
  EXPECT_EQ(light.GetPath(path, 9, '/'), 8);
  EXPECT_STREQ(path, "KtLib/Ha");
  EXPECT_EQ(GetDebugRemoteMenuRoot()->GetPath(path, sizeof(path), '/'), 0);
}

TEST_F(RemoteMenuTest, LongPathsUseTheFirstSixteenParts) {
  StartDebugRemoteMenu();
  std::vector<KtDebugRemoteMenuFolder*> chain;
  std::string path;
  for (int i = 0; i < 16; ++i) {
    chain.push_back(new KtDebugRemoteMenuFolder(chain.empty() ? nullptr : chain.back(), "d", 0));
    path += i == 0 ? "d" : "/d";
  }
  EXPECT_EQ(GetDebugRemoteMenuFolder(path.c_str(), '/'), chain.back());
  EXPECT_EQ(GetDebugRemoteMenuFolder((path + "/x/y").c_str(), '/'), chain.back());
  // Names compare over 127 characters; longer names were cut when stored.
  const std::string long_name(200, 'n');
  KtDebugRemoteMenuFolder named(long_name.c_str(), 0);
  EXPECT_EQ(std::string(named.GetName()), long_name.substr(0, 127));
  EXPECT_EQ(GetDebugRemoteMenuFolder(long_name.c_str(), '/'), &named);
}

TEST_F(RemoteMenuTest, InsertAndMoveChildren) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder parent("P", 0);
  KtDebugRemoteMenuFolder a(&parent, "a", 0), b(&parent, "b", 0), c(&parent, "c", 0);
  KtDebugRemoteMenuFolder other("O", 0);
  KtDebugRemoteMenuFolder d(&other, "d", 0);

  struct Case {
    int position;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, {"d", "a", "b", "c"}},  {-1, {"a", "b", "c", "d"}}, {2, {"a", "b", "d", "c"}},
      {10, {"a", "b", "c", "d"}}, {1, {"a", "d", "b", "c"}},
  };
  for (const Case& test : cases) {
    parent.InsertChild(&d, test.position);
    EXPECT_EQ(ChildNames(&parent), test.expected) << test.position;
    EXPECT_EQ(other.GetFirstChild(), nullptr);
  }
  parent.InsertChildAfter(&d, &c);
  EXPECT_EQ(ChildNames(&parent), (std::vector<std::string>{"a", "b", "c", "d"}));
  parent.InsertChildAfter(&d, &other);  // not a child: last
  EXPECT_EQ(ChildNames(&parent), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(parent.IsChildrenChanged(), 0);
  a.MoveChild(-1);
  EXPECT_EQ(ChildNames(&parent), (std::vector<std::string>{"b", "c", "d", "a"}));
  EXPECT_EQ(parent.IsChildrenChanged(), 1);
  a.MoveChildAfter(&b);
  EXPECT_EQ(ChildNames(&parent), (std::vector<std::string>{"b", "a", "c", "d"}));
  parent.RemoveChild(&other);  // not a child: nothing
  parent.RemoveChild(&c);
  EXPECT_EQ(ChildNames(&parent), (std::vector<std::string>{"b", "a", "d"}));
  EXPECT_EQ(c.GetParent(), nullptr);
  c.Attach(nullptr);  // no parent: under the root
  EXPECT_EQ(c.GetParent(), GetDebugRemoteMenuRoot());
}

TEST_F(RemoteMenuTest, WidgetOrderAndMoves) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder folder("F", 0), other("G", 0);
  KtDebugRemoteMenuLabel w1(&folder, "1"), w2(&folder, "2"), w3(&other, "3");
  folder.InsertWidget(&w3, 0);
  EXPECT_EQ(Widgets(&folder), (std::vector<KtDebugRemoteMenuWidget*>{&w3, &w1, &w2}));
  EXPECT_EQ(other.GetFirstWidget(), nullptr);
  folder.InsertWidget(&w3, 2);
  EXPECT_EQ(Widgets(&folder), (std::vector<KtDebugRemoteMenuWidget*>{&w1, &w2, &w3}));
  folder.InsertWidgetAfter(&w3, &w1);
  EXPECT_EQ(Widgets(&folder), (std::vector<KtDebugRemoteMenuWidget*>{&w1, &w3, &w2}));
  other.AddWidget(&w1);
  EXPECT_EQ(Widgets(&other), std::vector<KtDebugRemoteMenuWidget*>{&w1});
  w3.Detach();
  EXPECT_EQ(w3.GetFolder(), nullptr);
  w3.Attach(&other);
  EXPECT_EQ(Widgets(&other), (std::vector<KtDebugRemoteMenuWidget*>{&w1, &w3}));
  EXPECT_EQ(Widgets(&folder), std::vector<KtDebugRemoteMenuWidget*>{&w2});
}

TEST_F(RemoteMenuTest, DestroyingAFolderOrphansItsWidgetsAndChildren) {
  StartDebugRemoteMenu();
  auto* folder = new KtDebugRemoteMenuFolder("F", 0);
  KtDebugRemoteMenuFolder child(folder, "child", 0);
  KtDebugRemoteMenuFolder grandchild(&child, "grandchild", 0);
  KtDebugRemoteMenuSlider s(folder, "s");
  KtDebugRemoteMenuSelector t(folder, "t");
  KtDebugRemoteMenuCheckBox u(folder, "u");
  KtDebugRemoteMenuLabel deep(&grandchild, "deep");
  delete folder;
  for (KtDebugRemoteMenuWidget* w : std::vector<KtDebugRemoteMenuWidget*>{&s, &t, &u}) {
    EXPECT_EQ(w->GetFolder(), nullptr);
    EXPECT_EQ(w->GetNext(), nullptr);
  }
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_EQ(grandchild.GetParent(), nullptr);
  EXPECT_EQ(deep.GetFolder(), nullptr);
  EXPECT_EQ(ChildNames(GetDebugRemoteMenuRoot()), std::vector<std::string>{});
}

TEST_F(RemoteMenuTest, EveryWidgetAndFolderIsDeletedOnce) {
  StartDebugRemoteMenu();
  CountedLabel::deleted = 0;
  auto& holder = *new KtDebugRemoteMenuFolder("holder", 0);  // the tree's teardown deletes it
  {
    KtDebugRemoteMenuWidgetPack pack(&holder, "pack", 3, 0);
    for (int i = 0; i < 3; ++i) pack.SetWidget(i, new CountedLabel(pack.GetFolder(), "w"));
    KtDebugRemoteMenuWidget* taken = pack.TakeWidget(1);
    EXPECT_EQ(pack.GetWidget(1), nullptr);
    delete taken;
    EXPECT_EQ(CountedLabel::deleted, 1);
    pack.SetWidget(1, new CountedLabel(pack.GetFolder(), "again"));
    pack.Rebuild(&holder, "rebuilt", 1, 0);
    EXPECT_EQ(CountedLabel::deleted, 4);
    EXPECT_EQ(ChildNames(&holder), std::vector<std::string>{"rebuilt"});
    pack.SetWidget(0, new CountedLabel(pack.GetFolder(), "last"));
  }
  EXPECT_EQ(CountedLabel::deleted, 5);
  EXPECT_EQ(holder.GetFirstChild(), nullptr);

  // The tree's teardown deletes what hangs in it.
  auto* folder = new KtDebugRemoteMenuFolder(&holder, "loose", 0);
  new CountedLabel(folder, "a");
  new CountedLabel(GetDebugRemoteMenuRoot(), "b");
  new KtDebugRemoteMenuFolder("kept", 0);
  EXPECT_EQ(ChildNames(GetDebugRemoteMenuRoot()), (std::vector<std::string>{"holder", "kept"}));
  StopDebugRemoteMenu();
  EXPECT_EQ(CountedLabel::deleted, 7);
  StartDebugRemoteMenu();
  EXPECT_EQ(ChildNames(GetDebugRemoteMenuRoot()), std::vector<std::string>{});
}

TEST_F(RemoteMenuTest, VectorComponentMasks) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder folder("F", 0);
  struct Case {
    int components;
    int mask;
    std::vector<int> active;
  };
  const Case cases[] = {
      {4, 0, {0, 1, 2}}, {2, 15, {0, 1}}, {3, 0x5, {0, 2}}, {4, 0x18, {3}}, {2, 0x30, {0, 1}}, {3, 0x8, {}},
  };
  for (const Case& c : cases) {
    _ktDebugRemoteMenuVector vector(&folder, "v", c.components, c.mask);
    std::vector<int> active;
    for (int i = 0; i < vector.GetActiveCount(); ++i) active.push_back(vector.GetActiveComponent(i));
    EXPECT_EQ(active, c.active) << c.components << " " << c.mask;
    EXPECT_EQ(vector.GetValueKind(), c.components + 1);
  }
  KtDebugRemoteMenuVector4 v4(&folder, "v4", 0);
  float values[4] = {5, 5, 5, 5};
  v4.GetOnes(values);
  EXPECT_EQ(values[3], 1.0f);
  v4.GetZeros(values);
  EXPECT_EQ(values[0], 0.0f);
}

TEST_F(RemoteMenuTest, WidgetsKeepOnlyTheirValueKind) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder folder("F", 0);
  int variable = 7;
  float number = 3.0f;
  KtDebugRemoteMenuSliderValue slider(&folder, "s", &number, 0.0f, 10.0f);
  KtDebugRemoteMenuSliderIntCallBack slider_int(&folder, "i", 0, 9, 4, nullptr, nullptr, 0);
  KtDebugRemoteMenuSliderLog slider_log(&folder, "l");
  KtDebugRemoteMenuCheckBoxValue check(&folder, "c", &variable);
  KtDebugRemoteMenuSelector selector(&folder, "sel");
  KtDebugRemoteMenuColor color_alpha(&folder, "ca", 1);
  KtDebugRemoteMenuColor color(&folder, "c", 0);
  KtDebugRemoteMenuIColorCallBack icolor(&folder, "ic", nullptr, nullptr, 1);
  KtDebugRemoteMenuIColor icolor_plain(&folder, "icp", 0);
  KtDebugRemoteMenuListBuilder list(&folder, "list");
  KtDebugRemoteMenuCreateWindow button(&folder, "button");
  const std::pair<KtDebugRemoteMenuWidget*, int> kinds[] = {
      {&slider, 2}, {&slider_int, 1}, {&slider_log, 2},   {&check, 6}, {&selector, 1}, {&color_alpha, 8},
      {&color, 7},  {&icolor, 10},    {&icolor_plain, 9}, {&list, 1},  {&button, 0},
  };
  for (const auto& [widget, kind] : kinds) {
    EXPECT_EQ(widget->GetValueKind(), kind);
    EXPECT_EQ(widget->GetFloatValue(), 0.0f);
    EXPECT_EQ(widget->GetIntValue(), 0);
    widget->SetFloatValue(5.0f);
    EXPECT_EQ(widget->GetFloatValue(), 0.0f);
  }
  uint32_t colour = 0x12345678;
  color.GetColor(&colour);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(Widgets(&folder).size(), std::size(kinds));
}

TEST_F(RemoteMenuTest, FolderNamesLabelsAndFlags) {
  StartDebugRemoteMenu();
  KtDebugRemoteMenuFolder folder("name", 4);
  EXPECT_STREQ(folder.GetLabel(), "name");
  folder.SetLabel("shown as");
  EXPECT_STREQ(folder.GetName(), "name");
  EXPECT_STREQ(folder.GetLabel(), "shown as");
  EXPECT_EQ(folder.IsLabelChanged(), 1);
  folder.SetName("renamed");
  EXPECT_STREQ(folder.GetLabel(), "renamed");
  folder.SetShown(false);
  EXPECT_EQ(folder.GetFlags(), 0x14);
  folder.SetShown(true);
  EXPECT_EQ(folder.GetFlags(), 4);
  KtDebugRemoteMenuFolder unnamed(nullptr, 0);  // no unique-name flag: an empty name, no crash
  EXPECT_STREQ(unnamed.GetName(), "");
  ApplyDebugRemoteMenuSettings("renamed=1\r\nnothing=\nno separator\n");
}

}  // namespace
