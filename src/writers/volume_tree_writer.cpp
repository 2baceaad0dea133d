#include "writers/volume_tree_writer.h"

#include <algorithm>

bool BuildVolumeTreePayload(const SrdVolumeTree& tree, std::vector<uint8_t>* out, std::string* error) {
  int32_t deepest = 0;
  int32_t previous = -1;
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const int32_t level = tree.nodes[i].level;
    if (level > previous + 1) {
      *error = "volume tree \"" + tree.name + "\": node " + std::to_string(i) + " at level " + std::to_string(level) +
               " has no parent at level " + std::to_string(level - 1);
      return false;
    }
    previous = level;
    deepest = std::max(deepest, level);
  }
  const uint32_t depth = tree.depth_count >= 0 ? uint32_t(tree.depth_count) : uint32_t(deepest);
  const size_t node_table = 16;
  const size_t entry_table = node_table + tree.nodes.size() * 8;
  size_t at = (entry_table + tree.entries.size() * 12 + 15) & ~size_t(15);
  std::vector<uint32_t> node_data, second_data, entry_data;
  for (const SrdVolumeTree::Node& n : tree.nodes) {
    node_data.push_back(uint32_t(at));
    at += 16;
    second_data.push_back(n.item_count > 0 ? uint32_t(at) : 0);
    at += size_t(n.item_count) * 16;
  }
  for (size_t i = 0; i < tree.entries.size(); ++i) {
    entry_data.push_back(uint32_t(at));
    at += 16;
  }
  if (at > 0xFFFF || tree.nodes.size() > 0xFFFF || tree.entries.size() > 0xFFFF || depth > 0xFFFF) {
    *error = "volume tree \"" + tree.name + "\" does not fit 16-bit offsets";
    return false;
  }
  SrdData d;
  d.U32(tree.header_word).U16(uint16_t(node_table)).U16(uint16_t(tree.nodes.size()));
  d.U16(uint16_t(entry_table)).U16(uint16_t(tree.entries.size())).U16(uint16_t(depth)).Zeros(2);
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    d.U16(uint16_t(node_data[i])).U16(tree.nodes[i].level).U16(uint16_t(second_data[i])).U16(tree.nodes[i].item_count);
  }
  // Names follow the data: their offsets are known once the data is laid out.
  size_t names = at;
  std::vector<std::pair<uint32_t, uint32_t>> name_offsets;
  for (const SrdVolumeTree::Entry& e : tree.entries) {
    const uint32_t first = uint32_t(names);
    names += e.name.size() + 1;
    uint32_t second = 0;
    if (!e.second_name.empty()) {
      second = uint32_t(names);
      names += e.second_name.size() + 1;
    }
    name_offsets.push_back({first, second});
  }
  for (size_t i = 0; i < tree.entries.size(); ++i) {
    d.U32(name_offsets[i].first).U32(name_offsets[i].second).U16(uint16_t(entry_data[i])).U16(0);
  }
  d.Align(16);
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    d.U32(uint32_t(i)).Zeros(12);
    d.Zeros(size_t(tree.nodes[i].item_count) * 16);
  }
  for (size_t i = 0; i < tree.entries.size(); ++i) d.U32(uint32_t(i)).Zeros(12);
  for (const SrdVolumeTree::Entry& e : tree.entries) {
    d.Text(e.name);
    if (!e.second_name.empty()) d.Text(e.second_name);
  }
  *out = d.Take();
  return true;
}

bool AddSrdVolumeTree(SrdWriter* writer, const SrdVolumeTree& tree, std::string* error) {
  std::vector<uint8_t> payload;
  if (!BuildVolumeTreePayload(tree, &payload, error)) return false;
  writer->AddItem(kKt2TagRendererVolumeTree, std::move(payload), SrdInfo(tree.name));
  return true;
}
