// Reads an arbitrary "$OVT" payload as the model renderer's volume-tree item
// does: a tree it takes must point only inside the payload, every node must
// hang from a node one level up (or be a root), and walking the roots,
// children and siblings must meet every node exactly once.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "model_components/model_volume_tree_data.h"
#include "writers/srd_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  SrdWriter writer;
  std::vector<uint8_t> block;
  writer.MakeItem(kKt2TagRendererVolumeTree, std::vector<uint8_t>(data, data + size), SrdInfo("fuzz"))
      .AppendTo(&block);
  Kt2ResourceBases bases;
  bases.image = block.data();
  bases.image_size = block.size();
  Op::ModelVolumeTreeData tree;
  if (!tree.ReadBlock(block.data(), block.data() + block.size(), bases)) {
    Check(tree.GetError()[0] != '\0');
    Check(tree.GetNodeCount() == 0 && tree.GetEntryCount() == 0);
    return 0;
  }
  const uint8_t* payload = tree.GetBlockData();
  const uint8_t* end = payload + tree.GetBlockDataSize();
  std::vector<int32_t> seen(tree.GetNodeCount(), 0);
  for (uint32_t i = 0; i < tree.GetNodeCount(); ++i) {
    const Op::VolumeTreeNode* n = tree.GetNode(i);
    Check(n->data >= payload && n->data < end);
    Check(n->item_count == 0 || (n->second_data >= payload && n->second_data < end));
    Check(n->level <= tree.GetDepthCount());
    Check(n->parent == nullptr ? n->level == 0 : n->parent->level + 1 == n->level);
  }
  // Every node once, from the first root along siblings and children.
  std::vector<const Op::VolumeTreeNode*> stack;
  if (tree.GetNodeCount() > 0) stack.push_back(tree.GetNode(0));
  uint32_t visited = 0;
  while (!stack.empty()) {
    const Op::VolumeTreeNode* n = stack.back();
    stack.pop_back();
    const int32_t index = tree.IndexOf(n);
    Check(index >= 0 && seen[size_t(index)]++ == 0);
    ++visited;
    if (n->next_sibling) stack.push_back(n->next_sibling);
    if (n->first_child) stack.push_back(n->first_child);
  }
  Check(visited == tree.GetNodeCount());
  for (uint32_t i = 0; i < tree.GetEntryCount(); ++i) {
    const Op::VolumeTreeEntry* e = tree.GetEntry(i);
    const auto* name = reinterpret_cast<const uint8_t*>(e->name);
    Check(name >= payload && name + std::strlen(e->name) < end);
    Check(e->data >= payload && e->data < end);
  }
  return 0;
}
