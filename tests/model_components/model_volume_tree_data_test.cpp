#include "model_components/model_volume_tree_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "writers/model_description.h"
#include "writers/volume_tree_writer.h"

namespace {

using Op::ModelVolumeTreeData;

SrdVolumeTree TwoRoots() {
  SrdVolumeTree t;
  t.name = "pier_volumes";
  t.header_word = 0x5A5A0001;
  t.nodes = {{0, 0}, {1, 2}, {1, 0}, {2, 1}, {0, 0}};
  t.entries = {{"crate_stack", ""}, {"lamp_glow", "lamp_glow_far"}};
  return t;
}

std::vector<uint8_t> Payload(const SrdVolumeTree& tree) {
  std::vector<uint8_t> payload;
  std::string error;
  EXPECT_TRUE(BuildVolumeTreePayload(tree, &payload, &error)) << error;
  return payload;
}

// The item block ("$OVT", payload, "$RSI") as a container holds it.
struct TreeBlock {
  std::vector<uint8_t> bytes;
  ModelVolumeTreeData tree;
  bool Read(const std::vector<uint8_t>& payload) {
    SrdWriter writer;
    writer.MakeItem(kKt2TagRendererVolumeTree, payload, SrdInfo("pier_volumes")).AppendTo(&bytes);
    Kt2ResourceBases bases;
    bases.image = bytes.data();
    bases.image_size = bytes.size();
    return tree.ReadBlock(bytes.data(), bytes.data() + bytes.size(), bases);
  }
};

TEST(ModelVolumeTreeDataTest, LevelsBuildParentsChildrenAndSiblings) {
  TreeBlock b;
  ASSERT_TRUE(b.Read(Payload(TwoRoots()))) << b.tree.GetError();
  const ModelVolumeTreeData& t = b.tree;
  EXPECT_STREQ(t.GetName(), "pier_volumes");
  EXPECT_EQ(t.GetHeaderWord(), 0x5A5A0001u);
  EXPECT_EQ(t.GetDepthCount(), 2u);
  ASSERT_EQ(t.GetNodeCount(), 5u);
  // Levels 0, 1, 1, 2, 0: two roots; the second level-1 node follows the
  // first and holds the level-2 node; the second root follows the first.
  struct Links {
    int32_t parent, first_child, next_sibling;
  };
  const Links expected[5] = {{-1, 1, 4}, {0, -1, 2}, {0, 3, -1}, {2, -1, -1}, {-1, -1, -1}};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Op::VolumeTreeNode* n = t.GetNode(i);
    EXPECT_EQ(t.IndexOf(n->parent), expected[i].parent);
    EXPECT_EQ(t.IndexOf(n->first_child), expected[i].first_child);
    EXPECT_EQ(t.IndexOf(n->next_sibling), expected[i].next_sibling);
    EXPECT_EQ(ReadLe32(n->data), i);  // each node's data is its own record
  }
  EXPECT_EQ(t.GetNode(1)->item_count, 2);
  EXPECT_NE(t.GetNode(1)->second_data, nullptr);
  EXPECT_EQ(t.GetNode(0)->second_data, nullptr);
  ASSERT_EQ(t.GetEntryCount(), 2u);
  EXPECT_STREQ(t.GetEntry(1)->second_name, "lamp_glow_far");
  EXPECT_EQ(t.GetEntry(0)->second_name, nullptr);
  EXPECT_EQ(t.GetEntry(0)->second_name_hash, 0u);
  EXPECT_EQ(t.FindEntry(KtStringHash("lamp_glow")), t.GetEntry(1));
  EXPECT_EQ(t.FindEntry(KtStringHash("lamp")), nullptr);
}

TEST(ModelVolumeTreeDataTest, DamagedBlocksAreRefusedWithAReason) {
  const std::vector<uint8_t> good = Payload(TwoRoots());
  const uint32_t size = uint32_t(good.size());
  const uint32_t nodes = ReadLe16(good.data() + 4);
  const uint32_t entries = ReadLe16(good.data() + 8);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* reason;
  };
  auto put16 = [](std::vector<uint8_t>* p, uint32_t at, uint16_t v) { WriteLe16(p->data() + at, v); };
  auto put32 = [](std::vector<uint8_t>* p, uint32_t at, uint32_t v) { WriteLe32(p->data() + at, v); };
  const Case cases[] = {
      {"no payload", [](std::vector<uint8_t>* p) { p->clear(); }, "no payload"},
      {"header cut", [](std::vector<uint8_t>* p) { p->resize(10); }, "shorter than its header"},
      {"node count past the end", [&](std::vector<uint8_t>* p) { put16(p, 6, 0x4000); }, "node table"},
      {"node table over the header", [&](std::vector<uint8_t>* p) { put16(p, 4, 2); }, "node table"},
      {"entry table past the end", [&](std::vector<uint8_t>* p) { put16(p, 8, uint16_t(size - 4)); },
       "entry table"},
      {"first node below a root", [&](std::vector<uint8_t>* p) { put16(p, nodes + 2, 1); }, "jumps"},
      {"a level skipped", [&](std::vector<uint8_t>* p) { put16(p, nodes + 8 + 2, 2); }, "jumps"},
      {"deeper than the depth count", [&](std::vector<uint8_t>* p) { put16(p, 12, 1); }, "depth count"},
      {"node data past the end", [&](std::vector<uint8_t>* p) { put16(p, nodes, uint16_t(size)); }, "node's data"},
      {"second data past the end", [&](std::vector<uint8_t>* p) { put16(p, nodes + 8 + 4, 0xFFFF); },
       "second data"},
      {"name past the end", [&](std::vector<uint8_t>* p) { put32(p, entries, size + 100); }, "entry's name"},
      {"name without its end", [&](std::vector<uint8_t>* p) { p->back() = 'x'; }, "second name"},
      {"second name past the end", [&](std::vector<uint8_t>* p) { put32(p, entries + 12 + 4, 0x10000000); },
       "second name"},
      {"entry data past the end", [&](std::vector<uint8_t>* p) { put16(p, entries + 8, 0xFFFF); },
       "entry's data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> payload = good;
    c.damage(&payload);
    TreeBlock b;
    EXPECT_FALSE(b.Read(payload));
    EXPECT_NE(std::string(b.tree.GetError()).find(c.reason), std::string::npos) << b.tree.GetError();
    EXPECT_EQ(b.tree.GetNodeCount(), 0u);
    EXPECT_EQ(b.tree.GetEntryCount(), 0u);
  }
}

TEST(ModelVolumeTreeDataTest, DescriptionsWriteVolumeTrees) {
  const std::string text =
      "volumetree pier_volumes depth 3\n"
      "volumenode 0\nvolumenode 1 items 2\nvolumenode 1\nvolumenode 2 items 1\nvolumenode 0\n"
      "volumeentry crate_stack\nvolumeentry lamp_glow second lamp_glow_far\n";
  SrdImages images;
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(text, ".", nullptr, &images, &error)) << error;
  SrdVolumeTree same = TwoRoots();
  same.header_word = 0;
  same.depth_count = 3;
  const std::vector<uint8_t> payload = Payload(same);
  // The payload sits in the container as written.
  auto at = std::search(images.srd.begin(), images.srd.end(), payload.begin(), payload.end());
  EXPECT_NE(at, images.srd.end());

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"volumenode 0\n", "line 1: a volumenode comes after a volumetree line"},
      {"volumetree t\nvolumenode 0\nvolumenode 2\n", "line 3: a volume node is at most one level below"},
      {"volumetree t\nvolumenode 1\n", "line 2: a volume node is at most one level below"},
      {"volumetree t wide\n", "line 1: unknown volume tree option \"wide\""},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(BuildModelFromDescription(b.text, ".", nullptr, &images, &error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

}  // namespace
