#include "srd_volume_tree_text.h"

#include <cstdio>

#include "model_components/model_volume_tree_data.h"

std::string SrdVolumeTreeText(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases, int indent) {
  Op::ModelVolumeTreeData tree;
  const std::string pad(size_t(indent), ' ');
  if (!tree.ReadBlock(block, end, bases)) {
    return pad + "the game refuses this volume tree: " + tree.GetError() + "\n";
  }
  char line[256];
  std::snprintf(line, sizeof(line), "volume tree \"%s\": header %08X, depth %u, nodes %u, entries %u",
                tree.GetName() ? tree.GetName() : "", tree.GetHeaderWord(), tree.GetDepthCount(), tree.GetNodeCount(),
                tree.GetEntryCount());
  std::string text = pad + line + "\n";
  for (uint32_t i = 0; i < tree.GetNodeCount(); ++i) {
    const Op::VolumeTreeNode& node = *tree.GetNode(i);
    std::snprintf(line, sizeof(line), "node %u  level %u  ", i, node.level);
    text += pad + "  " + line + (node.parent ? "parent " + std::to_string(tree.IndexOf(node.parent)) : "root");
    if (node.item_count > 0) text += "  items " + std::to_string(node.item_count);
    text += "\n";
  }
  for (uint32_t i = 0; i < tree.GetEntryCount(); ++i) {
    const Op::VolumeTreeEntry& entry = *tree.GetEntry(i);
    text += pad + "  entry " + std::to_string(i) + "  \"" + entry.name + "\"";
    if (entry.second_name) text += "  second \"" + std::string(entry.second_name) + "\"";
    text += "\n";
  }
  return text;
}
