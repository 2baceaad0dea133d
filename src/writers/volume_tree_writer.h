#pragma once
// Writes the model renderer's volume trees ("$OVT" items; the payload is
// described in model_components/model_volume_tree_data.h).
#include <cstdint>
#include <string>
#include <vector>

#include "writers/srd_writer.h"

struct SrdVolumeTree {
  struct Node {
    uint16_t level = 0;  // pre-order; a level rises by one at most
    uint16_t item_count = 0;  // 16-byte records of second data (0: none)
  };
  struct Entry {
    std::string name;
    std::string second_name;  // empty: none
  };
  std::string name;  // the item's name
  uint32_t header_word = 0;
  int32_t depth_count = -1;  // -1: the deepest level
  std::vector<Node> nodes;
  std::vector<Entry> entries;
};

// The block payload: header, node table, entry table, each node's 16 bytes of
// data (its index, then zeros) and its second data, each entry's 16 bytes of
// data, then the names. False (with a reason) for a level that jumps or a
// table that does not fit 16-bit offsets.
bool BuildVolumeTreePayload(const SrdVolumeTree& tree, std::vector<uint8_t>* out, std::string* error);
// Places the item at the top level of the writer.
bool AddSrdVolumeTree(SrdWriter* writer, const SrdVolumeTree& tree, std::string* error);
